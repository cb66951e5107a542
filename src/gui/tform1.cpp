#include "tform1.h"

#include "copyrun.h"
#include "tform2.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QScopeGuard>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

TForm1* Form1 = nullptr;

namespace {

// Within a large file, pending events are delivered at least this often.
constexpr qint64 eventIntervalMs = 50;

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

// The run's progress scaled to 0..maximum: entries done, plus the part of the file under way.
int progressValue(const carrytune::RunProgress& progress, int maximum) {
    if (progress.entries == 0) {
        return maximum;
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
    move(property("screenPosition").toPoint());
    RunProgress->hide();
    Button1->setFocus();

    // The dialog's settings: an open dialog for one existing file, the playlists it reads shown first.
    OpenDialog = new QFileDialog(this);
    OpenDialog->setWindowTitle(QStringLiteral("Select Playlist"));
    OpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog->setFileMode(QFileDialog::ExistingFile);
    OpenDialog->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
    OpenDialog->setNameFilters(
        {QStringLiteral("PLS,WPL,M3U,XSPF (*.[pP][lL][sS] *.[wW][pP][lL] *.[mM]3[uU] *.[mM]3[uU]8 "
                        "*.[xX][sS][pP][fF])"),
         QStringLiteral("All files (*)")});

    DriveComboBox1->setDirList(DirectoryListBox);
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
}

void TForm1::Button1Click() {
    OpenDialog->setDirectory(dialogFolder(Edit1->text()));
    OpenDialog->selectNameFilter(OpenDialog->nameFilters().front());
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
    runPlaylist();
    if (m_closeRequested) {
        m_closeRequested = false;
        close();
    }
}

void TForm1::runPlaylist() {
    Log->clear();
    m_running = true;
    // Disabling the focused button moves the focus on; it comes back unless the user moved it meanwhile.
    const bool hadFocus = Button2->hasFocus();
    Button2->setEnabled(false);
    QWidget* const focusAfterDisable = hadFocus ? QApplication::focusWidget() : nullptr;
    RunProgress->reset();
    RunProgress->show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([this, focusAfterDisable] {
        QApplication::restoreOverrideCursor();
        RunProgress->hide();
        Button2->setEnabled(true);
        m_running = false;
        if (focusAfterDisable != nullptr && QApplication::focusWidget() == focusAfterDisable) {
            Button2->setFocus();
        }
    });

    QElapsedTimer sinceEvents;
    sinceEvents.start();
    const auto deliverEvents = [&sinceEvents] {
        QCoreApplication::processEvents();
        sinceEvents.restart();
    };

    carrytune::CopyRunHooks hooks;
    hooks.destination = [this] { return DirectoryListBox->directory().toStdString(); };
    hooks.log = [this](std::string_view line) {
        Log->appendPlainText(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
    };
    hooks.afterEntry = deliverEvents;
    hooks.progress = [this, &sinceEvents, &deliverEvents](const carrytune::RunProgress& progress) {
        RunProgress->setValue(progressValue(progress, RunProgress->maximum()));
        if (sinceEvents.elapsed() >= eventIntervalMs) {
            deliverEvents();
        }
    };
    carrytune::runCopy(QFile::encodeName(Edit1->text()).toStdString(), hooks);
}

void TForm1::Button3Click() {
    if (Form2 != nullptr) {
        Form2->showAbout(this);
    }
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (m_running) {
        // The run goes on; Button2Click closes the window when it has finished.
        m_closeRequested = true;
        event->ignore();
        return;
    }
    event->accept();
    emit closed();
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
