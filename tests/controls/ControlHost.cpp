#include "ControlHost.h"

#include <algorithm>
#include <climits>
#include <memory>

namespace host {

namespace {

gmtest::DialogTemplate StageTemplate() {
    // No caption: Wine then shows the window without waiting on a window manager.
    gmtest::DialogTemplate t(L"Controls", 240, 160, WS_POPUP | WS_BORDER);
    t.Add(kFocusSink, L"Edit", L"", WS_TABSTOP | WS_BORDER, 170, 140, 60, 14);
    return t;
}

} // namespace

Stage::Stage(const gmtest::DialogTemplate &tmpl) : CDialog(tmpl.Get()) {}

Stage &Stage::Get() {
    // The template must outlive the dialog: both live for the run.
    static const gmtest::DialogTemplate tmpl = StageTemplate();
    static std::unique_ptr<Stage> stage;
    if (!stage) {
        stage.reset(new Stage(tmpl));
        stage->CreateIndirect(tmpl.Get(), nullptr);
        ::SetWindowPos(stage->m_hWnd, HWND_TOP, 40, 40, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    }
    return *stage;
}

bool Stage::Reset() {
    MovePointerTo(FarCorner());
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child;) {
        const HWND next = ::GetWindow(child, GW_HWNDNEXT);
        if (::GetDlgCtrlID(child) != kFocusSink) ::DestroyWindow(child);
        child = next;
    }
    m_background.reset();
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    ::SetForegroundWindow(m_hWnd);
    const bool active = gmtest::WaitFor(
        [this] { return ::GetForegroundWindow() == m_hWnd && ::GetActiveWindow() == m_hWnd; });
    ::SetFocus(GetDlgItem(kFocusSink));
    gmtest::PumpMessages();
    m_commands.clear();
    return active && ::GetFocus() == GetDlgItem(kFocusSink);
}

HWND Stage::Add(const wchar_t *className, int id, const wchar_t *text, DWORD style, RECT rc) {
    ::MapDialogRect(m_hWnd, &rc);
    HWND wnd = ::CreateWindowExW(0, className, text, style | WS_CHILD | WS_VISIBLE, rc.left, rc.top, rc.right - rc.left,
                                 rc.bottom - rc.top, m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 ::GetModuleHandleW(nullptr), nullptr);
    if (wnd) ::SendMessageW(wnd, WM_SETFONT, SendMessage(WM_GETFONT), TRUE);
    return wnd;
}

void Stage::SetBackground(COLORREF color) {
    m_background.reset(::CreateSolidBrush(color));
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

BOOL Stage::OnInitDialog() {
    ::SetFocus(GetDlgItem(kFocusSink));
    return FALSE;
}

bool Stage::OnCommand(UINT code, UINT id, LPARAM lp) {
    if (lp) m_commands.emplace_back(static_cast<int>(id), static_cast<int>(code));
    // The stage stays up: no OK or Cancel ends it.
    return true;
}

bool Stage::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT &result) {
    if (msg == WM_CTLCOLORDLG && m_background) {
        result = reinterpret_cast<LRESULT>(m_background.get());
        return true;
    }
    return CDialog::OnMessage(msg, wp, lp, result);
}

RECT Bounds(const gmtest::PixelGrid &px, COLORREF color) { return Bounds(px, color, {0, 0, px.Width(), px.Height()}); }

RECT Bounds(const gmtest::PixelGrid &px, COLORREF color, const RECT &area) {
    RECT r{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    bool any = false;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            if (px.GetPixel(x, y) != color) continue;
            any = true;
            r.left = std::min<LONG>(r.left, x);
            r.top = std::min<LONG>(r.top, y);
            r.right = std::max<LONG>(r.right, x + 1);
            r.bottom = std::max<LONG>(r.bottom, y + 1);
        }
    }
    return any ? r : RECT{0, 0, 0, 0};
}

int Count(const gmtest::PixelGrid &px, COLORREF color) {
    int n = 0;
    for (int y = 0; y < px.Height(); ++y)
        for (int x = 0; x < px.Width(); ++x)
            if (px.GetPixel(x, y) == color) ++n;
    return n;
}

void MovePointerTo(POINT screen) {
    const int cx = ::GetSystemMetrics(SM_CXSCREEN);
    const int cy = ::GetSystemMetrics(SM_CYSCREEN);
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dx = static_cast<LONG>((screen.x * 65536LL + cx / 2) / cx);
    in.mi.dy = static_cast<LONG>((screen.y * 65536LL + cy / 2) / cy);
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    ::SendInput(1, &in, sizeof(in));
}

POINT FarCorner() { return {::GetSystemMetrics(SM_CXSCREEN) - 5, ::GetSystemMetrics(SM_CYSCREEN) - 5}; }

POINT CentreOf(HWND wnd) {
    RECT rc;
    ::GetWindowRect(wnd, &rc);
    return {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

gm::Icon SolidIcon(COLORREF color, int size) {
    BITMAPINFO bi = gmtest::TopDown32BitInfo(size, size);
    void *bits = nullptr;
    gm::Bitmap colorBits(::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!colorBits) return gm::Icon();
    auto *px = static_cast<uint32_t *>(bits);
    const uint32_t value = 0xFF000000u | (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color);
    std::fill(px, px + size * size, value);

    // An all-zero mask: every pixel opaque. Mask rows are padded to 16 bits.
    std::vector<BYTE> maskBits(static_cast<size_t>((size + 15) / 16 * 2) * size, 0);
    gm::Bitmap mask(::CreateBitmap(size, size, 1, 1, maskBits.data()));
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmMask = mask.get();
    info.hbmColor = colorBits.get();
    return gm::Icon(::CreateIconIndirect(&info));
}

} // namespace host
