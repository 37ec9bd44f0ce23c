// CWinApp: the application object. The program defines one global instance
// and calls RunApp from its entry point.
#pragma once

#include "classlib/Wnd.h"

#include <string>

class CWinApp {
public:
    explicit CWinApp(const wchar_t *appName = L"Glyphmint");
    virtual ~CWinApp();
    CWinApp(const CWinApp &) = delete;
    CWinApp &operator=(const CWinApp &) = delete;

    // Called by RunApp once GDI+ runs; FALSE ends the program without a message loop.
    virtual BOOL InitInstance() { return FALSE; }

    // Remembers the name only: the program stores no settings.
    void SetRegistryKey(const wchar_t *key) { m_registryKey = key ? key : L""; }
    const std::wstring &GetRegistryKey() const { return m_registryKey; }
    const wchar_t *GetAppName() const { return m_appName.c_str(); }

    // The application object of this process, or null before it is constructed.
    static CWinApp *Current();

    CWnd *m_pMainWnd = nullptr;

private:
    std::wstring m_appName;
    std::wstring m_registryKey;
};

// Starts GDI+ for the whole run, calls InitInstance and, when it returns TRUE,
// runs a message loop until WM_QUIT. The process's exit code.
int RunApp(CWinApp &app);
