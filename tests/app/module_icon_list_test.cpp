// The module icon rows on a real sorted list box: the text each row shows, in
// the list box's order, each leading back to its document row and so to its
// group's name in the form FindResource takes; showing again replaces them.
#include "gui/ModuleIconList.h"
#include "classlib/Dialog.h"
#include "document/ModuleRowText.h"
#include "res/resource.h"
#include "support/Harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kList = 1054;

class ListHost : public CDialog {
public:
    explicit ListHost(const DLGTEMPLATE *t) : CDialog(t) {}
    CModuleIconList rows;
    BOOL OnInitDialog() override {
        rows.Bind(*this, kList);
        return TRUE;
    }
};

// A document row as the module enumeration makes it.
ModuleGroupRow Row(const wchar_t *resourceName) { return ModuleGroupRow::Of(resourceName); }

class ModuleIconList : public ::testing::Test {
protected:
    void SetUp() override {
        tmpl.Add(kList, L"ListBox", L"", LBS_SORT | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER, 7, 7,
                 109, 50);
        ASSERT_TRUE(host.CreateIndirect(tmpl.Get()));
    }

    std::vector<std::wstring> Texts() const {
        std::vector<std::wstring> texts;
        for (int row = 0; row < host.rows.GetCount(); ++row) texts.push_back(host.rows.GetText(row));
        return texts;
    }

    int RowOf(const std::wstring &text) const {
        for (int row = 0; row < host.rows.GetCount(); ++row)
            if (host.rows.GetText(row) == text) return row;
        return -1;
    }

    // The resource name of the group a list row leads back to; null for none.
    const wchar_t *ResourceName(const std::vector<ModuleGroupRow> &rows, int listRow) const {
        const int row = host.rows.ProjectRow(listRow);
        return row >= 0 && static_cast<size_t>(row) < rows.size() ? rows[static_cast<size_t>(row)].ResourceName()
                                                                  : nullptr;
    }

    gmtest::DialogTemplate tmpl{L"Module icons", 130, 70};
    ListHost host{tmpl.Get()};
};

} // namespace

TEST_F(ModuleIconList, RowsAreInTextOrderAndGiveTheirNamesBack) {
    const std::vector<ModuleGroupRow> rows = {
        Row(MAKEINTRESOURCEW(10)), Row(MAKEINTRESOURCEW(2)), Row(L"MAINICON"), Row(MAKEINTRESOURCEW(IDR_MAINFRAME)),
        Row(L"zeta icon"),
    };
    host.rows.Show(rows);
    EXPECT_EQ(Texts(), (std::vector<std::wstring>{L"Icon [10]", L"Icon [128]", L"Icon [2]", L"Icon [MAINICON]",
                                                  L"Icon [zeta icon]"}));

    for (WORD id : {WORD{2}, WORD{10}, WORD{IDR_MAINFRAME}}) {
        const wchar_t *name = ResourceName(rows, RowOf(L"Icon [" + std::to_wstring(id) + L"]"));
        ASSERT_TRUE(IS_INTRESOURCE(name));
        EXPECT_EQ(reinterpret_cast<ULONG_PTR>(name), id);
    }
    for (const wchar_t *text : {L"MAINICON", L"zeta icon"}) {
        const wchar_t *name = ResourceName(rows, RowOf(std::wstring(L"Icon [") + text + L"]"));
        ASSERT_FALSE(IS_INTRESOURCE(name));
        EXPECT_STREQ(name, text);
    }
    // The name finds the group in a module: this program's own icon.
    EXPECT_NE(FindResourceW(GetModuleHandleW(nullptr), ResourceName(rows, RowOf(L"Icon [128]")), RT_GROUP_ICON),
              nullptr);
    EXPECT_EQ(host.rows.GetCount(), 5);
    EXPECT_EQ(host.rows.ProjectRow(-1), -1);
    EXPECT_EQ(host.rows.ProjectRow(host.rows.GetCount()), -1);
}

TEST_F(ModuleIconList, ALongNameIsCutInTheTextOnly) {
    const std::wstring name(300, L'n');
    const std::vector<ModuleGroupRow> rows = {Row(name.c_str())};
    host.rows.Show(rows);
    const int row = RowOf(host.rows.GetText(0));
    ASSERT_GE(row, 0);
    const std::wstring text = host.rows.GetText(row);
    EXPECT_EQ(text.size(), 255u);
    EXPECT_EQ(text.substr(0, 6), L"Icon [");
    EXPECT_EQ(ResourceName(rows, row), name);
    EXPECT_EQ(ModuleRowText(name.c_str()).size(), 255u);
}

TEST_F(ModuleIconList, ShowingAgainReplacesTheRows) {
    host.rows.Show({Row(MAKEINTRESOURCEW(5)), Row(L"NAMED")});
    host.rows.Show({});
    EXPECT_EQ(host.rows.GetCount(), 0);
    EXPECT_EQ(host.rows.ProjectRow(0), -1);

    const std::vector<ModuleGroupRow> again = {Row(L"AGAIN")};
    host.rows.Show(again);
    EXPECT_EQ(Texts(), std::vector<std::wstring>{L"Icon [AGAIN]"});
    EXPECT_STREQ(ResourceName(again, 0), L"AGAIN");
}
