// window_bench PLAYLIST DESTINATION [--choose-in-dialog]: one run in the real main window, offscreen, timed
// from the click on "Start!" until the window is restored.
//
// Prints one line of tab-separated figures: the run's seconds, the GUI thread's longest time without
// answering (the largest gap between ticks of a 10 ms timer, in ms), the log's line count, and the ms from
// the progress bar's end to the window's restoring (the wait after the last copy). With --choose-in-dialog
// the playlist is first chosen in the open dialog, as a user does, so that the dialog's last folder is the
// playlist's folder (give DESTINATION as that folder to copy beside the playlist).

#include "tdirectorylistbox.h"
#include "tform1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <utility>

namespace {

// Chooses path in the dialog Button1 opens.
void chooseInDialog(TForm1& form, const QString& path) {
    form.Edit1->setText(path);
    QTimer::singleShot(0, &form, [&form, path] {
        form.OpenDialog->selectFile(path);
        static_cast<QDialog*>(form.OpenDialog)->accept();
    });
    form.Button1Click();
}

// Calls back when the watched widget is hidden.
class HideWatch : public QObject {
public:
    explicit HideWatch(std::function<void()> onHide) : m_onHide(std::move(onHide)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide) {
            m_onHide();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onHide;
};

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 3 || (args.size() == 4 && args[3] != QLatin1String("--choose-in-dialog")) ||
        args.size() > 4) {
        std::fputs("usage: window_bench PLAYLIST DESTINATION [--choose-in-dialog]\n", stderr);
        return 2;
    }
    TForm1 form;
    form.show();
    if (args.size() == 4) {
        chooseInDialog(form, args[1]);
    } else {
        form.Edit1->setText(args[1]);
    }
    form.DirectoryListBox->setDirectory(QFile::encodeName(args[2]));

    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longestGap = 0;
    qint64 barFull = -1;
    qint64 restored = -1;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longestGap = std::max(longestGap, now - lastTick);
        lastTick = now;
    });
    // The window is restored when the bar hides: that moment ends the run's time.
    HideWatch watch([&] {
        if (restored < 0) {
            restored = clock.nsecsElapsed();
            QTimer::singleShot(0, &application, &QApplication::quit);
        }
    });
    form.RunProgress->installEventFilter(&watch);
    QObject::connect(form.RunProgress, &QProgressBar::valueChanged, [&](int value) {
        if (value == form.RunProgress->maximum() && barFull < 0) {
            barFull = clock.nsecsElapsed();
        }
    });
    QTimer::singleShot(0, &form, [&] {
        clock.start();
        ticks.start(10);
        form.Button2->click();
    });
    QApplication::exec();

    const qint64 endNs = restored;
    std::printf("%.4f\t%.1f\t%d\t%.1f\n", double(endNs) / 1e9, double(longestGap) / 1e6,
                form.Log->document()->blockCount() - (form.Log->toPlainText().isEmpty() ? 1 : 0),
                barFull < 0 ? -1.0 : double(endNs - barFull) / 1e6);
    return 0;
}
