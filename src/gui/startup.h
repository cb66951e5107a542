#pragma once
// Start-up of the window program, all but the event loop: what its command line asks for, the application's
// name, version and icon, and the two windows.
//
// The command line takes one PLAYLIST, which the main window shows in Edit1 (a file manager's "Open with"
// passes it), or --help or --version; "--" ends the options. Anything else is a misuse, answered with the
// usage on standard error and exit status 2, before any window opens.

#include <QString>
#include <QStringList>

struct StartupRequest {
    enum class Action { OpenWindow, ShowHelp, ShowVersion, Misuse };
    Action action = Action::OpenWindow;
    // For OpenWindow: the playlist as an absolute path (a relative one taken from the working directory now),
    // or empty when none was given.
    QString playlist;
    // For Misuse: what was wrong, e.g. "unknown option --bogus".
    QString problem;
};

// Reads the arguments after the program's name. {"party.pls"} -> OpenWindow with "<working dir>/party.pls";
// {"-V"} -> ShowVersion; {"a.pls", "b.pls"} -> Misuse.
StartupRequest readStartupArguments(const QStringList& arguments);

// Answers a request that opens no window: the help or the version on standard output (status 0), or the
// problem and the usage on standard error (status 2).
int answerWithoutWindow(const StartupRequest& request);

// Names the application (title, version, desktop entry) and gives every window its icon. Needs the
// QApplication.
void setUpApplication();

// Creates the main window, with playlist in Edit1 when not empty, shows it, and creates the About window,
// hidden. The application quits when the main window closes.
void createWindows(const QString& playlist);

// Frees both windows.
void destroyWindows();
