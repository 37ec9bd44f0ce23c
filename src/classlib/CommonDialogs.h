// The system's open/save-file and colour dialogs.
#pragma once

#include "classlib/String.h"
#include "classlib/Wnd.h"

#include <commdlg.h>

#include <string>
#include <string_view>

class CFileDialog {
public:
    // filter in the "Description|*.a;*.b|...||" form; null pointers for none.
    CFileDialog(bool open, const wchar_t *defExt = nullptr, const wchar_t *fileName = nullptr,
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const wchar_t *filter = nullptr,
                CWnd *parent = nullptr);
    // IDOK when the user chose a file, IDCANCEL otherwise.
    INT_PTR DoModal();
    CString GetPathName() const { return m_path; }

private:
    bool m_open;
    std::wstring m_defExt;
    std::wstring m_filter;
    DWORD m_flags;
    CWnd *m_pParent;
    CString m_path;
};

class CColorDialog {
public:
    // CC_RGBINIT is always added: the dialog starts at the initial colour.
    explicit CColorDialog(COLORREF initial = 0, DWORD flags = 0, CWnd *parent = nullptr);
    INT_PTR DoModal();
    COLORREF GetColor() const { return m_color; }

private:
    COLORREF m_color;
    DWORD m_flags;
    CWnd *m_pParent;
};

// "Desc|*.a;*.b||" to the list of NUL-separated strings ending in two NULs that OPENFILENAME takes.
std::wstring FilterFromPipes(std::wstring_view filter);
