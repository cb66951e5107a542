// carrytune-cli PLAYLIST... DESTINATION: the copy run from the command line, one playlist after the other.
//
// Prints the log lines the window would show, one per line on standard output; a run stopped by SIGINT or
// SIGTERM ends with the summary so far and the line saying it was stopped. Exit status: 0 when no "Err: "
// line was written, 1 when some were (or the run failed), 2 when the run could not start, 3 when the log
// could not be written (a full disk, a reader gone: said on standard error; the copies go on), 4 when the run
// stopped because its destination was no longer mounted (or moved away), 130 when stopped by SIGINT or
// SIGTERM. A second SIGINT or SIGTERM ends the program at once.

#include "options.h"
#include "run/severalplaylists.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int exitClean = 0;
constexpr int exitErrors = 1;
constexpr int exitCannotStart = 2;
constexpr int exitLogUnwritten = 3;
constexpr int exitDestinationGone = 4;
constexpr int exitInterrupted = 130;

std::atomic<int> stopSignal = 0;

// Said on standard error when the first stop has not ended the run within a second: a read of a source that
// stops answering (a hung network share) can't be cut short while the program handles the signal.
constexpr char stillStopping[] = "carrytune-cli: stopping; press Ctrl-C again to quit now\n";

// Takes SIGINT and SIGTERM for the whole program: the first asks the run to stop (the run looks at the flag
// between chunks, entries and the waits for the device, each short); the second ends the program at once, by
// the signal's default action, whatever the run waits for. The other threads keep both blocked, so that no
// system call of theirs is interrupted, and a thread stuck in a read the kernel only ends for a fatal signal
// (FUSE) ends with the program.
void watchStopSignals(sigset_t stops) {
    int signal = 0;
    while (::sigwait(&stops, &signal) != 0) {
    }
    stopSignal = signal;
    const struct timespec second { 1, 0 };
    signal = ::sigtimedwait(&stops, nullptr, &second);
    if (signal < 0) {
        [[maybe_unused]] const auto written = ::write(STDERR_FILENO, stillStopping, sizeof stillStopping - 1);
        while (::sigwait(&stops, &signal) != 0) {
        }
    }
    std::signal(signal, SIG_DFL);
    ::pthread_sigmask(SIG_UNBLOCK, &stops, nullptr);
    ::raise(signal);
}

void installSignalHandlers() {
    // A parent may have blocked them; a stop asked for before now is taken by the watcher as it starts.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    ::pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    sigset_t pending;
    if (::sigpending(&pending) == 0 &&
        (sigismember(&pending, SIGINT) == 1 || sigismember(&pending, SIGTERM) == 1)) {
        stopSignal = SIGINT; // the watcher sets the very signal
    }
    std::thread(watchStopSignals, stops).detach();
    // A file-size limit then fails the copy with "File too large" instead of killing the program, and a
    // reader of the log that goes away (`| head`) fails the writing of the log with EPIPE, as a full disk
    // does: status 3, and the copies go on.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
}

// The whole help, on standard output.
void printHelp() {
    std::fputs(carrytune::cli::usageText().c_str(), stdout);
}

// What was wrong with the command line, when something was, and where to read more, on standard error.
int usageError(const std::string& what = {}) {
    if (!what.empty()) {
        std::fprintf(stderr, "carrytune-cli: %s\n", what.c_str());
    }
    const std::string usage = carrytune::cli::usageText();
    std::fprintf(stderr, "%s\nTry 'carrytune-cli --help' for more.\n",
                 usage.substr(0, usage.find('\n')).c_str());
    return exitCannotStart;
}

// The first error met while writing the log to standard output, or 0.
int logError = 0;

void writeLogLine(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    if (logError == 0 && std::ferror(stdout)) {
        logError = errno != 0 ? errno : EIO;
    }
}

// Flushes the log; answers false, having said why on standard error, when some of it was not written.
bool finishLog() {
    if (std::fflush(stdout) != 0 && logError == 0) {
        logError = errno != 0 ? errno : EIO;
    }
    if (logError == 0 && std::ferror(stdout)) {
        logError = EIO;
    }
    if (logError != 0) {
        std::fprintf(stderr, "carrytune-cli: cannot write the log to standard output: %s\n",
                     std::strerror(logError));
    }
    return logError == 0;
}

int exitStatus(const carrytune::Expected<carrytune::RunReport>& report) {
    if (!report) {
        return exitCannotStart;
    }
    using Ending = carrytune::RunReport::Ending;
    if (report->ending == Ending::DestinationGone) {
        return exitDestinationGone;
    }
    if (report->ending == Ending::Stopped || report->ending == Ending::StoppedWhileFlushing) {
        return exitInterrupted;
    }
    return report->ending == Ending::Finished && report->errors == 0 ? exitClean : exitErrors;
}

} // namespace

int main(int argc, char** argv) {
    const auto arguments = carrytune::cli::parseArguments(argc, argv);
    if (!arguments) {
        return usageError(arguments.error().text);
    }
    if (arguments->help) {
        printHelp();
        return exitClean;
    }
    if (arguments->version) {
        std::printf("carrytune-cli %s\n", CARRYTUNE_VERSION);
        return exitClean;
    }
    if (arguments->operands.size() < 2) {
        return usageError("a playlist and a destination folder are needed");
    }
    const std::vector<std::string> playlists(arguments->operands.begin(), arguments->operands.end() - 1);
    const std::string& destination = arguments->operands.back();

    installSignalHandlers();
    carrytune::CopyRunHooks hooks;
    hooks.log = writeLogLine;
    hooks.stopRequested = [] { return stopSignal != 0; };

    const auto reports = carrytune::runCopies(
        playlists, destination, hooks, arguments->run, [](const carrytune::Failure& failure) {
            std::fflush(stdout);
            std::fprintf(stderr, "carrytune-cli: %s\n", failure.text.c_str());
        });
    const bool logWritten = finishLog();
    // The statuses rank as their numbers do: a stop outranks all, then a destination gone, a log unwritten, a
    // playlist that could not start, one with errors.
    int status = logWritten ? exitClean : exitLogUnwritten;
    for (const auto& report : reports) {
        status = std::max(status, exitStatus(report));
    }
    return status;
}
