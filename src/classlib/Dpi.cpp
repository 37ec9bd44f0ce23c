#include "classlib/Dpi.h"

#include "classlib/SystemFunction.h"

namespace gm {

UINT SystemDpi() {
    HDC screen = ::GetDC(nullptr);
    const int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen) ::ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : kBaseDpi;
}

UINT WindowDpi(HWND wnd) {
    if (!wnd) return SystemDpi();
    using GetDpiForWindowFn = UINT(WINAPI *)(HWND);
    static const auto getDpiForWindow = User32Function<GetDpiForWindowFn>("GetDpiForWindow");
    if (getDpiForWindow) {
        const UINT dpi = getDpiForWindow(wnd);
        return dpi != 0 ? dpi : SystemDpi();
    }
    // Windows 8.1 (per-monitor aware through the older setting) has no
    // GetDpiForWindow, only the monitor's dpi in shcore.dll, which Windows 7
    // lacks: loaded once, where it is asked for, and kept.
    using GetDpiForMonitorFn = HRESULT(WINAPI *)(HMONITOR, int, UINT *, UINT *);
    constexpr int kEffectiveDpi = 0; // MDT_EFFECTIVE_DPI
    static const auto getDpiForMonitor = SystemFunction<GetDpiForMonitorFn>(
        ::LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32), "GetDpiForMonitor");
    UINT x = 0, y = 0;
    const HMONITOR monitor = getDpiForMonitor ? ::MonitorFromWindow(wnd, MONITOR_DEFAULTTONEAREST) : nullptr;
    if (monitor && SUCCEEDED(getDpiForMonitor(monitor, kEffectiveDpi, &x, &y)) && y != 0) return y;
    return SystemDpi();
}

int SystemMetricForDpi(int index, UINT dpi) {
    using GetSystemMetricsForDpiFn = int(WINAPI *)(int, UINT);
    static const auto forDpi = User32Function<GetSystemMetricsForDpiFn>("GetSystemMetricsForDpi");
    return forDpi ? forDpi(index, dpi) : ::GetSystemMetrics(index);
}

RECT WindowRectForClient(const RECT &client, DWORD style, DWORD exStyle, UINT dpi) {
    using AdjustForDpiFn = BOOL(WINAPI *)(RECT *, DWORD, BOOL, DWORD, UINT);
    static const auto adjustForDpi = User32Function<AdjustForDpiFn>("AdjustWindowRectExForDpi");
    RECT rc = client;
    if (!adjustForDpi || !adjustForDpi(&rc, style, FALSE, exStyle, dpi)) {
        rc = client;
        ::AdjustWindowRectEx(&rc, style, FALSE, exStyle);
    }
    return rc;
}

} // namespace gm
