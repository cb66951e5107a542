// Start-up: the command line, the application, the main window, the hidden About window, the event loop until
// the main window closes.

#include "startup.h"

#include <QApplication>
#include <csignal>

int main(int argc, char** argv) {
    // A file-size limit then fails the copy with "File too large" instead of killing the program.
    std::signal(SIGXFSZ, SIG_IGN);

    // --help and --version are answered before Qt looks for a display. Other options may be Qt's own
    // (-style NAME), which QApplication takes off the list.
    QStringList raw;
    for (int i = 1; i < argc; ++i) {
        raw.append(QString::fromLocal8Bit(argv[i]));
    }
    const StartupRequest early = readStartupArguments(raw);
    if (early.action == StartupRequest::Action::ShowHelp ||
        early.action == StartupRequest::Action::ShowVersion) {
        return answerWithoutWindow(early);
    }

    QApplication application(argc, argv);
    setUpApplication();
    const StartupRequest request = readStartupArguments(QApplication::arguments().mid(1));
    if (request.action != StartupRequest::Action::OpenWindow) {
        return answerWithoutWindow(request);
    }

    createWindows(request.playlist);
    const int status = QApplication::exec();
    destroyWindows();
    return status;
}
