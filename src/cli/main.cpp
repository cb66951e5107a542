// carrytune-cli PLAYLIST... DESTINATION: the copy run from the command line, one playlist after the other.
//
// Prints the log lines the window would show, one per line on standard output; a run stopped by SIGINT or
// SIGTERM ends with the summary so far and the line saying it was stopped. Exit status: 0 when no "Err: "
// line was written, 1 when some were (or the run failed), 2 when the run could not start, 3 when the log
// could not be written (a full disk: said on standard error; the copies go on), 130 when stopped by SIGINT or
// SIGTERM.

#include "options.h"
#include "run/severalplaylists.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int exitClean = 0;
constexpr int exitErrors = 1;
constexpr int exitCannotStart = 2;
constexpr int exitLogUnwritten = 3;
constexpr int exitInterrupted = 130;

volatile std::sig_atomic_t stopSignal = 0;

extern "C" void onStopSignal(int signal) {
    stopSignal = signal;
}

void installSignalHandlers() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    // System calls under way go on: the run looks at the flag between chunks, entries and the waits for the
    // device, each of which is short.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A parent may have blocked them; a stop asked for before now takes effect here.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    sigprocmask(SIG_UNBLOCK, &stops, nullptr);
    // A file-size limit then fails the copy with "File too large" instead of killing the program.
    std::signal(SIGXFSZ, SIG_IGN);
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
    // The statuses rank as their numbers do: a stop outranks all, a playlist that could not start outranks
    // one with errors.
    int status = logWritten ? exitClean : exitLogUnwritten;
    for (const auto& report : reports) {
        status = std::max(status, exitStatus(report));
    }
    return status;
}
