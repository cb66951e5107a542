#pragma once
// The main window: the playlist path, the destination chooser, "Start!" and the log.
//
// "Start!" runs the copy of the playlist named in Edit1 into the folder highlighted in DirectoryListBox, on a
// thread of its own (BackgroundRun); this thread only shows what the run reports. The log is cleared, then
// receives the run's lines in order, in batches a few times a second. While a run is under way "Start!" is
// disabled, the busy cursor is shown and a thin progress bar under "Start!" moves (its tool tip says "Writing
// to the device…" while the run has been waiting for its device a while); all three are restored on
// every way out of the run, and the focus goes back to "Start!" when the run took it from there. The rest of
// the window and the About window stay usable during a run; a folder highlighted meanwhile receives the
// entries still to come. Esc stops a run, and so does closing the window, which then closes once the run has
// stopped. A run that cannot start logs one line saying why.
//
// OpenDialog exists only while Button1Click shows it, so that no folder is watched while it is closed. A
// playlist file dropped on the window from a file manager fills Edit1, as the dialog does.

#include "backgroundrun.h"
#include "ui_tform1.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

class QCloseEvent;
class QDragEnterEvent;
class QDropEvent;
class QFileDialog;

class TForm1 : public QWidget, public Ui::TForm1 {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);

    // Asks for the playlist file; exists only while Button1Click shows it, nullptr otherwise.
    QFileDialog* OpenDialog = nullptr;

    // True from Button2Click's start of a run until the window is restored after it.
    bool running() const { return m_running; }
    // The run behind "Start!".
    BackgroundRun& copyRun() { return m_run; }

public slots:
    // Runs OpenDialog; on accept Edit1 holds the chosen file's full path, on cancel nothing changes.
    void Button1Click();
    // Starts the copy run.
    void Button2Click();
    // Checks what a run would do (a dry run): its lines go to the log, nothing is written.
    void checkClick();
    // Shows the About window.
    void Button3Click();

signals:
    // The window has closed (its close was accepted); start-up ends the program on it.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Starts a run with options, from "Start!" or "Check".
    void startRun(const carrytune::RunOptions& options);
    void showRunReports();
    // Appends the run's lines to the log for a while; true when none wait any more.
    bool appendLines();
    void endRun();
    // The progress bar's tool tip says whether the run is waiting for the device.
    void showDeviceWait(bool waiting);

    BackgroundRun m_run;
    QTimer m_reportTimer;
    QStringList m_lines;        // taken from the run, not yet in the log
    qsizetype m_linesShown = 0; // of m_lines
    bool m_running = false;
    bool m_runEnded = false; // the run's thread is done; lines may still wait
    bool m_closeRequested = false;
    QPointer<QWidget> m_focusAfterDisable;
    QWidget* m_starter = nullptr; // the button that started the run under way
    QString m_copyingToolTip;     // the bar's tool tip as the form defines it
    QString m_deviceWaitToolTip;  // while the run waits for the device
};

// The one main window.
extern TForm1* Form1;
