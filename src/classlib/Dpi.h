// The display scale a window is drawn at, as dots per inch (96 is 100%).
//
// The program declares per-monitor awareness, so Windows hands it device pixels
// and each window may sit on a monitor of its own scale: every size in pixels
// that the art or a constant gives at 96 dpi is scaled by the window's own dpi.
// The functions that say so exist from Windows 10 on; on Windows 7 and 8 the
// system dpi (the screen DC's) is every window's, and on Windows 8.1 the
// monitor's dpi stands in for the window's.
#pragma once

#include <windows.h>

namespace gm {

constexpr UINT kBaseDpi = 96;
// WM_GETDPISCALEDSIZE, which the Windows 7 headers do not name.
constexpr UINT kGetDpiScaledSize = 0x02E4;

// The dpi of the monitor the window is on (GetDpiForWindow, or on Windows 8.1
// GetDpiForMonitor; the system dpi where the system knows no other, or for no
// window).
UINT WindowDpi(HWND wnd);
// The system dpi: what every window is drawn at on Windows 7 and 8.
UINT SystemDpi();
// A length of 96-dpi pixels at dpi, rounded to nearest as Windows scales.
inline int ScaleForDpi(int pixelsAt96, UINT dpi) { return ::MulDiv(pixelsAt96, static_cast<int>(dpi), kBaseDpi); }
// GetSystemMetrics at dpi (GetSystemMetricsForDpi where it exists, otherwise
// the system's value, which is at the system dpi).
int SystemMetricForDpi(int index, UINT dpi);
// The window rectangle around a client rectangle at dpi (AdjustWindowRectExForDpi
// where it exists, otherwise at the system dpi).
RECT WindowRectForClient(const RECT &client, DWORD style, DWORD exStyle, UINT dpi);

// A length measured at fromDpi, at toDpi (rounded to nearest).
inline int ScaleBetweenDpis(int value, UINT fromDpi, UINT toDpi) {
    return ::MulDiv(value, static_cast<int>(toDpi), static_cast<int>(fromDpi));
}

} // namespace gm
