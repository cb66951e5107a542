#pragma once
// Programs run by a test: run to their end with their output captured, or started in the background to be
// watched and signalled. Waiting is on conditions, polled, with a generous limit; never on a guess of time.

#include <chrono>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace carrytune::test {

struct ProcessOutcome {
    int status = -1; // the exit status, or 128 + the signal that ended it
    std::string out;
    std::string err;
};

class Process {
public:
    // Starts argv (argv[0] a path) with standard output and error going to files of its own.
    explicit Process(const std::vector<std::string>& argv);
    // Kills and reaps a process still running.
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t pid() const { return m_pid; }
    // Waits for the end; answers the status, output and error.
    ProcessOutcome wait();

private:
    std::string m_folder;
    pid_t m_pid = -1;
};

// Runs argv to its end.
ProcessOutcome runProcess(const std::vector<std::string>& argv);

// The processes whose parent is pid.
std::vector<pid_t> childrenOf(pid_t pid);

// Checks condition until it holds (true) or limit has passed (false), a few milliseconds apart.
bool waitUntil(const std::function<bool()>& condition,
               std::chrono::steady_clock::duration limit = std::chrono::seconds(120));

} // namespace carrytune::test
