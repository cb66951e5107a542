#include "tform1.h"

#include "fs/mounttable.h"
#include "fs/paths.h"
#include "placement.h"
#include "playlistdialog.h"
#include "playlistfield.h"
#include "run/runmessages.h"
#include "settingsdialog.h"
#include "tform2.h"
#include "timelimit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSaveFile>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QTextBlock>
#include <QToolTip>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <dirent.h>

TForm1* Form1 = nullptr;

namespace {

// While a run goes on, its lines and progress are shown this often.
constexpr int reportIntervalMs = 50;
// Lines go into the log this many at a time; after this long at it, this thread answers other events
// before it appends more.
constexpr qsizetype linesPerBlock = 4000;
constexpr qint64 appendBudgetMs = 40;
// A run that has been waiting for its device this long says so; shorter waits pass unmentioned.
constexpr std::chrono::milliseconds deviceWaitShown{250};
// A window manager tells the frame within this long of the first show; until then the frame is kept on
// the screen as it becomes known.
constexpr qint64 framePlacingMs = 2000;

// The paths of the local files (not folders) a drag carries, or none when it carries anything else.
QStringList draggedFiles(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls()) {
        return {};
    }
    QStringList paths;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile() || QFileInfo(url.toLocalFile()).isDir()) {
            return {};
        }
        paths << url.toLocalFile();
    }
    return paths;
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

// True when the folder holds nothing but "." and "..".
bool emptyFolder(const std::string& path) {
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr) {
        return false;
    }
    bool empty = true;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            empty = false;
            break;
        }
    }
    ::closedir(dir);
    return empty;
}

} // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
    setupUi(this);
    // A fixed size: no maximize button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // The defined position; once shown, the frame is moved inside the screen where it sticks out.
    move(property("screenPosition").toPoint());
    RunProgress->hide();
    Button4->hide();
    OpenDestination->hide();
    m_copyingToolTip = RunProgress->toolTip();
    m_deviceWaitToolTip = RunProgress->property("deviceWaitToolTip").toString();
    Button1->setFocus();
    Log->installEventFilter(this);
    Log->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Log, &QWidget::customContextMenuRequested, this, &TForm1::showLogMenu);

    DriveComboBox1->setDirList(DirectoryListBox);
    m_settings = WindowSettings::load();
    restorePlaces();
    showDestination(DirectoryListBox->highlighted());
    connect(DirectoryListBox, &TDirectoryListBox::highlightedChanged, this, &TForm1::showDestination);
    connect(&m_run, &BackgroundRun::finished, this, [this] {
        m_runEnded = true;
        showRunReports();
    });
    m_reportTimer.setSingleShot(true);
    connect(&m_reportTimer, &QTimer::timeout, this, &TForm1::showRunReports);
    auto* stop = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(stop, &QShortcut::activated, &m_run, &BackgroundRun::requestStop);
    connect(Button4, &QPushButton::clicked, &m_run, &BackgroundRun::requestStop);
    connect(OpenDestination, &QPushButton::clicked, this, &TForm1::openDestination);
    connect(&m_notifier, &Notifier::openDestinationInvoked, this, &TForm1::openDestination);
    connect(SettingsButton, &QPushButton::clicked, this, &TForm1::showSettings);

    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
}

void TForm1::restorePlaces() {
    if (!m_settings.lastPlaylist.isEmpty()) {
        Edit1->setText(m_settings.lastPlaylist);
    }
    const QByteArray volume = m_settings.lastDestinationVolume;
    if (!volume.isEmpty() && volume != "/") {
        m_rememberedVolumes.insert(volume.toStdString()); // its empty mount point is refused like a seen one
    }
    const std::string destination = m_settings.lastDestination.toStdString();
    if (!destination.empty() && withinTimeLimit<bool>([destination] {
                                    return carrytune::directoryExists(destination);
                                }).value_or(false)) {
        DirectoryListBox->setDirectory(m_settings.lastDestination);
    }
}

