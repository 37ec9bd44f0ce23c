#include "app/GlyphmintApp.h"

#include "app/GlyphmintDlg.h"

#include <commctrl.h>

BOOL CGlyphmintApp::InitInstance()
{
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&icc);
    // Only the name is set: nothing is ever stored under it.
    SetRegistryKey(L"Local AppWizard-Generated Applications");

    CGlyphmintDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
    // No message loop of our own: the process ends with the dialog.
    return FALSE;
}
