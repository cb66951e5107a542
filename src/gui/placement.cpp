#include "placement.h"

#include <QMargins>
#include <QScreen>
#include <QSize>
#include <QWidget>
#include <algorithm>

namespace {

// The start of a span of length size, wanted at start, moved inside [low, low + room).
int keptInside(int start, int size, int low, int room) {
    return std::max(low, std::min(start, low + room - size));
}

} // namespace

QPoint placedInside(const QRect& frame, const QRect& available) {
    return {keptInside(frame.left(), frame.width(), available.left(), available.width()),
            keptInside(frame.top(), frame.height(), available.top(), available.height())};
}

void keepFrameOnScreen(QWidget& window) {
    if (window.screen() == nullptr) {
        return;
    }
    const QRect frame = window.frameGeometry();
    const QPoint placed = placedInside(frame, window.screen()->availableGeometry());
    if (placed != frame.topLeft()) {
        window.move(placed); // a top-level window's position is its frame's
    }
}

QSize sizeFitting(const QSize& size, const QMargins& frame, const QSize& available) {
    return {std::max(1, std::min(size.width(), available.width() - frame.left() - frame.right())),
            std::max(1, std::min(size.height(), available.height() - frame.top() - frame.bottom()))};
}
