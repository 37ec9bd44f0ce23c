#include "classlib/Wnd.h"

#include <commctrl.h>

#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace {
// A window property rather than GWLP_USERDATA or DWLP_USER: controls and
// dialogs may use those slots themselves.
const wchar_t kObjectProp[] = L"Glyphmint.CWnd";
// Our one entry in a window's subclass chain; the object comes as its reference data.
constexpr UINT_PTR kSubclassId = 0x474D; // "GM"
} // namespace

CWnd::~CWnd() {
    if (m_subclassed) UnsubclassWindow();
}

void CWnd::Attach(HWND wnd) {
    if (m_subclassed) UnsubclassWindow();
    m_hWnd = wnd;
}

HWND CWnd::Detach() {
    if (m_subclassed) return UnsubclassWindow();
    return std::exchange(m_hWnd, nullptr);
}

CWnd *CWnd::FromHandlePermanent(HWND wnd) { return wnd ? static_cast<CWnd *>(::GetPropW(wnd, kObjectProp)) : nullptr; }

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
    if (!::SetWindowSubclass(wnd, &CWnd::SubclassProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this))) {
        UnbindPermanent();
        return false;
    }
    m_subclassed = true;
    return true;
}

bool CWnd::SubclassDlgItem(UINT id, CWnd *parent) {
    if (!parent || !parent->m_hWnd) return false;
    return SubclassWindow(::GetDlgItem(parent->m_hWnd, static_cast<int>(id)));
}

HWND CWnd::UnsubclassWindow() {
    if (!m_subclassed) return nullptr;
    // Only our entry leaves the chain: whoever subclassed after us keeps theirs.
    ::RemoveWindowSubclass(m_hWnd, &CWnd::SubclassProc, kSubclassId);
    m_subclassed = false;
    HWND wnd = m_hWnd;
    UnbindPermanent();
    return wnd;
}

LRESULT CALLBACK CWnd::SubclassProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
    auto *self = reinterpret_cast<CWnd *>(ref);
    if (!self || !self->m_subclassed) return ::DefSubclassProc(wnd, msg, wp, lp);

    CurrentMessage cur{msg, wp, lp, false};
    CurrentMessage *outer = std::exchange(self->m_current, &cur);
    LRESULT result = 0;
    try {
        result = self->WindowProc(msg, wp, lp);
    } catch (...) {
        ReportSwallowedException("a subclassed window's procedure");
        if (!cur.defaultCalled) {
            cur.defaultCalled = true;
            result = ::DefSubclassProc(wnd, msg, wp, lp);
        }
    }
    self->m_current = outer;

    if (msg == WM_NCDESTROY) {
        // The rest of the chain frees its own state here; it must see the message.
        if (!cur.defaultCalled) ::DefSubclassProc(wnd, msg, wp, lp);
        if (self->m_subclassed) self->UnsubclassWindow();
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
    if (m_subclassed) return ::DefSubclassProc(m_hWnd, msg, wp, lp);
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

void CWnd::SetFont(HFONT font, BOOL redraw) const {
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), MAKELPARAM(redraw, 0));
}

RECT ChildRectInParent(HWND child) {
    RECT rc = {};
    ::GetWindowRect(child, &rc);
    ::MapWindowPoints(nullptr, ::GetParent(child), reinterpret_cast<POINT *>(&rc), 2);
    return rc;
}

bool PreTranslateThroughParents(MSG *msg) {
    for (HWND wnd = msg->hwnd; wnd;) {
        if (CWnd *obj = CWnd::FromHandlePermanent(wnd)) {
            try {
                if (obj->PreTranslateMessage(msg)) return true;
            } catch (...) {
                // A failing filter leaves the message to the ordinary dispatch.
                ReportSwallowedException("PreTranslateMessage");
            }
        }
        if (!(::GetWindowLongPtrW(wnd, GWL_STYLE) & WS_CHILD)) break;
        wnd = ::GetParent(wnd);
    }
    return false;
}

void ReportSwallowedException(const char *where) noexcept {
#ifdef NDEBUG
    (void)where;
#else
    std::string text = std::string("Glyphmint: an exception stopped at ") + where + ": ";
    try {
        throw;
    } catch (const std::exception &e) {
        text += e.what();
    } catch (...) {
        text += "not a std::exception";
    }
    text += "\n";
    ::OutputDebugStringA(text.c_str());
#endif
}
