// The module icon list (list box 1054), drawn from the document's module rows
// (IconProject::ModuleRows): one row per icon group, in the list box's sorted
// order. A row's item data is the index of its document row, so a chosen row
// leads back to its group whatever order the list box keeps.
#pragma once

#include "classlib/Controls.h"
#include "classlib/Dialog.h"
#include "document/IconProject.h"

#include <windows.h>

#include <string>
#include <vector>

class CModuleIconList {
public:
    CModuleIconList() = default;
    CModuleIconList(const CModuleIconList &) = delete;
    CModuleIconList &operator=(const CModuleIconList &) = delete;

    void Bind(const CDialog &dialog, int id) { dialog.Bind(m_list, id); }
    HWND GetSafeHwnd() const { return m_list.GetSafeHwnd(); }

    // Empties the list and shows rows.
    void Show(const std::vector<ModuleGroupRow> &rows);

    // The document row of a list row; -1 for a row that is not there.
    int ProjectRow(int row) const;

    int GetCount() const { return m_list.GetCount(); }
    int GetCurSel() const { return m_list.GetCurSel(); }
    std::wstring GetText(int row) const { return m_list.GetText(row); }

private:
    CListBox m_list;
};
