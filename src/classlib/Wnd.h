// CWnd: a C++ object bound to one window.
//
// Two ways to bind: Attach() only remembers the handle (control wrappers bound
// by id), SubclassWindow() also routes the window's messages through the
// virtual WindowProc() (custom controls). Messages a subclassed child sends to
// its parent (WM_DRAWITEM, WM_CTLCOLOR*, notifications) come back to the child
// through OnChildNotify() when the parent is one of our dialogs.
#pragma once

#include <windows.h>

#include <string>

class CWnd {
public:
    CWnd() = default;
    virtual ~CWnd();
    CWnd(const CWnd &) = delete;
    CWnd &operator=(const CWnd &) = delete;

    HWND m_hWnd = nullptr;
    HWND GetSafeHwnd() const { return m_hWnd; }

    // Binds the wrapper to a window without taking over its messages.
    void Attach(HWND wnd);
    HWND Detach();

    // Takes over the window's procedure; PreSubclassWindow() runs first.
    bool SubclassWindow(HWND wnd);
    bool SubclassDlgItem(UINT id, CWnd *parent);
    // Gives the window its own procedure back (also done at WM_NCDESTROY).
    HWND UnsubclassWindow();

    // The object that subclasses or runs this window, or null.
    static CWnd *FromHandlePermanent(HWND wnd);

    // Called by SubclassWindow() once the object is bound, before the procedure changes.
    virtual void PreSubclassWindow() {}
    // Called for every message of a subclassed window; the default is Default().
    virtual LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp);
    // Called by the owning dialog for an owner-drawn control it reflects WM_DRAWITEM to.
    virtual void DrawItem(LPDRAWITEMSTRUCT) {}
    // Called by the parent dialog with a message about this control (WM_DRAWITEM,
    // WM_CTLCOLOR*, WM_COMMAND/WM_NOTIFY notifications). Return true with result
    // set to consume it; the parent then does not see it.
    virtual bool OnChildNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT &result);
    // Called by message loops of our own (modal dialogs included) for every
    // queued message of this window or its child windows; TRUE consumes it.
    virtual BOOL PreTranslateMessage(MSG *) { return FALSE; }

    // The original procedure with the message being handled now.
    LRESULT Default();
    // The original procedure (or the system's default) with a given message.
    LRESULT DefWindowProc(UINT msg, WPARAM wp, LPARAM lp);

    HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }
    HWND GetParent() const { return ::GetParent(m_hWnd); }
    LRESULT SendMessage(UINT msg, WPARAM wp = 0, LPARAM lp = 0) const { return ::SendMessageW(m_hWnd, msg, wp, lp); }
    BOOL PostMessage(UINT msg, WPARAM wp = 0, LPARAM lp = 0) const { return ::PostMessageW(m_hWnd, msg, wp, lp); }
    void Invalidate(BOOL erase = TRUE) const { ::InvalidateRect(m_hWnd, nullptr, erase); }
    void InvalidateRect(const RECT *rect, BOOL erase = TRUE) const { ::InvalidateRect(m_hWnd, rect, erase); }
    BOOL ShowWindow(int cmd) const { return ::ShowWindow(m_hWnd, cmd); }
    BOOL EnableWindow(BOOL enable = TRUE) const { return ::EnableWindow(m_hWnd, enable); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
    void SetWindowText(const std::wstring &text) const { ::SetWindowTextW(m_hWnd, text.c_str()); }
    std::wstring GetWindowText() const;
    void GetClientRect(RECT *rect) const { ::GetClientRect(m_hWnd, rect); }
    void GetWindowRect(RECT *rect) const { ::GetWindowRect(m_hWnd, rect); }
    void ScreenToClient(POINT *pt) const { ::ScreenToClient(m_hWnd, pt); }
    void ScreenToClient(RECT *rect) const;
    void ClientToScreen(POINT *pt) const { ::ClientToScreen(m_hWnd, pt); }
    void ClientToScreen(RECT *rect) const;
    void SetFont(HFONT font, BOOL redraw = TRUE) const;
    HFONT GetFont() const { return reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)); }
    DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_STYLE)); }

protected:
    // Binds the object to a window it runs itself (dialogs): FromHandlePermanent finds it.
    void BindPermanent(HWND wnd);
    void UnbindPermanent();

private:
    static LRESULT CALLBACK SubclassProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp);

    struct CurrentMessage {
        UINT msg;
        WPARAM wp;
        LPARAM lp;
        bool defaultCalled;
    };
    WNDPROC m_origProc = nullptr;
    CurrentMessage *m_current = nullptr;
};

// Offers a queued message to PreTranslateMessage of the window it is for and of
// each parent up to its top-level window; true when one consumed it.
bool PreTranslateThroughParents(MSG *msg);
