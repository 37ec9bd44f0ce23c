// The "Color Bits" and "Icon Sizes" groups and the format list of the main dialog.
#include "app/GlyphmintDlg.h"

#include "res/resource.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>

namespace {

// Combo entry data: width in the low 16 bits, height in the high 16 bits.
DWORD_PTR PackSize(int width, int height)
{
    return (static_cast<DWORD>(height & 0xFFFF) << 16) | static_cast<DWORD>(width & 0xFFFF);
}

} // namespace

int CGlyphmintDlg::GetCheckedBitCount()
{
    for (size_t i = 0; i < std::size(kBitCountControls); ++i)
        if (m_btnBitCount[i].GetCheck() == BST_CHECKED) return kBitCountControls[i].bits;
    CheckBitCountRadio(kDefaultBitCount);
    return kDefaultBitCount;
}

void CGlyphmintDlg::CheckBitCountRadio(int bits)
{
    // A depth that is not an icon depth checks the default one.
    const bool known = std::any_of(std::begin(kBitCountControls), std::end(kBitCountControls),
                                   [&](const BitCountControl &radio) { return radio.bits == bits; });
    for (size_t i = 0; i < std::size(kBitCountControls); ++i) {
        const bool checked = kBitCountControls[i].bits == (known ? bits : kDefaultBitCount);
        m_btnBitCount[i].SetCheck(checked ? BST_CHECKED : BST_UNCHECKED);
    }
}

void CGlyphmintDlg::ShowSizesForBitCount(int bits)
{
    m_editCustomWidth.SetWindowText(L"");
    m_editCustomHeight.SetWindowText(L"");
    for (CButton &box : m_btnSize) box.SetCheck(BST_UNCHECKED);
    m_btnCustomSize.SetCheck(BST_UNCHECKED);
    m_cmbCustomSizes.ResetContent();
    for (const IconFormat &format : m_lstFormats.Chosen()) {
        if (format.colorBits != bits) continue;
        const auto box = std::find_if(std::begin(kSizeControls), std::end(kSizeControls),
                                      [&](const SizeControl &size) { return size.side == format.width; });
        if (format.width == format.height && box != std::end(kSizeControls)) {
            m_btnSize[box - std::begin(kSizeControls)].SetCheck(BST_CHECKED);
        } else {
            m_btnCustomSize.SetCheck(BST_CHECKED);
            int entry = m_cmbCustomSizes.AddString(CString::Formatted(L"%dx%d", format.width, format.height).c_str());
            m_cmbCustomSizes.SetItemData(entry, PackSize(format.width, format.height));
        }
    }
    m_cmbCustomSizes.SetCurSel(0);
}

void CGlyphmintDlg::OnSizeCheck(size_t box)
{
    IconFormat format;
    format.width = format.height = kSizeControls[box].side;
    format.colorBits = GetCheckedBitCount();
    if (m_btnSize[box].GetCheck() == BST_CHECKED)
        m_lstFormats.Add(format);
    else
        m_lstFormats.Remove(format);
}

void CGlyphmintDlg::OnCustomSizeCheck()
{
    BOOL enable = m_btnCustomSize.GetCheck() == BST_CHECKED;
    m_editCustomWidth.EnableWindow(enable);
    m_editCustomHeight.EnableWindow(enable);
    m_btnAddSize.EnableWindow(enable);
    m_btnDeleteSize.EnableWindow(enable);
    m_cmbCustomSizes.EnableWindow(enable);
}

void CGlyphmintDlg::OnAddSize()
{
    std::wstring widthText = m_editCustomWidth.GetWindowText();
    std::wstring heightText = m_editCustomHeight.GetWindowText();
    IconFormat format;
    format.width = _wtoi(widthText.c_str());
    format.height = _wtoi(heightText.c_str());
    if (format.width <= 0) {
        SetFocus(m_editCustomWidth.GetSafeHwnd());
        return;
    }
    if (format.height <= 0) {
        SetFocus(m_editCustomHeight.GetSafeHwnd());
        return;
    }
    format.colorBits = GetCheckedBitCount();
    if (m_lstFormats.IsChosen(format)) return;

    int entry = m_cmbCustomSizes.AddString(CString::Formatted(L"%sx%s", widthText.c_str(), heightText.c_str()).c_str());
    if (entry >= 0) {
        m_cmbCustomSizes.SetCurSel(entry);
        m_cmbCustomSizes.SetItemData(entry, PackSize(format.width, format.height));
    }
    m_lstFormats.Add(format);
}

void CGlyphmintDlg::OnDeleteSize()
{
    int entry = m_cmbCustomSizes.GetCurSel();
    if (entry < 0) return;
    DWORD_PTR data = m_cmbCustomSizes.GetItemData(entry);
    IconFormat format;
    format.width = static_cast<int>(data & 0xFFFF);
    format.height = static_cast<int>((data >> 16) & 0xFFFF);
    format.colorBits = GetCheckedBitCount();
    if (m_lstFormats.IsChosen(format)) m_lstFormats.Remove(format);
    m_cmbCustomSizes.DeleteString(entry);
    m_cmbCustomSizes.SetCurSel(0);
}
