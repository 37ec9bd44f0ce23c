#include "gui/AboutDlg.h"

#include "classlib/Dpi.h"
#include "res/resource.h"

CAboutDlg::CAboutDlg(CWnd *parent) : CDialog(IDD_ABOUTBOX, parent) {}

BOOL CAboutDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The dialog manager loads the template's icon at the system's icon size;
    // the box may stand on a monitor of another scale.
    m_icon = gm::LoadIconResource(IDR_MAINFRAME, gm::ScaleForDpi(32, gm::WindowDpi(m_hWnd)));
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child && m_icon; child = ::GetWindow(child, GW_HWNDNEXT)) {
        wchar_t kind[16] = {};
        ::GetClassNameW(child, kind, 16);
        if (lstrcmpiW(kind, L"Static") != 0 || (::GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON) continue;
        ::SendMessageW(child, STM_SETICON, reinterpret_cast<WPARAM>(m_icon.get()), 0);
        break;
    }
    return TRUE;
}
