#include "classlib/Wnd.h"

#include <utility>
#include <vector>

namespace {
// A window property rather than GWLP_USERDATA: controls may use that slot themselves.
const wchar_t kObjectProp[] = L"Glyphmint.CWnd";
}

CWnd::~CWnd() {
    if (m_origProc) UnsubclassWindow();
}

void CWnd::Attach(HWND wnd) {
    if (m_origProc) UnsubclassWindow();
    m_hWnd = wnd;
}

HWND CWnd::Detach() {
    if (m_origProc) return UnsubclassWindow();
    return std::exchange(m_hWnd, nullptr);
}

CWnd *CWnd::FromHandlePermanent(HWND wnd) {
    return wnd ? static_cast<CWnd *>(::GetPropW(wnd, kObjectProp)) : nullptr;
}

void CWnd::BindPermanent(HWND wnd) {
    m_hWnd = wnd;
    ::SetPropW(wnd, kObjectProp, this);
}

void CWnd::UnbindPermanent() {
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this) ::RemovePropW(m_hWnd, kObjectProp);
    m_hWnd = nullptr;
}

bool CWnd::SubclassWindow(HWND wnd) {
    if (!wnd || !::IsWindow(wnd) || m_hWnd || FromHandlePermanent(wnd)) return false;
    BindPermanent(wnd);
    try {
        PreSubclassWindow();
    } catch (...) {
        UnbindPermanent();
        throw;
    }
    // The old procedure is stored before the swap: the next message may already use it.
    m_origProc = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(wnd, GWLP_WNDPROC));
    if (!m_origProc ||
        !::SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::SubclassProc))) {
        m_origProc = nullptr;
        UnbindPermanent();
        return false;
    }
    return true;
}

bool CWnd::SubclassDlgItem(UINT id, CWnd *parent) {
    if (!parent || !parent->m_hWnd) return false;
    return SubclassWindow(::GetDlgItem(parent->m_hWnd, static_cast<int>(id)));
}

HWND CWnd::UnsubclassWindow() {
    if (!m_origProc) return nullptr;
    ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_origProc));
    m_origProc = nullptr;
    HWND wnd = m_hWnd;
    UnbindPermanent();
    return wnd;
}

LRESULT CALLBACK CWnd::SubclassProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
    CWnd *self = FromHandlePermanent(wnd);
    if (!self || !self->m_origProc) return ::DefWindowProcW(wnd, msg, wp, lp);

    // Kept locally: the handler may unsubclass the window while it runs.
    const WNDPROC orig = self->m_origProc;
    CurrentMessage cur{msg, wp, lp, false};
    CurrentMessage *outer = std::exchange(self->m_current, &cur);
    LRESULT result = 0;
    try {
        result = self->WindowProc(msg, wp, lp);
    } catch (...) {
        if (!cur.defaultCalled) {
            cur.defaultCalled = true;
            result = ::CallWindowProcW(orig, wnd, msg, wp, lp);
        }
    }
    self->m_current = outer;

    if (msg == WM_NCDESTROY) {
        // The original procedure frees its own state here; it must see the message.
        if (!cur.defaultCalled) ::CallWindowProcW(orig, wnd, msg, wp, lp);
        if (self->m_origProc) self->UnsubclassWindow();
    }
    return result;
}

LRESULT CWnd::WindowProc(UINT, WPARAM, LPARAM) { return Default(); }

LRESULT CWnd::Default() {
    if (!m_current) return 0;
    m_current->defaultCalled = true;
    return DefWindowProc(m_current->msg, m_current->wp, m_current->lp);
}

LRESULT CWnd::DefWindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    if (m_origProc) return ::CallWindowProcW(m_origProc, m_hWnd, msg, wp, lp);
    return ::DefWindowProcW(m_hWnd, msg, wp, lp);
}

bool CWnd::OnChildNotify(UINT msg, WPARAM, LPARAM lp, LRESULT &result) {
    if (msg != WM_DRAWITEM) return false;
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lp));
    result = TRUE;
    return true;
}

std::wstring CWnd::GetWindowText() const {
    const int len = ::GetWindowTextLengthW(m_hWnd);
    if (len <= 0) return {};
    std::vector<wchar_t> buf(static_cast<size_t>(len) + 1);
    const int got = ::GetWindowTextW(m_hWnd, buf.data(), len + 1);
    return std::wstring(buf.data(), got > 0 ? static_cast<size_t>(got) : 0);
}

void CWnd::ScreenToClient(RECT *rect) const {
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT *>(rect), 2);
}

void CWnd::ClientToScreen(RECT *rect) const {
    ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT *>(rect), 2);
}

void CWnd::SetFont(HFONT font, BOOL redraw) const {
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), MAKELPARAM(redraw, 0));
}

bool PreTranslateThroughParents(MSG *msg) {
    for (HWND wnd = msg->hwnd; wnd;) {
        if (CWnd *obj = CWnd::FromHandlePermanent(wnd)) {
            try {
                if (obj->PreTranslateMessage(msg)) return true;
            } catch (...) {
                // A failing filter leaves the message to the ordinary dispatch.
            }
        }
        if (!(::GetWindowLongPtrW(wnd, GWL_STYLE) & WS_CHILD)) break;
        wnd = ::GetParent(wnd);
    }
    return false;
}
