#pragma once
// Where a window goes on a screen that may be too small for the position it asks for.

#include <QPoint>
#include <QRect>

// The top left corner for frame (the window where it asks to be, frame included) so that it lies inside
// available (a screen's available area): frame's own corner where it fits, else moved the least distance
// inside. A frame wider or taller than the area keeps its top left corner inside it, at the area's left or
// top, so that the title bar stays reachable. (100, 100, 400 x 300) in (0, 0, 300 x 200) -> (0, 0).
QPoint placedInside(const QRect& frame, const QRect& available);

class QWidget;
class QMargins;
class QSize;

// Moves window (a top-level window) so that its frame, title bar included, lies inside the available area of
// its screen, by placedInside; nothing when it does already. Window managers tell the frame only once the
// window is shown, so call it then (and again when the frame becomes known).
void keepFrameOnScreen(QWidget& window);

// The largest size, no larger than size in either direction, whose frame (size plus frame's margins) fits
// in available; never below 1 x 1.
QSize sizeFitting(const QSize& size, const QMargins& frame, const QSize& available);
