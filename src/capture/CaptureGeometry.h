// Where the capture's windows go, as plain rectangle arithmetic: the surface
// around a selection, the corner a release over the surface ends a drag at,
// the toolbar under the surface, the surface's frame and its eight handles. A selection
// is the NormalizedBox of its two drag points.
//
// Every length is in device pixels: the sizes below are those at 96 dpi, and
// each function takes the dpi of the window it places or paints.
#pragma once

#include "classlib/Dpi.h"

#include <windows.h>

#include <array>

// The surface stands this far outside the selection on every side.
constexpr int kSurfaceMargin = 4;
constexpr int kToolbarWidth = 144;
constexpr int kToolbarHeight = 24;
constexpr int kHandleSize = 4;
// The toolbar buttons' icons are this square.
constexpr int kToolIconSize = 16;

// The margin at dpi.
inline int SurfaceMargin(UINT dpi) { return gm::ScaleForDpi(kSurfaceMargin, dpi); }
// The surface's rectangle over a selection: the selection and the margin.
RECT SurfaceRect(const RECT &selection, UINT dpi = gm::kBaseDpi);
// The corner of the surface's rectangle in the drag's direction from start to
// end: bottom-right for a drag down and right, top-left for one up and left.
POINT SurfaceCornerInDragDirection(const RECT &surface, POINT start, POINT end);
// The toolbar: right-aligned with the surface, a margin below it, 144 x 24
// pixels at 96 dpi or as large as its buttons need (their template positions
// grow with the dialog font, not in step with the dpi: under Wine even 144 at
// 96 dpi cuts the last one).
RECT ToolbarRect(const RECT &surface, SIZE buttons, UINT dpi = gm::kBaseDpi);
// The surface's red frame as four filled bands: one 96-dpi pixel wide, one in
// from the edge (a pen that wide would be centred on its line, lopsided at an
// even width).
std::array<RECT, 4> FrameBands(int width, int height, UINT dpi = gm::kBaseDpi);
// The eight handles of a surface of width x height: corners and side middles.
std::array<RECT, 8> HandleSquares(int width, int height, UINT dpi = gm::kBaseDpi);
