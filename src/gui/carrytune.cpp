// Start-up: the application, the main window, the hidden About window, the event loop until the main window
// closes.

#include "tform1.h"
#include "tform2.h"

#include <QApplication>
#include <csignal>

int main(int argc, char** argv) {
    // A file-size limit then fails the copy with "File too large" instead of killing the program.
    std::signal(SIGXFSZ, SIG_IGN);

    QApplication application(argc, argv);
    // The application's title, which the desktop groups its windows under. No display name: Qt would append
    // it to every window's title ("About — Carrytune").
    QApplication::setApplicationName(QStringLiteral("Carrytune"));
    QApplication::setApplicationVersion(QStringLiteral("1.0.0.0"));

    Form1 = new TForm1;
    // The program ends with the main window, even while the About window is open.
    QObject::connect(Form1, &TForm1::closed, &application, &QApplication::quit, Qt::QueuedConnection);
    Form1->show();
    Form2 = new TForm2;

    const int status = QApplication::exec();
    delete Form2;
    Form2 = nullptr;
    delete Form1;
    Form1 = nullptr;
    return status;
}
