// window_shots OUT PREFIX PLAYLIST DESTINATION: shows the real main window on the display it is given (an
// Xvfb with a window manager, from scripts/screenshots.sh) and takes pictures of the whole screen with
// ImageMagick's import: OUT/PREFIX-idle.png, then, after a click on "Start!", OUT/PREFIX-running.png a few
// seconds in, OUT/PREFIX-after.png once the run has ended, and OUT/PREFIX-about.png with the About window
// open.

#include "tdirectorylistbox.h"
#include "tform1.h"
#include "tform2.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <cstdio>

namespace {

void shoot(const QString& file) {
    QApplication::processEvents();
    QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), file});
    std::printf("%s\n", qPrintable(file));
}

void after(int ms, const std::function<void()>& then) {
    QTimer::singleShot(ms, qApp, then);
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QStandardPaths::setTestModeEnabled(true); // the user's own settings stay out of the pictures
    const QStringList args = QApplication::arguments();
    if (args.size() != 5) {
        std::fputs("usage: window_shots OUT PREFIX PLAYLIST DESTINATION\n", stderr);
        return 2;
    }
    const QString stem = args[1] + QLatin1Char('/') + args[2];
    Form1 = new TForm1;
    Form2 = new TForm2;
    Form1->Edit1->setText(args[3]);
    Form1->DirectoryListBox->setDirectory(QFile::encodeName(args[4]));
    Form1->show();
    after(2000, [&] {
        shoot(stem + QStringLiteral("-idle.png"));
        Form1->Button2->click();
        after(3000, [&] { shoot(stem + QStringLiteral("-running.png")); });
    });
    QObject::connect(&Form1->copyRun(), &BackgroundRun::finished, [&] {
        after(1500, [&] {
            shoot(stem + QStringLiteral("-after.png"));
            Form1->Button3Click();
            after(1500, [&] {
                shoot(stem + QStringLiteral("-about.png"));
                QApplication::quit();
            });
        });
    });
    const int status = QApplication::exec();
    delete Form2;
    delete Form1;
    return status;
}
