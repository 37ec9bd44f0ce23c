// The display scale a window is drawn at, as dots per inch (96 is 100%).
//
// The program declares per-monitor awareness, so Windows hands it device pixels
// and each window may sit on a monitor of its own scale: every size in pixels
// that the art or a constant gives at 96 dpi is scaled by the window's own dpi.
// The functions that say so exist from Windows 10 on; on Windows 7 and 8 the
// system dpi (the screen DC's) is every window's.
#pragma once

#include "classlib/DialogTemplate.h"
#include "classlib/Handles.h"

#include <windows.h>

namespace gm {

constexpr UINT kBaseDpi = 96;
// WM_GETDPISCALEDSIZE, which the Windows 7 headers do not name.
constexpr UINT kGetDpiScaledSize = 0x02E4;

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
// The window rectangle around a client rectangle at dpi (AdjustWindowRectExForDpi
// where it exists, otherwise at the system dpi).
RECT WindowRectForClient(const RECT &client, DWORD style, DWORD exStyle, UINT dpi);

// The font a dialog template names, made at dpi as the dialog manager makes it
// (its point size at dpi, its weight, italic and character set); none when the
// template names no font.
Font DialogFontForDpi(const DialogTemplateLayout &layout, UINT dpi);
// A dialog font's base units, as the dialog manager measures them: the average
// width of the 52 Latin letters, rounded, and the character height.
SIZE DialogBaseUnits(HFONT font);
// Leaves a dialog's layout to its own code when its monitor's dpi changes:
// Windows 10 1703 and later otherwise lay per-monitor dialogs out themselves too.
void TakeOverDialogDpiChange(HWND dialog);

} // namespace gm
