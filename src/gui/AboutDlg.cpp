#include "gui/AboutDlg.h"

#include "classlib/Dpi.h"
#include "res/resource.h"

CAboutDlg::CAboutDlg(CWnd *parent) : CDialog(IDD_ABOUTBOX, parent) {}

BOOL CAboutDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The dialog manager loads the template's icon at the system's icon size;
    // the box may stand on a monitor of another scale.
    m_icon = gm::LoadIconResource(IDR_MAINFRAME, gm::ScaleForDpi(32, gm::WindowDpi(m_hWnd)));
    if (m_icon) ::SendMessageW(GetDlgItem(IDC_ABOUT_ICON), STM_SETICON, reinterpret_cast<WPARAM>(m_icon.get()), 0);
    return TRUE;
}
