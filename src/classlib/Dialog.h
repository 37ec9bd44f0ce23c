// CDialog: a modal or modeless dialog built from a dialog template.
//
// One static dialog procedure binds the object at WM_INITDIALOG (the same
// binding as CWnd's) and hands every message to OnMessage(); derived dialogs
// override OnMessage with a switch over the messages they handle and pass the
// rest to CDialog::OnMessage. Commands fan out to typed hooks: OnCommand(code,
// id, lParam), then OnButtonClicked(id) for clicks, menus and accelerators,
// then OnOK/OnCancel, so no handler repeats the notification test.
#pragma once

#include "classlib/Wnd.h"

class CDialog : public CWnd {
public:
    explicit CDialog(UINT templateId, CWnd *parent = nullptr);
    // A template built in memory; it must outlive the dialog window.
    explicit CDialog(const DLGTEMPLATE *dialogTemplate, CWnd *parent = nullptr);
    ~CDialog() override;

    // Runs the dialog modally; the EndDialog value, or -1 when it cannot be created.
    INT_PTR DoModal();
    // Creates the dialog modeless; it lives until DestroyWindow() or its parent goes.
    bool Create(UINT templateId, CWnd *parent = nullptr);
    bool CreateIndirect(const DLGTEMPLATE *dialogTemplate, CWnd *parent = nullptr);
    BOOL DestroyWindow();
    // Ends a modal dialog with a result; destroys a modeless one.
    void EndDialog(INT_PTR result);

    // Called by the dialog procedure for every message after WM_INITDIALOG's.
    // Return true when handled; result is the message's answer.
    virtual bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT &result);
    // Called at WM_INITDIALOG; FALSE when it has set the focus itself.
    virtual BOOL OnInitDialog() { return TRUE; }
    // Called for WM_COMMAND a child did not consume: the notification code, the
    // id, and the control's handle (0 for menus and accelerators). True when
    // handled; the default hands clicks, menus and accelerators to OnButtonClicked.
    virtual bool OnCommand(UINT code, UINT id, LPARAM lp);
    // Called by OnCommand for a click, menu item or accelerator; true when
    // handled. The default runs OnOK for IDOK and OnCancel for IDCANCEL.
    virtual bool OnButtonClicked(UINT id);
    // Called by OnButtonClicked for IDOK (Enter) and IDCANCEL (Escape, close box).
    virtual void OnOK();
    virtual void OnCancel();
    // Called by message loops for messages of this dialog and its controls.
    BOOL PreTranslateMessage(MSG *msg) override;

    // Binds a control wrapper to the control with this id: the one way to bind
    // a control whose messages stay the system's (SubclassDlgItem takes them over).
    void Bind(CWnd &control, int id) const { control.Attach(GetDlgItem(id)); }

private:
    static INT_PTR CALLBACK DialogProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp);
    bool ReflectToChild(HWND child, UINT msg, WPARAM wp, LPARAM lp, LRESULT &result);
    HWND ParentHandle() const { return m_pParent ? m_pParent->m_hWnd : nullptr; }

    UINT m_templateId = 0;
    const DLGTEMPLATE *m_template = nullptr;
    CWnd *m_pParent = nullptr;
    bool m_modal = false;
};
