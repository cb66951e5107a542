#pragma once
// Where a window goes on a screen that may be too small for the position it asks for.

#include <QPoint>
#include <QRect>

// The top left corner for frame (the window where it asks to be, frame included) so that it lies inside
// available (a screen's available area): frame's own corner where it fits, else moved the least distance
// inside. A frame wider or taller than the area keeps its top left corner inside it, at the area's left or
// top, so that the title bar stays reachable. (100, 100, 400 x 300) in (0, 0, 300 x 200) -> (0, 0).
QPoint placedInside(const QRect& frame, const QRect& available);
