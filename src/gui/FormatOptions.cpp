// The "Color Bits" and "Icon Sizes" groups, the build choices and the format
// list of the main dialog.
#include "gui/GlyphmintDlg.h"

#include "classlib/CommonDialogs.h"
#include "document/SourceFileKind.h"
#include "res/resource.h"

#include <commctrl.h>

#include <algorithm>

namespace {

int CheckOf(bool on) { return on ? BST_CHECKED : BST_UNCHECKED; }

bool SameFormats(const std::vector<IconFormat> &a, const std::vector<IconFormat> &b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const IconFormat &x, const IconFormat &y) { return x.SameFormat(y); });
}

} // namespace

void CGlyphmintDlg::ShowBitCount() {
    for (size_t i = 0; i < std::size(kBitCountControls); ++i)
        m_btnBitCount[i].SetCheck(CheckOf(kBitCountControls[i].bits == m_project.BitCount()));
}

void CGlyphmintDlg::ShowSizes() {
    SizesAtDepth sizes = m_project.ShownSizes();
    const BOOL open = m_project.SizesOpen() ? TRUE : FALSE;
    for (size_t box = 0; box < std::size(kSizeControls); ++box) {
        const auto &sides = sizes.squareSides;
        m_btnSize[box].SetCheck(CheckOf(std::find(sides.begin(), sides.end(), kSizeControls[box].side) != sides.end()));
        m_btnSize[box].EnableWindow(open);
    }
    m_btnCustomSize.SetCheck(CheckOf(m_project.CustomSizeTicked()));
    m_btnCustomSize.EnableWindow(open);
    m_btnWindowsSizes.EnableWindow(open);
    ShowCustomSizes(std::move(sizes.customSizes));
    const BOOL custom = m_project.CustomSizesOn() ? TRUE : FALSE;
    m_editCustomWidth.EnableWindow(custom);
    m_editCustomHeight.EnableWindow(custom);
    m_btnAddSize.EnableWindow(custom);
    m_btnDeleteSize.EnableWindow(custom);
    m_cmbCustomSizes.EnableWindow(custom);
}

void CGlyphmintDlg::ShowCustomSizes(std::vector<IconFormat> sizes) {
    if (SameFormats(sizes, m_customSizes)) return;
    // The entry the user picked stays picked while its size is listed.
    const int picked = m_cmbCustomSizes.GetCurSel();
    const size_t pickedIndex = picked >= 0 ? m_cmbCustomSizes.GetItemData(picked) : m_customSizes.size();
    const std::optional<IconFormat> kept =
        pickedIndex < m_customSizes.size() ? std::optional<IconFormat>(m_customSizes[pickedIndex]) : std::nullopt;
    m_cmbCustomSizes.ResetContent();
    m_customSizes = std::move(sizes);
    for (size_t index = 0; index < m_customSizes.size(); ++index) {
        const IconFormat &format = m_customSizes[index];
        // The combo sorts its entries: each leads back to its size by its index.
        const int entry = m_cmbCustomSizes.AddString(CString::Formatted(L"%dx%d", format.width, format.height).c_str());
        if (entry >= 0) m_cmbCustomSizes.SetItemData(entry, index);
    }
    if (!kept || !SelectCustomSize(*kept)) m_cmbCustomSizes.SetCurSel(0);
}

bool CGlyphmintDlg::SelectCustomSize(const IconFormat &format) {
    for (int entry = 0; entry < m_cmbCustomSizes.GetCount(); ++entry) {
        const size_t index = m_cmbCustomSizes.GetItemData(entry);
        if (index < m_customSizes.size() && m_customSizes[index].SameFormat(format)) {
            m_cmbCustomSizes.SetCurSel(entry);
            return true;
        }
    }
    return false;
}

void CGlyphmintDlg::ShowChoices() {
    m_btnTransparent.SetCheck(CheckOf(m_project.TransparentOn()));
    for (size_t i = 0; i < std::size(kChoiceControls); ++i)
        m_btnChoice[i].SetCheck(CheckOf(m_project.Choices().*kChoiceControls[i].flag));
    if (m_project.TransparentColor() != m_swatchShown) ::InvalidateRect(m_hWnd, &m_rcColorSwatch, TRUE);
}

void CGlyphmintDlg::ClearCustomSizeEdits() {
    m_editCustomWidth.SetWindowText(L"");
    m_editCustomHeight.SetWindowText(L"");
}

void CGlyphmintDlg::OnBitCountRadio(int32_t bits) {
    m_project.SetBitCount(bits);
    ClearCustomSizeEdits();
    ShowDocument();
}

void CGlyphmintDlg::OnSizeCheck(size_t box) {
    m_project.ToggleSquareSize(kSizeControls[box].side, m_btnSize[box].GetCheck() == BST_CHECKED);
    ShowDocument();
}

void CGlyphmintDlg::OnCustomSizeCheck() {
    m_project.SetCustomSizesOn(m_btnCustomSize.GetCheck() == BST_CHECKED);
    ShowDocument();
}

void CGlyphmintDlg::OnAddSize() {
    const CustomSizeAdded added =
        m_project.AddCustomSize(m_editCustomWidth.GetWindowText(), m_editCustomHeight.GetWindowText());
    ShowDocument();
    switch (added) {
    case CustomSizeAdded::BadWidth: SetFocus(m_editCustomWidth.GetSafeHwnd()); break;
    case CustomSizeAdded::BadHeight: SetFocus(m_editCustomHeight.GetSafeHwnd()); break;
    case CustomSizeAdded::AlreadyChosen: break;
    // The new format is the top row; its entry, if it is a custom size, is the one picked.
    case CustomSizeAdded::Added: SelectCustomSize(m_project.Rows().front().format); break;
    }
}

void CGlyphmintDlg::OnWindowsSizes() {
    m_project.ChooseWindowsSizes();
    ClearCustomSizeEdits();
    ShowDocument();
}

void CGlyphmintDlg::OnDeleteSize() {
    const int entry = m_cmbCustomSizes.GetCurSel();
    const size_t index = entry >= 0 ? m_cmbCustomSizes.GetItemData(entry) : m_customSizes.size();
    if (index >= m_customSizes.size()) return;
    m_project.DeleteCustomSize(m_customSizes[index]);
    ShowDocument();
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
    const wchar_t *caption = own ? L"Source Picture" : L"Picture for Size...";
    if (m_btnPictureForSize.GetWindowText() != caption) m_btnPictureForSize.SetWindowText(caption);
}

void CGlyphmintDlg::OnPictureForSize() {
    const int row = m_lstFormats.SelectedRow();
    if (row < 0 || !m_project.RowTakesPicture(static_cast<size_t>(row))) return;
    if (m_project.Rows()[static_cast<size_t>(row)].picture) {
        m_project.ClearRowPicture(static_cast<size_t>(row));
        ShowDocument();
        return;
    }
    CFileDialog dlg(true, nullptr, nullptr, OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, kPictureFilter, this);
    if (dlg.DoModal() != IDOK) return;
    SetRowPicture(row, dlg.GetPathName());
}

void CGlyphmintDlg::SetRowPicture(int row, const std::wstring &path) {
    // A picture that cannot be read leaves the row as it was, and says why.
    const Outcome outcome = m_project.SetRowPicture(static_cast<size_t>(row), path);
    ShowDocument();
    ShowOutcome(outcome);
}