void TForm1::rememberPlaces(const QByteArray& destination) {
    m_settings.lastPlaylist = Edit1->text();
    m_settings.lastDestination = destination;
    const auto& volumes = DriveComboBox1->volumes();
    const std::size_t holder = carrytune::volumeHolding(volumes, destination.toStdString());
    m_settings.lastDestinationVolume =
        holder < volumes.size() ? QByteArray::fromStdString(volumes[holder].mountPoint) : QByteArray("/");
    m_settings.save();
}

void TForm1::showDestination(const QByteArray& path) {
    const QString text = QFile::decodeName(path);
    DestinationPath->setText(
        DestinationPath->fontMetrics().elidedText(text, Qt::ElideMiddle, DestinationPath->width()));
    DestinationPath->setToolTip(QStringLiteral("Start! copies into %1").arg(text));
}

void TForm1::Button1Click() {
    // Made for each use and destroyed after: a dialog kept alive goes on watching the folder it showed last,
    // and each file a run then writes there would cost this thread.
    const QStringList current = playlistsInField(Edit1->text());
    PlaylistDialog dialog(this, current.isEmpty() ? QString() : current.front());
    OpenDialog = &dialog;
    const auto forget = qScopeGuard([this] { OpenDialog = nullptr; });
    const QStringList chosen = dialog.choose();
    if (!chosen.isEmpty()) {
        Edit1->setText(fieldForPlaylists(chosen));
    }
}

QString TForm1::refusalOf(const QByteArray& destination) const {
    const std::string path = destination.toStdString();
    if (path == "/" ||
        (DriveComboBox1->mountPointsSeen().count(path) == 0 && m_rememberedVolumes.count(path) == 0)) {
        return {};
    }
    if (carrytune::isMountPoint(carrytune::readMountTable(), path)) {
        return {};
    }
    // Unmounted, the folder is on the volume below it; still, a hung one is not waited for.
    if (!withinTimeLimit<bool>([path] { return emptyFolder(path); }).value_or(false)) {
        return {};
    }
    return QString::fromStdString(carrytune::messages::destinationUnmounted(path));
}

void TForm1::Button2Click() {
    if (m_running) {
        return;
    }
    const QByteArray destination = DirectoryListBox->highlighted();
    Log->clear();
    if (const QString refusal = refusalOf(destination); !refusal.isEmpty()) {
        Log->setPlainText(refusal);
        return;
    }
    rememberPlaces(destination);
    m_running = true;
    m_runEnded = false;
    m_lines.clear();
    m_linesShown = 0;
    m_lastLines.clear();
    m_status.clear();
    // Disabling the focused button moves the focus on; it comes back unless the user moved it meanwhile.
    const bool hadFocus = Button2->hasFocus();
    Button2->setEnabled(false);
    m_focusAfterDisable = hadFocus ? QApplication::focusWidget() : nullptr;
    OpenDestination->hide();
    Button4->show();
    RunStatus->clear();
    RunProgress->reset();
    RunProgress->show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QList<QByteArray> playlists;
    for (const QString& playlist : playlistsInField(Edit1->text())) {
        playlists << QFile::encodeName(playlist);
    }
    m_run.start(playlists, destination, m_settings.runOptions());
    m_reportTimer.start(reportIntervalMs);
}

void TForm1::showRunReports() {
    const bool caughtUp = appendLines();
    const carrytune::RunProgress progress = m_run.progress();
    RunProgress->setValue(progressValue(progress, RunProgress->maximum()));
    const bool waiting = progress.deviceWaitSince != std::chrono::steady_clock::time_point{} &&
                         std::chrono::steady_clock::now() - progress.deviceWaitSince >= deviceWaitShown;
    showDeviceWait(waiting);
    m_status.add(progress);
    RunStatus->setText(m_status.text(m_run.playlistNumber(), m_run.playlistCount()));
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
        m_lastLines =
            m_lines.mid(std::max<qsizetype>(m_linesShown - 2, 0), std::min<qsizetype>(m_linesShown, 2))
                .join(QLatin1Char('\n'));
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
    Button4->hide();
    RunStatus->clear();
    OpenDestination->setVisible(!m_run.destination().isEmpty());
    Button2->setEnabled(true);
    m_running = false;
    if (m_focusAfterDisable != nullptr && QApplication::focusWidget() == m_focusAfterDisable) {
        Button2->setFocus();
    }
    m_focusAfterDisable = nullptr;
    m_lines.clear();
    m_linesShown = 0;
    DirectoryListBox->refresh(); // the run may have made folders, or a stick gone away
    notifyEnd();
    if (m_closeRequested) {
        m_closeRequested = false;
        close();
    }
}

