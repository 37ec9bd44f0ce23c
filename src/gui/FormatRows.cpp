#include "gui/FormatRows.h"

#include "classlib/Dpi.h"
#include "classlib/String.h"

namespace {

CString SizeText(const IconFormat &format) { return CString::Formatted(L"%dx%d", format.width, format.height); }

CString BitsText(const IconFormat &format) { return CString::Formatted(L"%d", format.colorBits); }

// The name of a row's own picture file, without its folder; empty for none.
std::wstring PictureText(const FormatListRow &row) {
    const size_t slash = row.picturePath.find_last_of(L"\\/");
    return slash == std::wstring::npos ? row.picturePath : row.picturePath.substr(slash + 1);
}

} // namespace

void CFormatRows::Bind(const CDialog &dialog, int id, UINT dpi) {
    dialog.Bind(m_list, id);
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    m_list.InsertColumn(0, L"Icon Size", LVCFMT_LEFT, gm::ScaleForDpi(160, dpi));
    m_list.InsertColumn(1, L"Icon Bit Color", LVCFMT_LEFT, gm::ScaleForDpi(160, dpi));
    m_list.InsertColumn(2, L"Picture", LVCFMT_LEFT, gm::ScaleForDpi(120, dpi));
}

void CFormatRows::ScaleColumns(UINT from, UINT to) const {
    if (from == 0 || from == to) return;
    for (int column = 0; column < kColumns; ++column) {
        const int width = static_cast<int>(m_list.SendMessage(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column)));
        if (width <= 0) continue;
        m_list.SendMessage(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column),
                           MAKELPARAM(gm::ScaleBetweenDpis(width, from, to), 0));
    }
}

bool CFormatRows::Shows(int row, const FormatListRow &format) const {
    return m_list.GetItemText(row, 0) == SizeText(format.format).c_str() &&
           m_list.GetItemText(row, 1) == BitsText(format.format).c_str();
}

void CFormatRows::Show(const std::vector<FormatListRow> &rows) {
    const int shown = m_list.GetItemCount();
    const int wanted = static_cast<int>(rows.size());
    int same = 0;
    while (same < shown && same < wanted && Shows(same, rows[same])) ++same;
    int sameAtEnd = 0;
    while (sameAtEnd < shown - same && sameAtEnd < wanted - same &&
           Shows(shown - 1 - sameAtEnd, rows[wanted - 1 - sameAtEnd]))
        ++sameAtEnd;

    for (int row = shown - sameAtEnd - 1; row >= same; --row) m_list.DeleteItem(row);
    for (int row = same; row < wanted - sameAtEnd; ++row) {
        const IconFormat &format = rows[row].format;
        if (m_list.InsertItem(row, SizeText(format).c_str(), kRowChosen) < 0) return;
        m_list.SetItemText(row, 1, BitsText(format).c_str());
    }
    for (int row = 0; row < wanted; ++row) {
        const int image = rows[row].built ? kRowBuilt : kRowChosen;
        if (m_list.GetItemImage(row) != image) m_list.SetItemImage(row, image);
        // A row's own picture changes in place, keeping the row and its selection.
        const std::wstring picture = PictureText(rows[row]);
        if (m_list.GetItemText(row, 2) != picture) m_list.SetItemText(row, 2, picture.c_str());
    }
}

int CFormatRows::SelectedRow() const {
    return static_cast<int>(
        ::SendMessageW(m_list.GetSafeHwnd(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

int CFormatRows::RowAt(HWND parent, POINT point) const {
    MapWindowPoints(parent, m_list.GetSafeHwnd(), &point, 1);
    LVHITTESTINFO hit{};
    hit.pt = point;
    return static_cast<int>(::SendMessageW(m_list.GetSafeHwnd(), LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
}
