#include "controls/HyperLink.h"

#include "classlib/Dpi.h"
#include "classlib/MessageBox.h"
#include "classlib/String.h"
#include "classlib/WinApp.h"
#include "controls/HyperLinkRules.h"

#include <commctrl.h>
#include <shellapi.h>
#include <windowsx.h>

#include <memory>
#include <string>
#include <type_traits>

namespace {

UINT RunWithWinExec(const std::wstring &commandLine) {
    const int size = ::WideCharToMultiByte(CP_ACP, 0, commandLine.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return 0;
    std::string ansi(static_cast<size_t>(size), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, commandLine.c_str(), -1, ansi.data(), size, nullptr, nullptr);
    return ::WinExec(ansi.c_str(), SW_SHOW);
}

CHyperLink::CommandRunner g_runCommand = RunWithWinExec;

// The default value of a key under HKEY_CLASSES_ROOT, read into a buffer of
// `capacity` characters; false when the key or a string value is missing.
bool ReadClassesRootDefault(const std::wstring &key, std::wstring *value) {
    DWORD bytes = 0;
    if (::RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, nullptr, &bytes) !=
            ERROR_SUCCESS ||
        bytes == 0)
        return false;
    std::wstring buf(bytes / sizeof(wchar_t) + 1, L'\0');
    bytes = static_cast<DWORD>(buf.size() * sizeof(wchar_t));
    if (::RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, buf.data(), &bytes) !=
        ERROR_SUCCESS)
        return false;
    buf.resize(bytes / sizeof(wchar_t));
    while (!buf.empty() && buf.back() == L'\0') buf.pop_back();
    *value = std::move(buf);
    return true;
}

using ModuleOwner = std::unique_ptr<std::remove_pointer_t<HMODULE>, decltype(&::FreeLibrary)>;

} // namespace

void CHyperLink::SetCommandRunner(CommandRunner runner) { g_runCommand = runner ? runner : RunWithWinExec; }

CHyperLink::~CHyperLink() {
    // A window that outlives us must not keep drawing with our fonts.
    if (m_hWnd && ::IsWindow(m_hWnd)) {
        SetFont(nullptr, FALSE);
        UnsubclassWindow();
    }
}

void CHyperLink::PreSubclassWindow() {
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(GetStyle() | SS_NOTIFY));

    if (m_target.empty()) m_target = GetWindowText();
    if (GetWindowText().empty()) SetWindowText(m_target);

    CreateFonts();
    FitToText();
    LoadHandCursor();
    CreateTip();
    CStatic::PreSubclassWindow();
}

void CHyperLink::OnDpiChanged() {
    // The parent has just set its new font on the control: ours are made from
    // it, and the old ones go once the control shows none of them.
    gm::Font oldPlain = std::move(m_plainFont), oldUnderlined = std::move(m_underlinedFont);
    CreateFonts();
    if (m_hovering) SetFont(m_underlinedFont.get(), FALSE);
    FitToText();
    RECT client;
    GetClientRect(&client);
    m_tip.SetToolRect(m_hWnd, 1, client);
    Invalidate(TRUE);
}

void CHyperLink::CreateFonts() {
    HGDIOBJ base = GetFont();
    // A control without a font of its own: the stock font is made at the
    // system's dpi, so it is scaled to the control's.
    const bool stock = !base;
    if (!base) base = ::GetStockObject(DEFAULT_GUI_FONT);
    if (!base) base = ::GetStockObject(ANSI_VAR_FONT);
    LOGFONTW lf{};
    if (!base || !::GetObjectW(base, sizeof(lf), &lf)) return;
    if (stock) lf.lfHeight = gm::ScaleBetweenDpis(lf.lfHeight, gm::SystemDpi(), gm::WindowDpi(m_hWnd));
    m_plainFont.reset(::CreateFontIndirectW(&lf));
    lf.lfUnderline = TRUE;
    m_underlinedFont.reset(::CreateFontIndirectW(&lf));
}

