#include "classlib/WinApp.h"

#include "classlib/GdiplusRuntime.h"

namespace {
CWinApp *g_app = nullptr;
}

CWinApp::CWinApp(const wchar_t *appName) : m_appName(appName ? appName : L"") { g_app = this; }

CWinApp::~CWinApp() {
    if (g_app == this) g_app = nullptr;
}

CWinApp *CWinApp::Current() { return g_app; }

HWND CWinApp::MainWindow() {
    HWND main = g_app && g_app->m_pMainWnd ? g_app->m_pMainWnd->GetSafeHwnd() : nullptr;
    return main ? main : ::GetActiveWindow();
}

int RunApp(CWinApp &app) {
    GdiplusRuntime gdiplus;
    try {
        // The program runs its window modally inside InitInstance: there is no
        // message loop here, whatever it returns.
        app.InitInstance();
        return 0;
    } catch (...) {
        ReportSwallowedException("InitInstance");
        return 1;
    }
}
