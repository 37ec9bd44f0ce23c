#include "gui/GlyphmintApp.h"

#include "gui/GlyphmintDlg.h"

#include <commctrl.h>
#include <stdlib.h>

#include <string>

namespace {

// The file named first on the command line ("Open with", a file dropped on the
// program's icon), made absolute against the folder the program started in:
// the open dialogs change the current folder later. Empty without one.
CString StartFileFromCommandLine() {
    if (__argc < 2 || !__wargv || !__wargv[1] || !*__wargv[1]) return {};
    const wchar_t *named = __wargv[1];
    const DWORD needed = GetFullPathNameW(named, 0, nullptr, nullptr);
    if (needed == 0) return named;
    std::wstring full(needed, L'\0');
    const DWORD length = GetFullPathNameW(named, needed, full.data(), nullptr);
    if (length == 0 || length >= needed) return named;
    full.resize(length);
    return full;
}

} // namespace

BOOL CGlyphmintApp::InitInstance() {
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&icc);

    CGlyphmintDlg dlg;
    // Without an argument the dialog starts as it always has.
    if (const CString file = StartFileFromCommandLine(); !file.empty()) dlg.OpenAtStart(file);
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
    // No message loop of our own: the process ends with the dialog.
    return FALSE;
}