void CHyperLink::FitToText() {
    const RECT window = ChildRectInParent(m_hWnd);
    RECT client;
    GetClientRect(&client);

    const std::wstring text = GetWindowText();
    SIZE extent{};
    {
        gm::WindowDC dc(m_hWnd);
        if (!dc) return;
        gm::SelectScope font(dc.get(), m_underlinedFont.get());
        ::GetTextExtentPoint32W(dc.get(), text.c_str(), static_cast<int>(text.size()), &extent);
    }

    const RECT fitted = gm::FitLinkRect(window, {client.right - client.left, client.bottom - client.top}, extent,
                                        GetStyle());
    ::SetWindowPos(m_hWnd, nullptr, fitted.left, fitted.top, fitted.right - fitted.left, fitted.bottom - fitted.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

// The hand cursor of the Windows help program, where the system has one.
void CHyperLink::LoadHandCursor() {
    if (m_handCursor) return;
    const std::wstring windows = WindowsFolderPath();
    if (windows.empty()) return;
    const std::wstring path = windows + L"\\winhlp32.exe";

    // As data: only its resources are wanted, whatever its bitness.
    ModuleOwner module(::LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE), &::FreeLibrary);
    if (!module) return;
    if (HCURSOR shared = ::LoadCursorW(module.get(), MAKEINTRESOURCEW(106)))
        m_handCursor.reset(static_cast<HCURSOR>(::CopyIcon(shared)));
}

void CHyperLink::CreateTip() {
    if (!m_tip.Create(m_hWnd, 0)) return;
    RECT client;
    GetClientRect(&client);
    m_tip.AddTool(m_hWnd, 1, client, m_target.c_str());
}

BOOL CHyperLink::PreTranslateMessage(MSG *msg) {
    m_tip.RelayEvent(msg);
    return CStatic::PreTranslateMessage(msg);
}

// Copies what the parent shows under the control into the control, so the
// text appears on the parent's own background, whatever it is.
void CHyperLink::PaintParentBackground(HDC dc) const {
    const RECT rc = ChildRectInParent(m_hWnd);
    const int width = rc.right - rc.left;
    const int height = rc.bottom - rc.top;
    gm::MemoryDC mem(::CreateCompatibleDC(dc));
    gm::Bitmap bitmap(::CreateCompatibleBitmap(dc, width, height));
    if (!mem || !bitmap) return;
    gm::SelectScope select(mem.get(), bitmap.get());
    {
        gm::WindowDC parent(GetParent());
        ::BitBlt(mem.get(), 0, 0, width, height, parent.get(), rc.left, rc.top, SRCCOPY);
    }
    ::BitBlt(dc, 0, 0, width, height, mem.get(), 0, 0, SRCCOPY);
}

void CHyperLink::OnMouseMove() {
    if (!m_trackingLeave) {
        TRACKMOUSEEVENT track{};
        track.cbSize = sizeof(track);
        track.dwFlags = TME_LEAVE;
        track.hwndTrack = m_hWnd;
        track.dwHoverTime = 1;
        m_trackingLeave = ::_TrackMouseEvent(&track) != FALSE;
    }
    if (!m_hovering) {
        m_hovering = true;
        SetFont(m_underlinedFont.get(), TRUE);
        Invalidate(TRUE);
        ::SetTimer(m_hWnd, m_hoverTimerId, 100, nullptr);
    }
}

// The pointer may leave without a mouse-leave notice (or before the plain font
// is back); the timer looks where it is now.
void CHyperLink::OnTimer() {
    const DWORD pos = ::GetMessagePos();
    POINT pt{GET_X_LPARAM(pos), GET_Y_LPARAM(pos)};
    ScreenToClient(&pt);
    RECT client;
    GetClientRect(&client);
    if (::PtInRect(&client, pt)) return;

    m_hovering = false;
    ::KillTimer(m_hWnd, m_hoverTimerId);
    SetFont(m_plainFont.get(), TRUE);
    // The parent repaints the area first: the control copies what the parent
    // shows, so repainting the control alone would keep the old underline.
    RECT area = ChildRectInParent(m_hWnd);
    area.bottom += 10;
    ::InvalidateRect(GetParent(), &area, TRUE);
}

void CHyperLink::OnMouseLeave() {
    m_trackingLeave = false;
    m_hovering = false;
    const RECT rc = ChildRectInParent(m_hWnd);
    ::InvalidateRect(GetParent(), &rc, TRUE);
}

INT_PTR CHyperLink::OpenTarget() const {
    const INT_PTR shell = reinterpret_cast<INT_PTR>(
        ::ShellExecuteW(nullptr, L"open", m_target.c_str(), nullptr, nullptr, SW_SHOW));
    if (static_cast<UINT_PTR>(shell) > 32) return shell;

    std::wstring fileType;
    if (!ReadClassesRootDefault(L".htm", &fileType)) return shell;
    std::wstring registered;
    if (!ReadClassesRootDefault(fileType + L"\\shell\\open\\command", &registered)) return shell;

    return static_cast<INT_PTR>(g_runCommand(gm::BuildOpenCommand(registered, m_target)));
}

void CHyperLink::OnClicked() {
    m_hovering = false;
    const INT_PTR result = OpenTarget();
    m_visited = static_cast<UINT_PTR>(result) > 32;
    if (!m_visited) {
        ::MessageBeep(MB_ICONEXCLAMATION);
        const CWinApp *app = CWinApp::Current();
        ShowMessage(CWinApp::MainWindow(), gm::HyperlinkErrorMessage(result).c_str(), app ? app->GetAppName() : L"",
                    MB_ICONEXCLAMATION);
    } else if (m_hWnd && ::IsWindow(m_hWnd)) {
        Invalidate(TRUE);
    }
}

LRESULT CHyperLink::WindowProc(UINT msg, WPARAM wp, LPARAM) {
    switch (msg) {
    case WM_ERASEBKGND: PaintParentBackground(reinterpret_cast<HDC>(wp)); return TRUE;
    case WM_SETCURSOR:
        if (!m_handCursor) return FALSE;
        ::SetCursor(m_handCursor.get());
        return TRUE;
    case WM_MOUSEMOVE: OnMouseMove(); return Default();
    case WM_TIMER: OnTimer(); return Default();
    case WM_MOUSELEAVE: OnMouseLeave(); return 1;
    case WM_DESTROY: m_tip.DestroyWindow(); return Default();
    default: return Default();
    }
}

bool CHyperLink::OnChildNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT &result) {
    if (msg == WM_CTLCOLORSTATIC) {
        const HDC dc = reinterpret_cast<HDC>(wp);
        ::SetTextColor(dc, m_hovering ? m_hoverColor : m_visited ? m_visitedColor : m_linkColor);
        ::SetBkMode(dc, TRANSPARENT);
        result = reinterpret_cast<LRESULT>(::GetStockObject(NULL_BRUSH));
        return true;
    }
    if (msg == WM_COMMAND && HIWORD(wp) == STN_CLICKED) {
        OnClicked();
        result = 0;
        return true;
    }
    return CStatic::OnChildNotify(msg, wp, lp, result);
}
