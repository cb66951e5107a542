#pragma once
// The About window: the program's picture with its credits over it. Created hidden at start-up, shown by
// showAbout, hidden again (never destroyed) by Esc, Enter or the close box. It stays above ordinary windows,
// is not modal, and closing it never ends the program. The first show centres it over the main window, kept
// inside the screen, and makes it smaller where the screen's available area is smaller than the window (the
// picture then shows less of its edges; the credits and the version stay); every later show leaves it
// where it was last.

#include "ui_tform2.h"

#include <QPoint>
#include <QSize>
#include <QWidget>

class QKeyEvent;

class TForm2 : public QWidget, public Ui::TForm2 {
    Q_OBJECT

public:
    explicit TForm2(QWidget* parent = nullptr);

    // Shows the window and brings it to the front; when it is visible already, it is only brought to the
    // front. The first call places it centred over mainWindow (a visible top-level window).
    void showAbout(const QWidget* mainWindow);

    // Esc or Enter hides the window; any other key does nothing.
    void FormKeyPress(QKeyEvent* event);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Top left corner of the frame that centres this window over mainWindow's frame, neither coordinate
    // below 0. Our own frame is not known before the first show, so its margins are taken as mainWindow's.
    QPoint centredOver(const QWidget* mainWindow) const;

    // Makes the window no larger than the screen of mainWindow has room for, frame included.
    void fitScreen(const QWidget* mainWindow);

    bool m_placed = false;
    QSize m_designedSize;
};

// The one About window, created hidden at start-up.
extern TForm2* Form2;