void TForm1::notifyEnd() {
    if (!m_settings.notifyWhenDone || isActiveWindow() || m_closeRequested) {
        return;
    }
    m_notifier.notify(QStringLiteral("Carrytune: the copy has ended"),
                      m_lastLines.isEmpty() ? QFile::decodeName(m_run.destination()) : m_lastLines);
}

void TForm1::openDestination() {
    if (!m_run.destination().isEmpty()) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFile::decodeName(m_run.destination())));
    }
}

void TForm1::showSettings() {
    SettingsDialog dialog(this);
    if (dialog.choose(m_settings)) {
        m_settings.save();
    }
}

void TForm1::Button3Click() {
    if (Form2 != nullptr) {
        Form2->showAbout(this);
    }
}

bool TForm1::saveLog(const QString& path) const {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    QString text = Log->toPlainText();
    if (!text.isEmpty()) {
        text += QLatin1Char('\n');
    }
    file.write(text.toUtf8());
    return file.commit();
}

void TForm1::showLogMenu(const QPoint& at) {
    QMenu* menu = Log->createStandardContextMenu();
    menu->addSeparator();
    menu->addAction(QStringLiteral("Save log…"), this, [this] {
        const QString path = QFileDialog::getSaveFileName(
            this, QStringLiteral("Save log"), QStringLiteral("carrytune-log.txt"),
            QStringLiteral("Text files (*.txt);;All files (*)"), nullptr, QFileDialog::DontUseNativeDialog);
        if (!path.isEmpty() && !saveLog(path)) {
            QMessageBox::warning(this, QStringLiteral("Save log"),
                                 QStringLiteral("The log could not be written to %1.").arg(path));
        }
    });
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(Log->mapToGlobal(at));
}

void TForm1::askBeforeClosing() {
    if (CloseQuestion != nullptr) {
        CloseQuestion->raise();
        return;
    }
    auto* question = new QMessageBox(QMessageBox::Question, QStringLiteral("Carrytune"),
                                     QStringLiteral("A copy is under way. Stop it and close the window?"),
                                     QMessageBox::NoButton, this);
    QPushButton* stop = question->addButton(QStringLiteral("Stop and close"), QMessageBox::AcceptRole);
    question->addButton(QStringLiteral("Keep copying"), QMessageBox::RejectRole);
    question->setDefaultButton(stop);
    question->setAttribute(Qt::WA_DeleteOnClose);
    CloseQuestion = question;
    connect(question, &QMessageBox::finished, this, [this, question, stop] {
        CloseQuestion = nullptr;
        if (question->clickedButton() != stop) {
            return;
        }
        if (m_running) {
            // The window closes once the run has stopped and the window is restored.
            m_closeRequested = true;
            m_run.requestStop();
        } else {
            close(); // the run ended while the question was asked
        }
    });
    question->open();
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (m_running) {
        event->ignore();
        if (!m_closeRequested) {
            askBeforeClosing();
        }
        return;
    }
    event->accept();
    emit closed();
}

bool TForm1::event(QEvent* event) {
    if (event->type() == QEvent::Show && !m_shownAt.isValid()) {
        m_shownAt.start();
        QTimer::singleShot(0, this, [this] { keepFrameOnScreen(*this); });
    } else if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && m_shownAt.isValid() &&
               m_shownAt.elapsed() < framePlacingMs) {
        keepFrameOnScreen(*this);
    }
    return QWidget::event(event);
}

void TForm1::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        DirectoryListBox->refresh(); // folders made elsewhere meanwhile appear
    }
    QWidget::changeEvent(event);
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
    if (draggedFiles(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
    const QStringList paths = draggedFiles(event->mimeData());
    if (paths.isEmpty()) {
        event->ignore();
        return;
    }
    Edit1->setText(fieldForPlaylists(paths));
    event->acceptProposedAction();
}
