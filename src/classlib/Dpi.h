// The display scale a window is drawn at, as dots per inch (96 is 100%).
//
// The program declares per-monitor awareness, so Windows hands it device pixels
// and each window may sit on a monitor of its own scale: every size in pixels
// that the art or a constant gives at 96 dpi is scaled by the window's own dpi.
// The functions that say so exist from Windows 10 on; on Windows 7 and 8 the
// system dpi (the screen DC's) is every window's.
#pragma once

#include <windows.h>

namespace gm {

constexpr UINT kBaseDpi = 96;

// The dpi of the monitor the window is on (the system dpi where the system
// knows no other, or for no window).
UINT WindowDpi(HWND wnd);
// The system dpi: what every window is drawn at on Windows 7 and 8.
UINT SystemDpi();
// A length of 96-dpi pixels at dpi, rounded to nearest as Windows scales.
inline int ScaleForDpi(int pixelsAt96, UINT dpi) { return ::MulDiv(pixelsAt96, static_cast<int>(dpi), kBaseDpi); }
// GetSystemMetrics at dpi (GetSystemMetricsForDpi where it exists, otherwise
// the system's value, which is at the system dpi).
int SystemMetricForDpi(int index, UINT dpi);

} // namespace gm
