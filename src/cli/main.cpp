// carrytune-cli PLAYLIST DESTINATION: the copy run from the command line.
//
// Prints the log lines the window would show, one per line on standard output; a run stopped by SIGINT or
// SIGTERM ends with the summary so far and the line saying it was stopped. Exit status: 0 when no "Err: "
// line was written, 1 when some were (or the run failed), 2 when the run could not start, 3 when the log
// could not be written (a full disk: said on standard error; the copies go on), 130 when stopped by SIGINT or
// SIGTERM.

#include "playlist/playlistkind.h"
#include "run/copyrun.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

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

void printUsage(std::FILE* out) {
    std::fprintf(out,
                 "Usage: carrytune-cli PLAYLIST DESTINATION\n"
                 "Copy every file that a playlist names into the folder DESTINATION. The playlist\n"
                 "may be %s.\n"
                 "\n"
                 "A file already in DESTINATION is never overwritten. Each entry that names no\n"
                 "file is reported as \"Err: \" and the entry. The summary line that closes the\n"
                 "output is in Russian by design: \"Всего F файлов из N\" means \"F of N files\":\n"
                 "F entries whose file is in DESTINATION now (copied or there already) of N read.\n"
                 "Relative entries are taken from the folder that holds the playlist.\n"
                 "\n"
                 "  -h, --help     show this help and exit\n"
                 "  -V, --version  show the version and exit\n"
                 "\n"
                 "Exit status: 0 all entries found and copied, 1 some \"Err: \" lines, 2 the run\n"
                 "could not start, 3 the output could not be written, 130 stopped by Ctrl-C.\n",
                 carrytune::playlistKindList().c_str());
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

} // namespace

int main(int argc, char** argv) {
    std::string_view first = argc > 1 ? argv[1] : "";
    if (argc == 2 && (first == "--help" || first == "-h")) {
        printUsage(stdout);
        return exitClean;
    }
    if (argc == 2 && (first == "--version" || first == "-V")) {
        std::printf("carrytune-cli %s\n", CARRYTUNE_VERSION);
        return exitClean;
    }
    int arg = 1;
    if (argc == 4 && first == "--") {
        arg = 2; // lets a playlist's name start with "-"
    } else if (argc != 3 || (first.size() > 1 && first.front() == '-')) {
        printUsage(stderr);
        return exitCannotStart;
    }
    const std::string playlist = argv[arg];
    const std::string destination = argv[arg + 1];

    installSignalHandlers();
    carrytune::CopyRunHooks hooks;
    hooks.log = writeLogLine;
    hooks.stopRequested = [] { return stopSignal != 0; };

    const auto report = carrytune::runCopy(playlist, destination, hooks);
    const bool logWritten = finishLog();
    if (!report) {
        std::fprintf(stderr, "carrytune-cli: %s\n", report.error().text.c_str());
        return exitCannotStart;
    }
    using Ending = carrytune::RunReport::Ending;
    if (report->ending == Ending::Stopped || report->ending == Ending::StoppedWhileFlushing) {
        return exitInterrupted;
    }
    if (!logWritten) {
        return exitLogUnwritten;
    }
    return report->ending == Ending::Finished && report->errors == 0 ? exitClean : exitErrors;
}
