#include "gui/ModuleIconList.h"

void CModuleIconList::Show(const std::vector<ModuleGroupRow> &rows) {
    m_list.ResetContent();
    for (size_t index = 0; index < rows.size(); ++index) {
        const int row = m_list.AddString(rows[index].text.c_str());
        // A row that cannot lead back to its group is no row.
        if (row >= 0 && m_list.SetItemData(row, index) == LB_ERR) m_list.DeleteString(row);
    }
}

int CModuleIconList::ProjectRow(int row) const {
    if (row < 0 || row >= m_list.GetCount()) return -1;
    return static_cast<int>(m_list.GetItemData(row));
}
