// Where the capture's windows go, as plain rectangle arithmetic: the surface
// around a selection, the corner a release over the surface ends a drag at,
// the toolbar under the surface and the surface's eight handles. A selection
// is the NormalizedBox of its two drag points.
#pragma once

#include <windows.h>

#include <array>

// The surface stands this far outside the selection on every side.
constexpr int kSurfaceMargin = 4;
constexpr int kToolbarWidth = 144;
constexpr int kToolbarHeight = 24;
constexpr int kHandleSize = 4;

// The surface's rectangle over a selection: the selection and the margin.
RECT SurfaceRect(const RECT &selection);
// The corner of the surface's rectangle in the drag's direction from start to
// end: bottom-right for a drag down and right, top-left for one up and left.
POINT SurfaceCornerInDragDirection(const RECT &surface, POINT start, POINT end);
// The toolbar: right-aligned with the surface, a margin below it, 144 x 24
// pixels or as large as its buttons need (their template positions grow with
// the dialog font, so at more than 96 dpi, and under Wine, 144 cuts the last one).
RECT ToolbarRect(const RECT &surface, SIZE buttons);
// The eight handles of a surface of width x height: corners and side middles.
std::array<RECT, 8> HandleSquares(int width, int height);
