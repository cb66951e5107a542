/*
 * Starts programs for tests and collects their exit status and output. The constructor makes a
 * temporary folder, forks and executes the program with its output going to files there; wait()
 * reaps the child and reads those files back. The destructor kills and reaps a child not yet
 * waited for, then removes the folder. Two helpers list a process's children from /proc and poll a
 * condition up to a deadline.
 */
#include "process.h"

#include "tempdir.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace carrytune::test {
namespace {

std::string newFolder() {
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp() writes the final name over the Xs in this same
    // string.
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/carrytune-process-XXXXXX";
    return ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

} // namespace

Process::Process(const std::vector<std::string>& argv) : m_folder(newFolder()) {
    // The copies give execv() the writable pointers it takes, and building them before the fork
    // keeps allocation out of the child.
    std::vector<std::string> args = argv;
    std::vector<char*> pointers;
    for (auto& arg : args) {
        pointers.push_back(arg.data());
    }
    pointers.push_back(nullptr);
    const std::string outPath = m_folder + "/out", errPath = m_folder + "/err";
    m_pid = ::fork();
    if (m_pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int in = ::open("/dev/null", O_RDONLY);
        if (out < 0 || err < 0 || in < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) {
            ::_exit(127);
        }
        // The signal mask survives exec, so signals blocked in the test would stay blocked in the
        // program.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execv(pointers[0], pointers.data());
        ::_exit(127);
    }
}

Process::~Process() {
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        // Reaps the killed child, so it has ended before its folder goes.
        wait();
    }
    removeTree(m_folder);
}

ProcessOutcome Process::wait() {
    ProcessOutcome outcome;
    if (m_pid <= 0) {
        return outcome;
    }
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Marks the child as reaped: the destructor will not signal a pid the system may reuse, and a
    // second wait() returns the default outcome with status -1.
    m_pid = -1;
    // A child ended by SIGKILL, signal 9, gives 137.
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    outcome.out = readFile(m_folder + "/out");
    outcome.err = readFile(m_folder + "/err");
    return outcome;
}

ProcessOutcome runProcess(const std::vector<std::string>& argv) {
    return Process(argv).wait();
}

std::vector<pid_t> childrenOf(pid_t pid) {
    std::istringstream list(
        readFile("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children"));
    std::vector<pid_t> children;
    for (pid_t child = 0; list >> child;) {
        children.push_back(child);
    }
    return children;
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::steady_clock::duration limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // zero limit.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace carrytune::test
