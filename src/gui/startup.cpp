/*
 * Turns the command line into a StartupRequest, answers the requests that need no window, and sets
 * up and tears down what the window program runs on. Reading the arguments changes no state, so it
 * can be done once on the raw list and again after QApplication has taken out its own options.
 * setUpApplication() and createWindows() need the QApplication to exist; the windows live in the
 * globals Form1 and Form2 until destroyWindows().
 */
#include "startup.h"

#include "tform1.h"
#include "tform2.h"

#include <QApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QIcon>
#include <cstdio>

namespace {

const char usage[] = "Usage: carrytune [PLAYLIST]\n"
                     "Open the Carrytune window, which copies every file a playlist names into one folder;\n"
                     "with PLAYLIST, the window opens with that playlist chosen.\n"
                     "\n"
                     "  -h, --help     show this help and exit\n"
                     "  -V, --version  show the version and exit\n"
                     "\n"
                     "See carrytune-cli for the same run on the command line.\n";

StartupRequest misuse(const QString& problem) {
    StartupRequest request;
    request.action = StartupRequest::Action::Misuse;
    request.problem = problem;
    return request;
}

} // namespace

StartupRequest readStartupArguments(const QStringList& arguments) {
    QStringList playlists;
    bool options = true;
    // The first help, version or unknown option decides, and what follows it is not looked at:
    // {"-V", "--bogus"} answers ShowVersion, {"--bogus", "-V"} a misuse.
    for (const QString& argument : arguments) {
        if (options && argument == QLatin1String("--")) {
            options = false;
        } else if (options && (argument == QLatin1String("-h") || argument == QLatin1String("--help"))) {
            return {StartupRequest::Action::ShowHelp, {}, {}};
        } else if (options && (argument == QLatin1String("-V") || argument == QLatin1String("--version"))) {
            return {StartupRequest::Action::ShowVersion, {}, {}};
        } else if (options && argument.size() > 1 && argument.startsWith(QLatin1Char('-'))) {
            return misuse(QStringLiteral("unknown option ") + argument);
        } else {
            // Also reached by a lone "-", by an empty argument and by whatever follows "--", so
            // {"--", "-h"} chooses a playlist named -h.
            playlists.append(argument);
        }
    }
    // Empty arguments count here, so {"", "a.pls"} is a misuse, while a single "" opens the window
    // with no playlist.
    if (playlists.size() > 1) {
        return misuse(QStringLiteral("one playlist at most"));
    }
    StartupRequest request;
    if (!playlists.isEmpty() && !playlists.front().isEmpty()) {
        // The destination list changes the working directory later; the path must not depend on it.
        request.playlist = QFileInfo(playlists.front()).absoluteFilePath();
    }
    return request;
}

int answerWithoutWindow(const StartupRequest& request) {
    switch (request.action) {
    case StartupRequest::Action::ShowHelp:
        std::fputs(usage, stdout);
        return 0;
    case StartupRequest::Action::ShowVersion:
        std::printf("carrytune %s\n", CARRYTUNE_VERSION);
        return 0;
    case StartupRequest::Action::Misuse:
        std::fprintf(stderr, "carrytune: %s\n%s", qPrintable(request.problem), usage);
        return 2;
    case StartupRequest::Action::OpenWindow:
        // There is nothing to print for this request; it ends with the status of a misuse.
        break;
    }
    return 2;
}

void setUpApplication() {
    // The application's title, which the desktop groups its windows under. No display name: Qt would append
    // it to every window's title ("About — Carrytune").
    QApplication::setApplicationName(QStringLiteral("Carrytune"));
    QApplication::setApplicationVersion(QStringLiteral(CARRYTUNE_VERSION));
    // Ties the windows to the installed desktop entry, whose icon the desktop then shows for them.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.carrytune.Carrytune"));

    QIcon icon;
    // Each folder directly under :/icons adds its picture to the one icon, which lets Qt pick a
    // fitting size for each use.
    QDirIterator sizes(QStringLiteral(":/icons"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (sizes.hasNext()) {
        icon.addFile(sizes.next() + QStringLiteral("/apps/org.carrytune.Carrytune.png"));
    }
    QApplication::setWindowIcon(icon);
}

void createWindows(const QString& playlist) {
    Form1 = new TForm1;
    // The program ends with the main window, even while the About window is open.
    QObject::connect(Form1, &TForm1::closed, qApp, &QApplication::quit, Qt::QueuedConnection);
    if (!playlist.isEmpty()) {
        Form1->Edit1->setText(playlist);
    }
    Form1->show();
    Form2 = new TForm2;
}

void destroyWindows() {
    delete Form2;
    // With the pointers nulled, a second call deletes nothing.
    Form2 = nullptr;
    delete Form1;
    Form1 = nullptr;
}
