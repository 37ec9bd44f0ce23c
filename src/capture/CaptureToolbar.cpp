/*
 * Turns button clicks into calls on the annotation surface or the capture session and keeps no
 * tool state of its own. Initialisation binds the buttons and measures how far they reach from the
 * toolbar's corner. The surface reads that extent whenever it places the toolbar, so it is zero
 * until the dialog has been created.
 */
#include "capture/CaptureToolbar.h"

#include "capture/CaptureGeometry.h"
#include "capture/CaptureOwner.h"
#include "capture/CaptureSurface.h"
#include "classlib/Dpi.h"
#include "res/resource.h"

#include <algorithm>

CCaptureToolbar::CCaptureToolbar(CCaptureSurface &surface, CaptureOwner &session)
    : CDialog(IDD_CAPTURE_TOOLBAR), m_pSurface(&surface), m_pCaptureOwner(&session) {}

CCaptureToolbar::~CCaptureToolbar() = default;

BOOL CCaptureToolbar::OnInitDialog() {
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
    const int iconSize = gm::ScaleForDpi(kToolIconSize, gm::WindowDpi(m_hWnd));
    for (const auto &b : buttons) {
        b.button->SubclassDlgItem(b.id, this);
        // One icon for every state; the button owns it from here on.
        b.button->SetIcons(gm::LoadIconResource(b.icon, iconSize), gm::Icon());
        const RECT rc = ChildRectInParent(b.button->m_hWnd);
        // Keeps the farthest right and bottom edges whatever the order of the buttons: right edges
        // of 120, 144 and 96 leave cx at 144.
        m_buttonsExtent.cx = std::max(m_buttonsExtent.cx, rc.right);
        m_buttonsExtent.cy = std::max(m_buttonsExtent.cy, rc.bottom);
    }
    return TRUE;
}

bool CCaptureToolbar::OnButtonClicked(UINT id) {
    switch (id) {
    case IDOK:
    case IDC_TOOL_ACCEPT: m_pCaptureOwner->Accept(); return true;
    // Ends the whole capture even while a selection stands, unlike Escape on the surface, which
    // then only drops the selection.
    case IDCANCEL:
    case IDC_TOOL_CANCEL: m_pCaptureOwner->Cancel(); return true;
    case IDC_TOOL_PEN: m_pSurface->SetTool(TOOL_PEN); return true;
    case IDC_TOOL_ELLIPSE: m_pSurface->SetTool(TOOL_ELLIPSE); return true;
    case IDC_TOOL_RECTANGLE: m_pSurface->SetTool(TOOL_RECTANGLE); return true;
    case IDC_TOOL_UNDO: m_pSurface->Undo(); return true;
    }
    return CDialog::OnButtonClicked(id);
}
