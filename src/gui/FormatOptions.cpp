// The "Color Bits" and "Icon Sizes" groups and the format list of the main dialog.
#include "gui/GlyphmintDlg.h"

#include "classlib/CommonDialogs.h"
#include "document/SourceFileKind.h"
#include "res/resource.h"

#include <commctrl.h>

void CGlyphmintDlg::ShowBitCount() {
    for (size_t i = 0; i < std::size(kBitCountControls); ++i) {
        const bool checked = kBitCountControls[i].bits == m_project.BitCount();
        m_btnBitCount[i].SetCheck(checked ? BST_CHECKED : BST_UNCHECKED);
    }
}

void CGlyphmintDlg::ShowSizes() {
    m_editCustomWidth.SetWindowText(L"");
    m_editCustomHeight.SetWindowText(L"");
    for (CButton &box : m_btnSize) box.SetCheck(BST_UNCHECKED);
    m_btnCustomSize.SetCheck(BST_UNCHECKED);
    m_cmbCustomSizes.ResetContent();
    const SizesAtDepth sizes = m_project.SizesAt(m_project.ShownSizesBitCount(), kSquareSides);
    for (int32_t side : sizes.squareSides) {
        for (size_t box = 0; box < std::size(kSizeControls); ++box)
            if (kSizeControls[box].side == side) m_btnSize[box].SetCheck(BST_CHECKED);
    }
    if (sizes.customTicked()) m_btnCustomSize.SetCheck(BST_CHECKED);
    for (const IconFormat &format : sizes.customSizes) {
        int entry = m_cmbCustomSizes.AddString(CString::Formatted(L"%dx%d", format.width, format.height).c_str());
        // The document's key, not the size: the size does not fit an item.
        m_cmbCustomSizes.SetItemData(entry, m_project.KeyOf(format));
    }
    m_cmbCustomSizes.SetCurSel(0);
}

void CGlyphmintDlg::OnSizeCheck(size_t box) {
    m_project.ToggleSquareSize(kSizeControls[box].side, m_btnSize[box].GetCheck() == BST_CHECKED);
    ShowRows();
}

void CGlyphmintDlg::OnCustomSizeCheck() {
    m_project.SetCustomSizesOn(m_btnCustomSize.GetCheck() == BST_CHECKED);
    ShowCustomSizesOn();
}

void CGlyphmintDlg::ShowCustomSizesOn() {
    const BOOL enable = m_project.CustomSizesOn() ? TRUE : FALSE;
    m_editCustomWidth.EnableWindow(enable);
    m_editCustomHeight.EnableWindow(enable);
    m_btnAddSize.EnableWindow(enable);
    m_btnDeleteSize.EnableWindow(enable);
    m_cmbCustomSizes.EnableWindow(enable);
}

void CGlyphmintDlg::OnAddSize() {
    std::wstring widthText = m_editCustomWidth.GetWindowText();
    std::wstring heightText = m_editCustomHeight.GetWindowText();
    switch (m_project.AddCustomSize(widthText, heightText)) {
    case CustomSizeAdded::BadWidth: SetFocus(m_editCustomWidth.GetSafeHwnd()); return;
    case CustomSizeAdded::BadHeight: SetFocus(m_editCustomHeight.GetSafeHwnd()); return;
    case CustomSizeAdded::AlreadyChosen: return;
    case CustomSizeAdded::Added: break;
    }
    // The new format is the top row; its entry shows the texts as typed.
    const IconFormat &added = m_project.Rows().front().format;
    int entry = m_cmbCustomSizes.AddString(CString::Formatted(L"%sx%s", widthText.c_str(), heightText.c_str()).c_str());
    if (entry >= 0) {
        m_cmbCustomSizes.SetCurSel(entry);
        m_cmbCustomSizes.SetItemData(entry, m_project.KeyOf(added));
    }
    ShowRows();
}

void CGlyphmintDlg::OnWindowsSizes() {
    m_project.ChooseWindowsSizes();
    ShowBitCount();
    ShowSizes();
    m_btnSmoothScaling.SetCheck(m_project.Choices().smoothScaling ? BST_CHECKED : BST_UNCHECKED);
    m_btnPng256.SetCheck(m_project.Choices().pngFor256 ? BST_CHECKED : BST_UNCHECKED);
    ShowRows();
    // Smooth scaling may have come on: the preview shows what Save would build.
    UpdateIconPreview();
}

void CGlyphmintDlg::OnDeleteSize() {
    int entry = m_cmbCustomSizes.GetCurSel();
    if (entry < 0) return;
    if (m_project.DeleteCustomSize(static_cast<uintptr_t>(m_cmbCustomSizes.GetItemData(entry)))) ShowRows();
    m_cmbCustomSizes.DeleteString(entry);
    m_cmbCustomSizes.SetCurSel(0);
}

void CGlyphmintDlg::ShowRows() {
    m_lstFormats.Show(m_project.Rows());
    ShowPictureForSize();
}

void CGlyphmintDlg::ShowPictureForSize() {
    const int row = m_lstFormats.SelectedRow();
    const bool takes = row >= 0 && m_project.RowTakesPicture(static_cast<size_t>(row));
    m_btnPictureForSize.EnableWindow(takes ? TRUE : FALSE);
    const bool own = takes && m_project.Rows()[static_cast<size_t>(row)].picture;
    m_btnPictureForSize.SetWindowText(own ? L"Source Picture" : L"Picture for Size...");
}

void CGlyphmintDlg::OnPictureForSize() {
    const int row = m_lstFormats.SelectedRow();
    if (row < 0 || !m_project.RowTakesPicture(static_cast<size_t>(row))) return;
    if (m_project.Rows()[static_cast<size_t>(row)].picture) {
        m_project.ClearRowPicture(static_cast<size_t>(row));
        ShowRows();
        return;
    }
    CFileDialog dlg(true, nullptr, nullptr, OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, kPictureFilter, this);
    if (dlg.DoModal() != IDOK) return;
    SetRowPicture(row, dlg.GetPathName());
}

void CGlyphmintDlg::SetRowPicture(int row, const std::wstring &path) {
    // A picture that cannot be read leaves the row as it was, and says why.
    const Outcome outcome = m_project.SetRowPicture(static_cast<size_t>(row), path);
    ShowRows();
    ShowOutcome(outcome);
}
