// CCapScreenBar: the row of six icon buttons under the selection during a
// capture: pen, ellipse, rectangle, undo, cancel, accept. The surface creates,
// places, shows and hides it; it only turns clicks into calls on the surface.
#pragma once

#include "classlib/Dialog.h"
#include "controls/ButtonST.h"

class CSemiDlg;

class CCapScreenBar : public CDialog {
public:
    CCapScreenBar();
    ~CCapScreenBar() override;

    // Called for a click: the six buttons, Enter (IDOK) accepts and Escape
    // (IDCANCEL) cancels the capture.
    bool OnButtonClicked(UINT id) override;
    // The toolbar's own end only hides it; the surface destroys it.
    void OnOK() override;
    void OnCancel() override;

    // The size the buttons take, from the toolbar's top-left corner.
    SIZE ButtonsExtent() const { return m_buttonsExtent; }

    CSemiDlg *m_pSurface = nullptr;  // the annotation surface; not owned

protected:
    // WM_INITDIALOG: binds the buttons and gives them their icons.
    BOOL OnInitDialog() override;

private:
    void CancelCapture();
    void AcceptCapture();

    CButtonST m_btnPen;
    CButtonST m_btnEllipse;
    CButtonST m_btnRect;
    CButtonST m_btnCancel;
    CButtonST m_btnOK;
    CButtonST m_btnUndo;
    SIZE m_buttonsExtent{};
};
