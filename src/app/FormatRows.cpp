#include "app/FormatRows.h"

#include "classlib/String.h"

#include <algorithm>
#include <memory>

CFormatRows::~CFormatRows()
{
    if (::IsWindow(m_list.GetSafeHwnd())) Clear();
}

void CFormatRows::Attach(HWND listView, const CImageList &images)
{
    m_list.Attach(listView);
    m_list.SetImageList(images, LVSIL_SMALL);
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    m_list.InsertColumn(0, L"Icon Size", LVCFMT_LEFT, 160);
    m_list.InsertColumn(1, L"Icon Bit Color", LVCFMT_LEFT, 160);
}

IconFormat *CFormatRows::FormatAt(int row) const
{
    return reinterpret_cast<IconFormat *>(m_list.GetItemData(row));
}

void CFormatRows::DeleteRow(int row)
{
    std::unique_ptr<IconFormat> owned(FormatAt(row));
    m_list.DeleteItem(row);
}

bool CFormatRows::Add(const IconFormat &format, int position, FormatRowImage image)
{
    auto owned = std::make_unique<IconFormat>(format);
    const int row = m_list.InsertItem(position, CString::Formatted(L"%dx%d", format.width, format.height).c_str(),
                                      image);
    if (row < 0) return false;
    m_list.SetItemText(row, 1, CString::Formatted(L"%d", format.colorBits).c_str());
    // The row owns its format from here on: DeleteRow releases it.
    m_list.SetItemData(row, reinterpret_cast<LPARAM>(owned.release()));
    m_chosenFormats.push_back(format);
    return true;
}

void CFormatRows::Remove(const IconFormat &format)
{
    for (int row = 0; row < m_list.GetItemCount(); ++row) {
        const IconFormat *shown = FormatAt(row);
        if (shown && shown->SameFormat(format)) {
            DeleteRow(row);
            break;
        }
    }
    auto found = std::find_if(m_chosenFormats.begin(), m_chosenFormats.end(),
                              [&](const IconFormat &f) { return f.SameFormat(format); });
    if (found != m_chosenFormats.end()) m_chosenFormats.erase(found);
}

bool CFormatRows::IsChosen(const IconFormat &format) const
{
    return std::any_of(m_chosenFormats.begin(), m_chosenFormats.end(),
                       [&](const IconFormat &f) { return f.SameFormat(format); });
}

void CFormatRows::Clear()
{
    m_chosenFormats.clear();
    for (int row = m_list.GetItemCount() - 1; row >= 0; --row) DeleteRow(row);
}

std::vector<IconFormat> CFormatRows::RowFormats() const
{
    std::vector<IconFormat> formats;
    for (int row = 0; row < m_list.GetItemCount(); ++row)
        if (const IconFormat *format = FormatAt(row)) formats.push_back(*format);
    return formats;
}

void CFormatRows::SetTransparentColor(uint32_t color)
{
    for (int row = 0; row < m_list.GetItemCount(); ++row)
        if (IconFormat *format = FormatAt(row)) format->transparentColor = color;
}

void CFormatRows::SetRowImages(int count, FormatRowImage image)
{
    for (int row = 0; row < count && row < m_list.GetItemCount(); ++row) m_list.SetItemImage(row, image);
}
