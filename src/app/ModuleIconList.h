// The module icon list (list box 1054): one row per icon group of a module,
// in the list box's sorted order.
//
// A row's item data is the group's integer name when it is at most 0xFFFF,
// otherwise a heap copy of its string name that the row owns. This class is
// the only place that makes, reads and releases that item data.
#pragma once

#include "app/ModuleRowText.h"
#include "classlib/Controls.h"

#include <windows.h>

#include <string>

// Whether a row's item data is a heap string name rather than an integer name.
constexpr bool ModuleRowHoldsName(DWORD_PTR itemData) { return itemData > 0xFFFF; }

class CModuleIconList {
public:
    CModuleIconList() = default;
    // Releases what the rows still own while the list box lives.
    ~CModuleIconList();
    CModuleIconList(const CModuleIconList &) = delete;
    CModuleIconList &operator=(const CModuleIconList &) = delete;

    void Attach(HWND listBox) { m_list.Attach(listBox); }
    HWND GetSafeHwnd() const { return m_list.GetSafeHwnd(); }

    // Adds a group's row; its index, or -1 when it could not be added.
    int AddRow(WORD id);
    int AddRow(const std::wstring &name);
    // A name as EnumResourceNames hands it: an integer resource or a string.
    int AddRow(const wchar_t *resourceName);

    // The row's group name as FindResource takes it: MAKEINTRESOURCE(id) or
    // the string, valid until the row goes; null for a row that is not there.
    const wchar_t *ResourceName(int row) const;

    int GetCount() const { return m_list.GetCount(); }
    int GetCurSel() const { return m_list.GetCurSel(); }
    std::wstring GetText(int row) const { return m_list.GetText(row); }

    // Deletes every row, releasing the names.
    void Reset();

private:
    int AddRowWithData(const std::wstring &text, DWORD_PTR data);

    CListBox m_list;
};
