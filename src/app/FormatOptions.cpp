// The "Color Bits" and "Icon Sizes" groups and the format list of the main dialog.
#include "app/GlyphmintDlg.h"

#include "res/resource.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>

namespace {

const int kBits[6] = {1, 4, 8, 16, 24, 32};
const int kSides[6] = {16, 20, 24, 32, 64, 128};

// Combo entry data: width in the low 16 bits, height in the high 16 bits.
DWORD_PTR PackSize(int width, int height)
{
    return (static_cast<DWORD>(height & 0xFFFF) << 16) | static_cast<DWORD>(width & 0xFFFF);
}

} // namespace

int CGlyphmintDlg::GetCheckedBitCount()
{
    for (int i = 0; i < 6; ++i)
        if (m_btnBitCount[i].GetCheck() == BST_CHECKED) return kBits[i];
    m_btnBitCount[4].SetCheck(BST_CHECKED);
    return 24;
}

void CGlyphmintDlg::CheckBitCountRadio(int bits)
{
    for (CButton &radio : m_btnBitCount) radio.SetCheck(BST_UNCHECKED);
    int index = 4;
    for (int i = 0; i < 6; ++i)
        if (kBits[i] == bits) index = i;
    m_btnBitCount[index].SetCheck(BST_CHECKED);
}

void CGlyphmintDlg::ShowSizesForBitCount(int bits)
{
    m_editCustomWidth.SetWindowText(L"");
    m_editCustomHeight.SetWindowText(L"");
    for (CButton &box : m_btnSize) box.SetCheck(BST_UNCHECKED);
    m_cmbCustomSizes.ResetContent();
    for (const IconFormat &format : m_chosenFormats) {
        if (format.colorBits != bits) continue;
        const int *side = std::find(std::begin(kSides), std::end(kSides), format.width);
        if (format.width == format.height && side != std::end(kSides)) {
            m_btnSize[side - kSides].SetCheck(BST_CHECKED);
        } else {
            m_btnSize[6].SetCheck(BST_CHECKED);
            int entry = m_cmbCustomSizes.AddString(CString::Formatted(L"%dx%d", format.width, format.height).c_str());
            m_cmbCustomSizes.SetItemData(entry, PackSize(format.width, format.height));
        }
    }
    m_cmbCustomSizes.SetCurSel(0);
}

void CGlyphmintDlg::UpdateFormatRows(const IconFormat &format, bool remove)
{
    CString sizeText = CString::Formatted(L"%dx%d", format.width, format.height);
    CString bitText = CString::Formatted(L"%d", format.colorBits);
    if (remove) {
        for (int row = 0; row < m_lstFormats.GetItemCount(); ++row) {
            if (m_lstFormats.GetItemText(row, 0) == sizeText && m_lstFormats.GetItemText(row, 1) == bitText) {
                DeleteFormatRow(row);
                return;
            }
        }
        return;
    }
    auto owned = std::make_unique<IconFormat>(format);
    int row = m_lstFormats.InsertItem(0, sizeText.c_str(), 0);
    if (row < 0) return;
    m_lstFormats.SetItemText(row, 1, bitText.c_str());
    // The row owns its format from here on: DeleteFormatRow releases it.
    m_lstFormats.SetItemData(row, reinterpret_cast<LPARAM>(owned.release()));
}

void CGlyphmintDlg::ToggleFormat(const IconFormat &format, bool remove)
{
    UpdateFormatRows(format, remove);
    auto found = std::find_if(m_chosenFormats.begin(), m_chosenFormats.end(),
                              [&](const IconFormat &f) { return f.SameFormat(format); });
    if (remove) {
        if (found != m_chosenFormats.end()) m_chosenFormats.erase(found);
    } else {
        m_chosenFormats.push_back(format);
    }
}

void CGlyphmintDlg::OnSizeCheck(UINT id)
{
    int index = static_cast<int>(id - IDC_SIZE_16);
    IconFormat format;
    format.width = format.height = kSides[index];
    format.colorBits = GetCheckedBitCount();
    ToggleFormat(format, m_btnSize[index].GetCheck() != BST_CHECKED);
}

void CGlyphmintDlg::OnCustomSizeCheck()
{
    BOOL enable = m_btnSize[6].GetCheck() == BST_CHECKED;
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
    for (const IconFormat &f : m_chosenFormats)
        if (f.SameFormat(format)) return;

    int entry = m_cmbCustomSizes.AddString(CString::Formatted(L"%sx%s", widthText.c_str(), heightText.c_str()).c_str());
    if (entry >= 0) {
        m_cmbCustomSizes.SetCurSel(entry);
        m_cmbCustomSizes.SetItemData(entry, PackSize(format.width, format.height));
    }
    m_chosenFormats.push_back(format);
    UpdateFormatRows(format, false);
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
    auto found = std::find_if(m_chosenFormats.begin(), m_chosenFormats.end(),
                              [&](const IconFormat &f) { return f.SameFormat(format); });
    if (found != m_chosenFormats.end()) {
        m_chosenFormats.erase(found);
        UpdateFormatRows(format, true);
    }
    m_cmbCustomSizes.DeleteString(entry);
    m_cmbCustomSizes.SetCurSel(0);
}
