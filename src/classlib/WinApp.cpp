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

int RunApp(CWinApp &app) {
    GdiplusRuntime gdiplus;
    try {
        if (!app.InitInstance()) return 0;
    } catch (...) {
        ReportSwallowedException("InitInstance");
        return 1;
    }
    MSG msg;
    for (;;) {
        const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) return static_cast<int>(msg.wParam);
        if (got == -1) return 1;
        if (PreTranslateThroughParents(&msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}
