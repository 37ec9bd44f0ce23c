/*
 * Runs the system's file and colour dialogs through structures filled from the object's members.
 * DoModal blocks until the dialog closes and writes the choice back only on success, so after a
 * cancel the getters still give the earlier value. The filter is converted once, in the
 * constructor, and kept as a member because the dialog reads it through a pointer.
 */
#include "classlib/CommonDialogs.h"

#include <vector>

// With "A|*.a||" the pipes become NULs, the trailing ones are stripped and two are added: A, NUL,
// *.a, NUL, NUL.
std::wstring FilterFromPipes(std::wstring_view filter) {
    std::wstring out(filter);
    for (auto &c : out)
        if (c == L'|') c = L'\0';
    // Whatever the caller ended with, the list ends with two NULs.
    while (!out.empty() && out.back() == L'\0') out.pop_back();
    // An empty filter, or one of pipes alone, ends up here; DoModal then passes a null filter
    // pointer.
    if (out.empty()) return {};
    out.push_back(L'\0');
    out.push_back(L'\0');
    return out;
}

CFileDialog::CFileDialog(bool open, const wchar_t *defExt, const wchar_t *fileName, DWORD flags, const wchar_t *filter,
                         CWnd *parent)
    : m_open(open), m_defExt(defExt ? defExt : L""), m_filter(filter ? FilterFromPipes(filter) : std::wstring()),
      m_flags(flags), m_pParent(parent), m_path(fileName) {}

INT_PTR CFileDialog::DoModal() {
    // The buffer carries the suggested name in and the chosen path out. It is zero-filled and the
    // copy stops at 32767 characters, so a NUL still follows the longest name.
    std::vector<wchar_t> file(32768, L'\0');
    m_path.copy(file.data(), file.size() - 1);

    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = m_pParent ? m_pParent->GetSafeHwnd() : nullptr;
    ofn.lpstrFilter = m_filter.empty() ? nullptr : m_filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrDefExt = m_defExt.empty() ? nullptr : m_defExt.c_str();
    ofn.Flags = m_flags;
    const BOOL ok = m_open ? ::GetOpenFileNameW(&ofn) : ::GetSaveFileNameW(&ofn);
    if (!ok) return IDCANCEL;
    m_path = file.data();
    return IDOK;
}

CColorDialog::CColorDialog(COLORREF initial, DWORD flags, CWnd *parent)
    : m_color(initial), m_flags(flags), m_pParent(parent) {}

INT_PTR CColorDialog::DoModal() {
    // The custom colours the user defines last for the run, as in the system's own dialogs.
    static COLORREF customColors[16] = {RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                                        RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                                        RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                                        RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255)};
    CHOOSECOLORW cc{};
    cc.lStructSize = sizeof(cc);
    cc.hwndOwner = m_pParent ? m_pParent->GetSafeHwnd() : nullptr;
    cc.rgbResult = m_color;
    cc.lpCustColors = customColors;
    cc.Flags = m_flags | CC_RGBINIT;
    if (!::ChooseColorW(&cc)) return IDCANCEL;
    m_color = cc.rgbResult;
    return IDOK;
}
