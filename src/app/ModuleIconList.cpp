#include "app/ModuleIconList.h"

#include <memory>

CModuleIconList::~CModuleIconList()
{
    if (::IsWindow(m_list.GetSafeHwnd())) Reset();
}

int CModuleIconList::AddRowWithData(const std::wstring &text, DWORD_PTR data)
{
    const int row = m_list.AddString(text.c_str());
    if (row < 0) return -1;
    if (m_list.SetItemData(row, data) == LB_ERR) {
        m_list.DeleteString(row);
        return -1;
    }
    return row;
}

int CModuleIconList::AddRow(WORD id)
{
    return AddRowWithData(ModuleRowText(MAKEINTRESOURCEW(id)), id);
}

int CModuleIconList::AddRow(const std::wstring &name)
{
    auto owned = std::make_unique<std::wstring>(name);
    const int row = AddRowWithData(ModuleRowText(name.c_str()), reinterpret_cast<DWORD_PTR>(owned.get()));
    // The row owns the copy from here on: Reset releases it.
    if (row >= 0) owned.release();
    return row;
}

int CModuleIconList::AddRow(const wchar_t *resourceName)
{
    // A null name is no group: integer names start at 1.
    if (!resourceName) return -1;
    if (IS_INTRESOURCE(resourceName)) return AddRow(static_cast<WORD>(reinterpret_cast<ULONG_PTR>(resourceName)));
    return AddRow(std::wstring(resourceName));
}

const wchar_t *CModuleIconList::ResourceName(int row) const
{
    if (row < 0 || row >= m_list.GetCount()) return nullptr;
    const DWORD_PTR data = m_list.GetItemData(row);
    if (ModuleRowHoldsName(data)) return reinterpret_cast<const std::wstring *>(data)->c_str();
    return MAKEINTRESOURCEW(data);
}

void CModuleIconList::Reset()
{
    for (int row = m_list.GetCount() - 1; row >= 0; --row) {
        const DWORD_PTR data = m_list.GetItemData(row);
        if (ModuleRowHoldsName(data)) delete reinterpret_cast<std::wstring *>(data);
        m_list.DeleteString(row);
    }
}
