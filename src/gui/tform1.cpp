#include "tform1.h"

#include "placement.h"
#include "tform2.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QLocale>
#include <QMimeData>
#include <QMimeDatabase>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QToolTip>
#include <QTreeView>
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

// Where the dialog opens: the folder of the path in the edit when that folder exists, else the working
// directory.
QString dialogFolder(const QString& path) {
    if (!path.isEmpty()) {
        const QString folder = QFileInfo(path).absolutePath();
        if (QFileInfo(folder).isDir()) {
            return folder;
        }
    }
    return QDir::currentPath();
}

// The widest text among samples, in the view's font.
int widest(const QWidget* view, const QStringList& samples) {
    int width = 0;
    for (const QString& sample : samples) {
        width = std::max(width, view->fontMetrics().horizontalAdvance(sample));
    }
    return width;
}

// Gives the columns of the dialog's detailed view (name, size, type, date) room for what they show for
// playlists and folders, the date's whole text included, and widens the dialog where they need more room than
// it has. Called when the dialog is about to be shown, its own layout done.
void fitColumns(QFileDialog& dialog) {
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (view == nullptr || view->header()->count() < 4) {
        return;
    }
    const QLocale locale = dialog.locale();
    QStringList dates;
    for (int month = 1; month <= 12; ++month) {
        dates << locale.toString(QDateTime(QDate(2000, month, 28), QTime(20, 58, 58)), QLocale::ShortFormat);
    }
    const QStringList sizes{locale.formattedDataSize(1023 * 1024 - 10), locale.formattedDataSize(999 << 20)};
    // The file types the view names for playlists, as the system's MIME database describes them.
    QStringList types{QStringLiteral("Folder")};
    const QMimeDatabase mimeTypes;
    for (const char* sample : {"a.pls", "a.wpl", "a.m3u", "a.m3u8", "a.xspf"}) {
        types << mimeTypes.mimeTypeForFile(QLatin1String(sample), QMimeDatabase::MatchExtension).comment();
    }
    const int padding = 2 * view->fontMetrics().averageCharWidth();
    QHeaderView* header = view->header();
    const int wanted[] = {header->sectionSize(0), widest(view, sizes), widest(view, types),
                          widest(view, dates)};
    int columns = 0;
    for (int section = 0; section < 4; ++section) {
        const int width =
            std::max(header->sectionSizeHint(section), wanted[section] + (section > 0 ? padding : 0));
        header->resizeSection(section, width);
        columns += width;
    }
    const int missing =
        columns + view->verticalScrollBar()->sizeHint().width() + 2 * view->frameWidth() - view->width();
    if (missing > 0) {
        dialog.resize(dialog.width() + missing, dialog.height());
    }
    // The places beside the view show their whole names too.
    auto* splitter = dialog.findChild<QSplitter*>(QStringLiteral("splitter"));
    auto* places = dialog.findChild<QListView*>(QStringLiteral("sidebar"));
    if (splitter != nullptr && places != nullptr && splitter->count() == 2) {
        const int placesWidth =
            std::max(places->width(), places->sizeHintForColumn(0) + 2 * places->frameWidth() + padding);
        splitter->setSizes({placesWidth, splitter->width() - splitter->handleWidth() - placesWidth});
    }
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
    OpenDialog = new QFileDialog(this);
    const auto destroy = qScopeGuard([this] {
        delete OpenDialog;
        OpenDialog = nullptr;
    });
    // The dialog's settings: an open dialog for one existing file, PLS and WPL files shown first.
    OpenDialog->setWindowTitle(QStringLiteral("Select Playlist"));
    OpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog->setFileMode(QFileDialog::ExistingFile);
    OpenDialog->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
    OpenDialog->setNameFilters(
        {QStringLiteral("PLS,WPL,M3U,XSPF (*.[pP][lL][sS] *.[wW][pP][lL] *.[mM]3[uU] *.[mM]3[uU]8 "
                        "*.[xX][sS][pP][fF])"),
         QStringLiteral("All files (*)")});
    OpenDialog->setDirectory(dialogFolder(Edit1->text()));
    OpenDialog->installEventFilter(this); // fits its columns when it is shown
    if (OpenDialog->exec() != QDialog::Accepted) {
        return;
    }
    const QStringList chosen = OpenDialog->selectedFiles();
    if (!chosen.isEmpty()) {
        Edit1->setText(chosen.front());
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

// Fits the dialog's columns as it is shown. Ctrl+Home and Ctrl+End move through the read-only log, which has
// no text cursor to move.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == OpenDialog && OpenDialog != nullptr && event->type() == QEvent::Show) {
        fitColumns(*OpenDialog);
    }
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
