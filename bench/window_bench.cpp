// window_bench PLAYLIST DESTINATION [--choose-in-dialog] [--device NAME --bytes N]: one run in the real main
// window, offscreen, timed from the click on "Start!" until the window is restored.
//
// Prints one line of tab-separated figures: the run's seconds, the GUI thread's longest time without
// answering (the largest gap between ticks of a 10 ms timer, in ms), the log's line count, the ms from the
// progress bar's end to the window's restoring (the wait after the last copy), how far the bar ran ahead of
// the device at most, in MiB ("-" without --device), and the seconds from the click to the summary line
// being shown: the log painted with its last line the summary. With --choose-in-dialog the playlist is first
// chosen in the open dialog, as a user does, so that the dialog's last folder is the playlist's folder (give
// DESTINATION as that folder to copy beside the playlist). With --device the block device NAME ("loop3")
// is watched at each tick: the bytes it has written since the click (/sys/block/NAME/stat), against the
// bar's share of N, the bytes the run copies.

#include "tdirectorylistbox.h"
#include "tform1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QStandardPaths>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTimer>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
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

// Calls back at each paint of the watched widget.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(std::function<void()> onPaint) : m_onPaint(std::move(onPaint)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool handled = QObject::eventFilter(watched, event);
        if (event->type() == QEvent::Paint) {
            m_onPaint();
        }
        return handled;
    }

private:
    std::function<void()> m_onPaint;
};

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

// The bytes the block device name has written since it started, or nothing when it can't be read.
std::optional<double> bytesWritten(const std::string& name) {
    std::ifstream stat("/sys/block/" + name + "/stat");
    double field = 0;
    for (int i = 0; i < 7 && (stat >> field); ++i) {
    }
    return stat ? std::optional<double>(field * 512) : std::nullopt; // the 7th field: sectors written
}

struct Options {
    bool chooseInDialog = false;
    std::string device;
    double bytes = 0;
};

std::optional<Options> parse(const QStringList& args) {
    Options options;
    for (qsizetype i = 3; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--choose-in-dialog")) {
            options.chooseInDialog = true;
        } else if (args[i] == QLatin1String("--device") && i + 1 < args.size()) {
            options.device = args[++i].toStdString();
        } else if (args[i] == QLatin1String("--bytes") && i + 1 < args.size()) {
            options.bytes = args[++i].toDouble();
        } else {
            return std::nullopt;
        }
    }
    if (args.size() < 3 || options.device.empty() != (options.bytes == 0)) {
        return std::nullopt;
    }
    return options;
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QStandardPaths::setTestModeEnabled(true); // the user's remembered places stay as they are
    const QStringList args = QApplication::arguments();
    const auto options = parse(args);
    if (!options) {
        std::fputs(
            "usage: window_bench PLAYLIST DESTINATION [--choose-in-dialog] [--device NAME --bytes N]\n",
            stderr);
        return 2;
    }
    TForm1 form;
    form.show();
    if (options->chooseInDialog) {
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
    double deviceAtStart = 0;
    double largestLead = 0;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longestGap = std::max(longestGap, now - lastTick);
        lastTick = now;
        if (!options->device.empty() && form.RunProgress->isVisible()) {
            const double bar = options->bytes * form.RunProgress->value() / form.RunProgress->maximum();
            largestLead =
                std::max(largestLead, bar - (bytesWritten(options->device).value_or(0) - deviceAtStart));
        }
    });
    // The window is restored when the bar hides: that moment ends the run's time.
    HideWatch watch([&] {
        if (restored < 0) {
            restored = clock.nsecsElapsed();
            QTimer::singleShot(0, &application, &QApplication::quit);
        }
    });
    form.RunProgress->installEventFilter(&watch);
    // The summary is shown once the log is painted with the summary as its last line.
    qint64 summaryShown = -1;
    PaintWatch painted([&] {
        if (summaryShown < 0 && form.running() &&
            form.Log->document()->lastBlock().text().startsWith(QStringLiteral("Всего "))) {
            summaryShown = clock.nsecsElapsed();
        }
    });
    form.Log->viewport()->installEventFilter(&painted);
    QObject::connect(form.RunProgress, &QProgressBar::valueChanged, [&](int value) {
        if (value == form.RunProgress->maximum() && barFull < 0) {
            barFull = clock.nsecsElapsed();
        }
    });
    QTimer::singleShot(0, &form, [&] {
        deviceAtStart = options->device.empty() ? 0 : bytesWritten(options->device).value_or(0);
        clock.start();
        ticks.start(10);
        form.Button2->click();
    });
    QApplication::exec();

    const qint64 endNs = restored;
    std::printf("%.4f\t%.1f\t%d\t%.1f\t", double(endNs) / 1e9, double(longestGap) / 1e6,
                form.Log->document()->blockCount() - (form.Log->toPlainText().isEmpty() ? 1 : 0),
                barFull < 0 ? -1.0 : double(endNs - barFull) / 1e6);
    if (options->device.empty()) {
        std::printf("-\t");
    } else {
        std::printf("%.1f\t", largestLead / (1 << 20));
    }
    std::printf("%.4f\n", double(summaryShown < 0 ? endNs : summaryShown) / 1e9);
    return 0;
}
