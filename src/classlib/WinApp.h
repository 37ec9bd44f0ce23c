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

    // Called by RunApp once GDI+ runs; the program runs its windows modally in
    // it, and the process ends when it returns.
    virtual BOOL InitInstance() { return FALSE; }

    // Remembers the name only: the program stores no settings.
    void SetRegistryKey(const wchar_t *key) { m_registryKey = key ? key : L""; }
    const std::wstring &GetRegistryKey() const { return m_registryKey; }
    const wchar_t *GetAppName() const { return m_appName.c_str(); }

    // The application object of this process, or null before it is constructed.
    static CWinApp *Current();
    // The owner of a message box that belongs to no window of its own: the main
    // window, or the active window when there is none.
    static HWND MainWindow();

    CWnd *m_pMainWnd = nullptr;

private:
    std::wstring m_appName;
    std::wstring m_registryKey;
};

// Starts GDI+ for the whole run and calls InitInstance. The process's exit
// code: 0, or 1 when InitInstance threw.
int RunApp(CWinApp &app);
