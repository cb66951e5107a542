#include "tform1.h"

#include "placement.h"
#include "playlistdialog.h"
#include "tform2.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QToolTip>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <cmath>

TForm1* Form1 = nullptr;

namespace {

// While a run goes on, its lines and progress are shown this often.
constexpr int reportIntervalMs = 50;
// Lines go into the log this many at a time; after this long at it, this thread answers other events
// before it appends more.
constexpr qsizetype linesPerBlock = 1000;
constexpr qint64 appendBudgetMs = 25;
// A run that has been waiting for its device this long says so; shorter waits pass unmentioned.
constexpr std::chrono::milliseconds deviceWaitShown{250};

// The path of the one local file (not a folder) a drag carries, or empty when it carries anything else.
QString draggedFile(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls()) {
        return {};
    }
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile()) {
        return {};
    }
    const QString path = urls.front().toLocalFile();
    return QFileInfo(path).isDir() ? QString() : path;
}

// The run's progress scaled to 0..maximum: entries done, plus the part of the file under way.
int progressValue(const carrytune::RunProgress& progress, int maximum) {
    if (progress.entries == 0) {
        return 0;
    }
    double done = static_cast<double>(progress.entriesDone);
    if (progress.fileSize > 0) {
        done += static_cast<double>(progress.fileDone) / static_cast<double>(progress.fileSize);
    }
    const double share = done / static_cast<double>(progress.entries);
    return static_cast<int>(std::lround(std::min(share, 1.0) * maximum));
}

} // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
    setupUi(this);
    // A fixed size: no maximize button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    move(placedInside(QRect(property("screenPosition").toPoint(), size()), screen()->availableGeometry()));
    RunProgress->hide();
    m_copyingToolTip = RunProgress->toolTip();
    m_deviceWaitToolTip = RunProgress->property("deviceWaitToolTip").toString();
    Button1->setFocus();
    Log->installEventFilter(this);

    DriveComboBox1->setDirList(DirectoryListBox);
    m_run.setDestination(DirectoryListBox->highlighted());
    connect(DirectoryListBox, &TDirectoryListBox::highlightedChanged, &m_run, &BackgroundRun::setDestination);
    connect(&m_run, &BackgroundRun::finished, this, [this] {
        m_runEnded = true;
        showRunReports();
    });
    m_reportTimer.setSingleShot(true);
    connect(&m_reportTimer, &QTimer::timeout, this, &TForm1::showRunReports);
    auto* stop = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(stop, &QShortcut::activated, &m_run, &BackgroundRun::requestStop);

    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
}

void TForm1::Button1Click() {
    // Made for each use and destroyed after: a dialog kept alive goes on watching the folder it showed last,
    // and each file a run then writes there would cost this thread.
    PlaylistDialog dialog(this, Edit1->text());
    OpenDialog = &dialog;
    const auto forget = qScopeGuard([this] { OpenDialog = nullptr; });
    const QString chosen = dialog.choose();
    if (!chosen.isEmpty()) {
        Edit1->setText(chosen);
    }
}

void TForm1::Button2Click() {
    if (m_running) {
        return;
    }
    Log->clear();
    m_running = true;
    m_runEnded = false;
    m_lines.clear();
    m_linesShown = 0;
    // Disabling the focused button moves the focus on; it comes back unless the user moved it meanwhile.
    const bool hadFocus = Button2->hasFocus();
    Button2->setEnabled(false);
    m_focusAfterDisable = hadFocus ? QApplication::focusWidget() : nullptr;
    RunProgress->reset();
    RunProgress->show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_run.setDestination(DirectoryListBox->highlighted());
    m_run.start(QFile::encodeName(Edit1->text()));
    m_reportTimer.start(reportIntervalMs);
}

void TForm1::showRunReports() {
    const bool caughtUp = appendLines();
    const carrytune::RunProgress progress = m_run.progress();
    RunProgress->setValue(progressValue(progress, RunProgress->maximum()));
    showDeviceWait(progress.deviceWaitSince != std::chrono::steady_clock::time_point{} &&
                   std::chrono::steady_clock::now() - progress.deviceWaitSince >= deviceWaitShown);
    if (!caughtUp) {
        m_reportTimer.start(0); // more lines wait: go on once other events have had their turn
    } else if (m_runEnded) {
        endRun();
    } else {
        m_reportTimer.start(reportIntervalMs);
    }
}

bool TForm1::appendLines() {
    QElapsedTimer spent;
    spent.start();
    while (spent.elapsed() < appendBudgetMs) {
        if (m_linesShown == m_lines.size()) {
            m_lines.clear();
            m_linesShown = 0;
            m_run.takeLines(m_lines);
            if (m_lines.isEmpty()) {
                return true;
            }
        }
        const qsizetype count = std::min(m_lines.size() - m_linesShown, linesPerBlock);
        Log->appendPlainText(m_lines.mid(m_linesShown, count).join(QLatin1Char('\n')));
        m_linesShown += count;
    }
    return false;
}

void TForm1::showDeviceWait(bool waiting) {
    const QString text = waiting ? m_deviceWaitToolTip : m_copyingToolTip;
    if (RunProgress->toolTip() == text) {
        return;
    }
    RunProgress->setToolTip(text);
    // A tool tip on show keeps its text: show the new one in its place.
    if (QToolTip::isVisible() && RunProgress->underMouse()) {
        QToolTip::showText(QCursor::pos(), text, RunProgress);
    }
}

void TForm1::endRun() {
    m_reportTimer.stop();
    showDeviceWait(false);
    QApplication::restoreOverrideCursor();
    RunProgress->hide();
    Button2->setEnabled(true);
    m_running = false;
    if (m_focusAfterDisable != nullptr && QApplication::focusWidget() == m_focusAfterDisable) {
        Button2->setFocus();
    }
    m_focusAfterDisable = nullptr;
    m_lines.clear();
    m_linesShown = 0;
    if (m_closeRequested) {
        m_closeRequested = false;
        close();
    }
}

void TForm1::Button3Click() {
    if (Form2 != nullptr) {
        Form2->showAbout(this);
    }
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (m_running) {
        // The window closes once the run has stopped and the window is restored.
        m_closeRequested = true;
        m_run.requestStop();
        event->ignore();
        return;
    }
    event->accept();
    emit closed();
}

// Ctrl+Home and Ctrl+End move through the read-only log, which has no text cursor to move.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Log && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::ControlModifier &&
            (key->key() == Qt::Key_Home || key->key() == Qt::Key_End)) {
            Log->verticalScrollBar()->triggerAction(key->key() == Qt::Key_Home
                                                        ? QAbstractSlider::SliderToMinimum
                                                        : QAbstractSlider::SliderToMaximum);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    if (draggedFile(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
    const QString path = draggedFile(event->mimeData());
    if (path.isEmpty()) {
        event->ignore();
        return;
    }
    Edit1->setText(path);
    event->acceptProposedAction();
}
