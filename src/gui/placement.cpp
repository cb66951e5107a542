#include "placement.h"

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
