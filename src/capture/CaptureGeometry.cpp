#include "capture/CaptureGeometry.h"

#include <algorithm>

RECT SurfaceRect(const RECT &selection, UINT dpi) {
    const int m = SurfaceMargin(dpi);
    return RECT{selection.left - m, selection.top - m, selection.right + m, selection.bottom + m};
}

POINT SurfaceCornerInDragDirection(const RECT &surface, POINT start, POINT end) {
    return POINT{end.x >= start.x ? surface.right : surface.left, end.y >= start.y ? surface.bottom : surface.top};
}

RECT ToolbarRect(const RECT &surface, SIZE buttons, UINT dpi) {
    const LONG width = std::max<LONG>(gm::ScaleForDpi(kToolbarWidth, dpi), buttons.cx);
    const LONG height = std::max<LONG>(gm::ScaleForDpi(kToolbarHeight, dpi), buttons.cy);
    const LONG top = surface.bottom + SurfaceMargin(dpi);
    return RECT{surface.right - width, top, surface.right, top + height};
}

std::array<RECT, 4> FrameBands(int width, int height, UINT dpi) {
    const int in = gm::ScaleForDpi(1, dpi);
    return {RECT{in, in, width - in, 2 * in}, RECT{in, height - 2 * in, width - in, height - in},
            RECT{in, in, 2 * in, height - in}, RECT{width - 2 * in, in, width - in, height - in}};
}

std::array<RECT, 8> HandleSquares(int width, int height, UINT dpi) {
    const int s = gm::ScaleForDpi(kHandleSize, dpi);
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
