#include "classlib/Dpi.h"

namespace gm {
namespace {

// Looked up at run time: Windows 7 and 8 have neither.
template <typename F> F User32Function(const char *name) {
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(::GetProcAddress(::GetModuleHandleW(L"user32.dll"), name)));
}

} // namespace

UINT SystemDpi() {
    HDC screen = ::GetDC(nullptr);
    const int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen) ::ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : kBaseDpi;
}

UINT WindowDpi(HWND wnd) {
    using GetDpiForWindowFn = UINT(WINAPI *)(HWND);
    static const auto getDpiForWindow = User32Function<GetDpiForWindowFn>("GetDpiForWindow");
    if (wnd && getDpiForWindow) {
        const UINT dpi = getDpiForWindow(wnd);
        if (dpi != 0) return dpi;
    }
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

Font DialogFontForDpi(const DialogTemplateLayout &layout, UINT dpi) {
    if (!(layout.style & DS_SETFONT) || layout.face.empty()) return Font();
    LOGFONTW lf{};
    lf.lfHeight = -::MulDiv(layout.pointSize, static_cast<int>(dpi), 72);
    lf.lfWeight = layout.weight;
    lf.lfItalic = layout.italic;
    lf.lfCharSet = layout.charset;
    lstrcpynW(lf.lfFaceName, layout.face.c_str(), LF_FACESIZE);
    return Font(::CreateFontIndirectW(&lf));
}

SIZE DialogBaseUnits(HFONT font) {
    static const wchar_t kLetters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    MemoryDC dc(::CreateCompatibleDC(nullptr));
    if (!dc || !font) return {};
    SelectScope select(dc.get(), font);
    TEXTMETRICW tm{};
    SIZE extent{};
    if (!::GetTextMetricsW(dc.get(), &tm) || !::GetTextExtentPoint32W(dc.get(), kLetters, 52, &extent)) return {};
    return {(extent.cx / 26 + 1) / 2, tm.tmHeight};
}

void TakeOverDialogDpiChange(HWND dialog) {
    // DDC_DISABLE_ALL: the dialog manager neither sizes the dialog nor moves or
    // refonts its controls; the dialog's own WM_DPICHANGED does all of it.
    constexpr int kDisableAll = 0x0001;
    using SetDialogDpiChangeBehaviorFn = BOOL(WINAPI *)(HWND, int, int);
    static const auto setBehavior = User32Function<SetDialogDpiChangeBehaviorFn>("SetDialogDpiChangeBehavior");
    if (setBehavior && dialog) setBehavior(dialog, kDisableAll, kDisableAll);
}

} // namespace gm
