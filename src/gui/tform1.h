#pragma once
// The main window: the playlist path, the destination chooser, "Start!" and the log.
//
// "Start!" runs the copy of the playlist named in Edit1 (several, when the field holds several: see
// playlistfield.h) into the folder highlighted in DirectoryListBox, on a thread of its own (BackgroundRun);
// this thread only shows what the run reports. The destination is read once, when the run starts, and
// shown as a path under the list (DestinationPath): a folder highlighted during a run is the next run's.
// An empty folder that a volume listed in this session was mounted on is refused, not filled. The log is
// cleared, then receives the run's lines in order, in batches a few times a second. While a run is under
// way "Start!" is disabled, the busy cursor is shown, "Stop" is offered and a thin progress bar under
// "Start!" moves, with the file, the pace and the time left beside it (its tool tip says "Writing to the
// device…" while the run has been waiting for its device a while); all are restored on every way out of the
// run, and the focus goes back to "Start!" when the run took it from there. After a run, "Open destination"
// opens its folder, and the list shows the destination's folders afresh (as it does on F5 and each time the
// window becomes active); a run that ended while the window was not active is told by a desktop
// notification. Esc or "Stop" stops a run; closing the window during one asks first, and then closes once
// the run has stopped. A run that cannot start logs one line saying why.
//
// The last playlist and destination, and the settings ("Settings…"), are kept with QSettings
// (windowsettings.h). OpenDialog exists only while Button1Click shows it, so that no folder is watched while
// it is closed. Playlist files dropped on the window from a file manager fill Edit1, as the dialog does.

#include "backgroundrun.h"
#include "notifier.h"
#include "runpace.h"
#include "ui_tform1.h"
#include "windowsettings.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <set>
#include <string>

class QCloseEvent;
class QDragEnterEvent;
class QDropEvent;
class QFileDialog;
class QMessageBox;

class TForm1 : public QWidget, public Ui::TForm1 {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);

    // Asks for the playlist file; exists only while Button1Click shows it, nullptr otherwise.
    QFileDialog* OpenDialog = nullptr;
    // The question asked when the window is closed during a run; exists only while it is asked.
    QMessageBox* CloseQuestion = nullptr;

    // True from Button2Click's start of a run until the window is restored after it.
    bool running() const { return m_running; }
    // The run behind "Start!".
    BackgroundRun& copyRun() { return m_run; }
    Notifier& notifier() { return m_notifier; }
    WindowSettings& settings() { return m_settings; }

    // Writes the log to path as UTF-8 text, one line each; false when it could not be written.
    bool saveLog(const QString& path) const;
    // Why destination is refused (the empty folder a volume seen mounted in this session was mounted on),
    // or empty when it is not.
    QString refusalOf(const QByteArray& destination) const;

public slots:
    // Runs OpenDialog; on accept Edit1 holds the chosen files' full paths, on cancel nothing changes.
    void Button1Click();
    // Starts the copy run.
    void Button2Click();
    // Shows the About window.
    void Button3Click();
    // Opens the last run's destination with the desktop's file manager.
    void openDestination();
    // Shows the "Settings" dialog.
    void showSettings();

signals:
    // The window has closed (its close was accepted); start-up ends the program on it.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showRunReports();
    // Appends the run's lines to the log for a while; true when none wait any more.
    bool appendLines();
    void endRun();
    // The progress bar's tool tip says whether the run is waiting for the device.
    void showDeviceWait(bool waiting);
    void showDestination(const QByteArray& path);
    void askBeforeClosing();
    void showLogMenu(const QPoint& at);
    void restorePlaces();
    void rememberPlaces(const QByteArray& destination);
    // Tells of the run's end by a desktop notification when the window is not the active one.
    void notifyEnd();

    BackgroundRun m_run;
    Notifier m_notifier;
    WindowSettings m_settings;
    RunPace m_status;
    QTimer m_reportTimer;
    QStringList m_lines;        // taken from the run, not yet in the log
    qsizetype m_linesShown = 0; // of m_lines
    QString m_lastLines;        // the last two lines shown, for the notification
    bool m_running = false;
    bool m_runEnded = false; // the run's thread is done; lines may still wait
    bool m_closeRequested = false;
    QPointer<QWidget> m_focusAfterDisable;
    QString m_copyingToolTip;                  // the bar's tool tip as the form defines it
    QString m_deviceWaitToolTip;               // while the run waits for the device
    std::set<std::string> m_rememberedVolumes; // mount points of volumes remembered from earlier sessions
    QElapsedTimer m_shownAt; // since the first show: the frame is kept on screen while it becomes known
};

// The one main window.
extern TForm1* Form1;
