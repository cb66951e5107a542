/*
 * Shows one reusable About window and paints its picture. showAbout() fits and places the window
 * on the first call only, then shows it if hidden and brings it to the front. fitScreen() has to
 * run before centredOver(), which centres whatever size the window has by then. Paint events of
 * Image1 are taken over by eventFilter(), and key presses go through FormKeyPress(), where closing
 * only hides the window.
 */
#include "tform2.h"

#include "placement.h"

#include <QKeyEvent>
#include <QMargins>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <algorithm>

TForm2* Form2 = nullptr;

TForm2::TForm2(QWidget* parent) : QWidget(parent) {
    setupUi(this);
    setWindowFlags(windowFlags() | Qt::Window | Qt::WindowStaysOnTopHint);
    // Only the main window's closing ends the program; closing this one merely hides it.
    setAttribute(Qt::WA_QuitOnClose, false);
    // Lets eventFilter() see the label's events before the label does.
    Image1->installEventFilter(this);
    StaticText5->setText(QStringLiteral("Version %1").arg(QStringLiteral(CARRYTUNE_VERSION)));
    // Taken right after setupUi(), before fitScreen() can shrink the window.
    m_designedSize = size();
}

// Paints the picture centred and unscaled, cut at the window's edges. QLabel does the same at a scale of 1,
// but on a scaled screen (QT_SCALE_FACTOR=2) it draws a picture larger than itself shifted down.
bool TForm2::eventFilter(QObject* watched, QEvent* event) {
    if (watched != Image1 || event->type() != QEvent::Paint || Image1->pixmap().isNull()) {
        return QWidget::eventFilter(watched, event);
    }
    const QPixmap picture = Image1->pixmap();
    const qreal scale = picture.devicePixelRatio();
    const QRect area = Image1->contentsRect();
    // The picture's size is in device pixels, the area in logical ones, hence the division. An
    // 800x600 picture at ratio 2 takes 400x300; centred in an area 300 wide it starts at -50, so
    // the source starts at 50 * 2 = 100 and is 600 wide.
    const QRect placed = QStyle::alignedRect(layoutDirection(), Image1->alignment(),
                                             (QSizeF(picture.size()) / scale).toSize(), area);
    const QRect shown = placed.intersected(area);
    const QRectF source(QPointF(shown.topLeft() - placed.topLeft()) * scale, QSizeF(shown.size()) * scale);
    QPainter painter(Image1);
    painter.drawPixmap(QRectF(shown), picture, source);
    // True ends the event here; otherwise QLabel would paint its own version over this one.
    return true;
}

void TForm2::showAbout(const QWidget* mainWindow) {
    if (!isVisible()) {
        if (!m_placed) {
            fitScreen(mainWindow);
            move(centredOver(mainWindow));
            m_placed = true;
        }
        show();
        // Our real frame is known only once the window has been shown, so this check can't come
        // before show().
        keepFrameOnScreen(*this);
    }
    raise();
    activateWindow();
}

void TForm2::fitScreen(const QWidget* mainWindow) {
    const QScreen* shown = mainWindow->screen() != nullptr ? mainWindow->screen() : screen();
    if (shown == nullptr) {
        return;
    }
    const QRect mainFrame = mainWindow->frameGeometry();
    const QRect mainInside = mainWindow->geometry();
    const QMargins frame(mainInside.left() - mainFrame.left(), mainInside.top() - mainFrame.top(),
                         mainFrame.right() - mainInside.right(), mainFrame.bottom() - mainInside.bottom());
    resize(sizeFitting(m_designedSize, frame, shown->availableGeometry().size()));
}

QPoint TForm2::centredOver(const QWidget* mainWindow) const {
    const QRect mainFrame = mainWindow->frameGeometry();
    // A main window of 800x600 in a frame of 808x634 adds 8x34, so an About window of 400x300
    // counts as 408x334 and starts (808 - 408) / 2 = 200 right of the main frame's edge.
    const QSize frame = size() + (mainFrame.size() - mainWindow->size());
    const int left = mainFrame.left() + (mainFrame.width() - frame.width()) / 2;
    const int top = mainFrame.top() + (mainFrame.height() - frame.height()) / 2;
    const QPoint centred(std::max(left, 0), std::max(top, 0));
    const QScreen* shown = mainWindow->screen();
    return shown != nullptr ? placedInside(QRect(centred, frame), shown->availableGeometry()) : centred;
}

void TForm2::FormKeyPress(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        close();
        event->accept();
        break;
    default:
        event->ignore();
        break;
    }
}

void TForm2::keyPressEvent(QKeyEvent* event) {
    FormKeyPress(event);
}
