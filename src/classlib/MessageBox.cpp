#include "classlib/MessageBox.h"

#include "classlib/WinApp.h"

int ShowMessage(HWND owner, const wchar_t *text, const wchar_t *caption, UINT type) {
    return ::MessageBoxW(owner, text, caption, type);
}

int AfxMessageBox(const wchar_t *text, UINT type) {
    CWinApp *app = CWinApp::Current();
    HWND owner = app && app->m_pMainWnd ? app->m_pMainWnd->GetSafeHwnd() : nullptr;
    if (!owner) owner = ::GetActiveWindow();
    return ShowMessage(owner, text, app ? app->GetAppName() : L"", type);
}
