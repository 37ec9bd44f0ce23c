#include "capture/CaptureGeometry.h"

#include <algorithm>

RECT SurfaceRect(const RECT &selection) {
    return RECT{selection.left - kSurfaceMargin, selection.top - kSurfaceMargin, selection.right + kSurfaceMargin,
                selection.bottom + kSurfaceMargin};
}

POINT SurfaceCornerInDragDirection(const RECT &surface, POINT start, POINT end) {
    return POINT{end.x >= start.x ? surface.right : surface.left, end.y >= start.y ? surface.bottom : surface.top};
}

RECT ToolbarRect(const RECT &surface, SIZE buttons) {
    const LONG width = std::max<LONG>(kToolbarWidth, buttons.cx);
    const LONG height = std::max<LONG>(kToolbarHeight, buttons.cy);
    return RECT{surface.right - width, surface.bottom + kSurfaceMargin, surface.right,
                surface.bottom + kSurfaceMargin + height};
}

std::array<RECT, 8> HandleSquares(int width, int height) {
    const int s = kHandleSize;
    const int cx = width / 2 - s / 2;
    const int cy = height / 2 - s / 2;
    return {RECT{0, 0, s, s},
            RECT{cx, 0, cx + s, s},
            RECT{width - s, 0, width, s},
            RECT{width - s, cy, width, cy + s},
            RECT{width - s, height - s, width, height},
            RECT{cx, height - s, cx + s, height},
            RECT{0, height - s, s, height},
            RECT{0, cy, s, cy + s}};
}
