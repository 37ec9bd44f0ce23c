// Names in src/classlib, our stand-ins for the platform classes: CWnd (this
// header), CDialog (Dialog.h), CWinApp (WinApp.h), CString (String.h),
// CFileDialog and CColorDialog (CommonDialogs.h), CInternetSession,
// CHttpConnection and CHttpFile (Internet.h), the control wrappers such as
// CListCtrl and CListBox (Controls.h); message boxes through ShowMessage
// (MessageBox.h); the display scale, WindowDpi and ScaleForDpi (Dpi.h); a
// dialog template read back, ParseDialogTemplateEx (DialogTemplate.h), and its
// font and base units at a dpi (DialogLayout.h); functions looked up at run
// time, SystemFunction (SystemFunction.h). The picture holder CImage is in
// src/picture.
//
// CWnd: a C++ object bound to one window.
//
// Control wrappers only hold a handle (Attach). An object that runs a window
// (a dialog) or subclasses one (a custom control) is bound to it by one window
// property, so FromHandlePermanent finds it from the handle alone; there is no
// global map. Subclassing goes through comctl32's SetWindowSubclass, which
// keeps a chain: removing ours never cuts off anyone who subclassed after us.
// Messages a subclassed child sends to its parent (WM_DRAWITEM, WM_CTLCOLOR*,
// notifications) come back to the child through OnChildNotify() when the
// parent is one of our dialogs.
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

    // Holds the handle of a window without taking over its messages.
    void Attach(HWND wnd);
    // Lets go of the window (and of its messages when subclassed); its handle.
    HWND Detach();

    // Takes over the window's messages; PreSubclassWindow() runs first.
    bool SubclassWindow(HWND wnd);
    bool SubclassDlgItem(UINT id, CWnd *parent);
    // Leaves the window's messages to the rest of its chain (also done at WM_NCDESTROY).
    HWND UnsubclassWindow();

    // The object that subclasses or runs this window, or null.
    static CWnd *FromHandlePermanent(HWND wnd);

    // Called by SubclassWindow() once the object is bound, before any message reaches it.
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

    // The rest of the window's chain with the message being handled now.
    LRESULT Default();
    // The rest of the window's chain (the system's default when not subclassed) with a given message.
    LRESULT DefWindowProc(UINT msg, WPARAM wp, LPARAM lp);

    HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }
    HWND GetParent() const { return ::GetParent(m_hWnd); }
    LRESULT SendMessage(UINT msg, WPARAM wp = 0, LPARAM lp = 0) const { return ::SendMessageW(m_hWnd, msg, wp, lp); }
    void Invalidate(BOOL erase = TRUE) const { ::InvalidateRect(m_hWnd, nullptr, erase); }
    BOOL ShowWindow(int cmd) const { return ::ShowWindow(m_hWnd, cmd); }
    BOOL EnableWindow(BOOL enable = TRUE) const { return ::EnableWindow(m_hWnd, enable); }
    void SetWindowText(const std::wstring &text) const { ::SetWindowTextW(m_hWnd, text.c_str()); }
    std::wstring GetWindowText() const;
    void GetClientRect(RECT *rect) const { ::GetClientRect(m_hWnd, rect); }
    void ScreenToClient(POINT *pt) const { ::ScreenToClient(m_hWnd, pt); }
    void ClientToScreen(POINT *pt) const { ::ClientToScreen(m_hWnd, pt); }
    void SetFont(HFONT font, BOOL redraw = TRUE) const;
    HFONT GetFont() const { return reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)); }
    DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_STYLE)); }

protected:
    // Binds the object to a window it runs or subclasses: FromHandlePermanent finds it.
    void BindPermanent(HWND wnd);
    void UnbindPermanent();

private:
    static LRESULT CALLBACK SubclassProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR self);

    struct CurrentMessage {
        UINT msg;
        WPARAM wp;
        LPARAM lp;
        bool defaultCalled;
    };
    bool m_subclassed = false;
    CurrentMessage *m_current = nullptr;
};

// A child window's rectangle in its parent's client coordinates.
RECT ChildRectInParent(HWND child);

// Offers a queued message to PreTranslateMessage of the window it is for and of
// each parent up to its top-level window; true when one consumed it.
bool PreTranslateThroughParents(MSG *msg);

// Called inside a catch (...) at a window-procedure or callback boundary, where
// nothing may cross: a debug build says what was caught; a release build stays quiet.
void ReportSwallowedException(const char *where) noexcept;
