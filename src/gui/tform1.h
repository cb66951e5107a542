#pragma once
// The main window: the playlist path, the destination chooser, "Start!" and the log.
//
// "Start!" runs the copy of the playlist named in Edit1 into the folder DirectoryListBox shows, on this
// thread, delivering pending events between entries and within large files. While a run is under way "Start!"
// is disabled, the busy cursor is shown and a thin progress bar under "Start!" moves; all three are restored
// on every way out of the run. Closing the window during a run lets the run finish, then the window closes.
// A playlist file dropped on the window from a file manager fills Edit1, as the dialog does.

#include "ui_tform1.h"

#include <QWidget>

class QCloseEvent;
class QDragEnterEvent;
class QDropEvent;
class QFileDialog;

class TForm1 : public QWidget, public Ui::TForm1 {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);

    // Asks for the playlist file; created once, reused by every Button1Click.
    QFileDialog* OpenDialog = nullptr;

    // True while Button2Click's run is under way.
    bool running() const { return m_running; }

public slots:
    // Runs OpenDialog; on accept Edit1 holds the chosen file's full path, on cancel nothing changes.
    void Button1Click();
    // The copy run.
    void Button2Click();
    // Shows the About window.
    void Button3Click();

signals:
    // The window has closed (its close was accepted); start-up ends the program on it.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void runPlaylist();

    bool m_running = false;
    bool m_closeRequested = false;
};

// The one main window.
extern TForm1* Form1;
