// CCaptureToolbar: the row of six icon buttons under the selection during a
// capture: pen, ellipse, rectangle, undo, cancel, accept. The surface creates,
// places, shows and hides it; it only turns clicks into calls: the tools and
// undo on the surface, accept and cancel on the session.
#pragma once

#include "classlib/Dialog.h"
#include "controls/ButtonST.h"

class CaptureOwner;
class CCaptureSurface;

class CCaptureToolbar : public CDialog {
public:
    // surface: the surface it draws with; session: the capture it accepts or
    // cancels. Both outlive the toolbar.
    CCaptureToolbar(CCaptureSurface &surface, CaptureOwner &session);
    ~CCaptureToolbar() override;

    // Called for a click: the six buttons, Enter (IDOK) accepts and Escape
    // (IDCANCEL) cancels the capture.
    bool OnButtonClicked(UINT id) override;

    // The size the buttons take, from the toolbar's top-left corner.
    SIZE ButtonsExtent() const { return m_buttonsExtent; }

protected:
    // WM_INITDIALOG: binds the buttons and gives them their icons.
    BOOL OnInitDialog() override;

private:
    CCaptureSurface *m_pSurface;   // the annotation surface; not owned
    CaptureOwner *m_pCaptureOwner; // the capture window's session; not owned
    CButtonST m_btnPen;
    CButtonST m_btnEllipse;
    CButtonST m_btnRect;
    CButtonST m_btnCancel;
    CButtonST m_btnOK;
    CButtonST m_btnUndo;
    SIZE m_buttonsExtent{};
};
