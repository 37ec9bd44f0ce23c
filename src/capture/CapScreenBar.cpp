#include "capture/CapScreenBar.h"

#include "capture/SemiDlg.h"
#include "capture/SingleCapDlg.h"
#include "res/resource.h"

CCapScreenBar::CCapScreenBar() : CDialog(IDD_CAPTURE_TOOLBAR) {}

CCapScreenBar::~CCapScreenBar() = default;

BOOL CCapScreenBar::OnInitDialog() {
    CDialog::OnInitDialog();
    const struct {
        CButtonST *button;
        UINT id;
        UINT icon;
    } buttons[] = {
        {&m_btnPen, IDC_TOOL_PEN, IDI_PENCIL},        {&m_btnEllipse, IDC_TOOL_ELLIPSE, IDI_CIRCLE},
        {&m_btnRect, IDC_TOOL_RECTANGLE, IDI_SQUARE}, {&m_btnUndo, IDC_TOOL_UNDO, IDI_UNDO},
        {&m_btnCancel, IDC_TOOL_CANCEL, IDI_CROSS},   {&m_btnOK, IDC_TOOL_ACCEPT, IDI_TICK},
    };
    for (const auto &b : buttons) {
        b.button->SubclassDlgItem(b.id, this);
        // One icon for every state; the button owns it from here on.
        b.button->SetIcons(static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(b.icon),
                                                           IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR)),
                           nullptr);
    }
    return TRUE;
}

BOOL CCapScreenBar::OnCommand(WPARAM wp, LPARAM lp) {
    if (wp == IDOK) {
        AcceptCapture();
        return TRUE;
    }
    if (wp == IDCANCEL) {
        CancelCapture();
        return TRUE;
    }
    if (HIWORD(wp) == BN_CLICKED && m_pSurface) {
        switch (LOWORD(wp)) {
        case IDC_TOOL_PEN: m_pSurface->SetTool(TOOL_PEN); return TRUE;
        case IDC_TOOL_ELLIPSE: m_pSurface->SetTool(TOOL_ELLIPSE); return TRUE;
        case IDC_TOOL_RECTANGLE: m_pSurface->SetTool(TOOL_RECTANGLE); return TRUE;
        case IDC_TOOL_UNDO: m_pSurface->Undo(); return TRUE;
        case IDC_TOOL_CANCEL: CancelCapture(); return TRUE;
        case IDC_TOOL_ACCEPT: AcceptCapture(); return TRUE;
        }
    }
    return CDialog::OnCommand(wp, lp);
}

void CCapScreenBar::OnOK() { ShowWindow(SW_HIDE); }

void CCapScreenBar::OnCancel() { ShowWindow(SW_HIDE); }

void CCapScreenBar::CancelCapture() {
    OnCancel();
    if (!m_pSurface) return;
    // The surface drops the selection; the second CancelSelection, with none
    // left, ends the capture.
    m_pSurface->OnCommand(IDCANCEL, 0);
    if (m_pSurface->m_pCapDlg) m_pSurface->m_pCapDlg->CancelSelection();
}

void CCapScreenBar::AcceptCapture() {
    OnOK();
    if (m_pSurface) m_pSurface->Accept();
}
