// The module icon rows on a real sorted list box: the text each row shows, its
// group name given back in the form FindResource takes, and the reset.
#include "app/ModuleIconList.h"
#include "classlib/Dialog.h"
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
        rows.Attach(GetDlgItem(kList));
        return TRUE;
    }
};

class ModuleIconList : public ::testing::Test {
protected:
    void SetUp() override
    {
        tmpl.Add(kList, L"ListBox", L"", LBS_SORT | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER, 7, 7,
                 109, 50);
        ASSERT_TRUE(host.CreateIndirect(tmpl.Get()));
    }

    std::vector<std::wstring> Texts() const
    {
        std::vector<std::wstring> texts;
        for (int row = 0; row < host.rows.GetCount(); ++row) texts.push_back(host.rows.GetText(row));
        return texts;
    }

    int RowOf(const std::wstring &text) const
    {
        for (int row = 0; row < host.rows.GetCount(); ++row)
            if (host.rows.GetText(row) == text) return row;
        return -1;
    }

    gmtest::DialogTemplate tmpl{L"Module icons", 130, 70};
    ListHost host{tmpl.Get()};
};

} // namespace

TEST_F(ModuleIconList, RowsAreInTextOrderAndGiveTheirNamesBack)
{
    EXPECT_GE(host.rows.AddRow(WORD{10}), 0);
    EXPECT_GE(host.rows.AddRow(WORD{2}), 0);
    EXPECT_GE(host.rows.AddRow(std::wstring(L"MAINICON")), 0);
    // As the resource enumeration hands names over.
    EXPECT_GE(host.rows.AddRow(MAKEINTRESOURCEW(IDR_MAINFRAME)), 0);
    EXPECT_GE(host.rows.AddRow(static_cast<const wchar_t *>(L"zeta icon")), 0);
    EXPECT_EQ(Texts(), (std::vector<std::wstring>{L"Icon [10]", L"Icon [128]", L"Icon [2]", L"Icon [MAINICON]",
                                                  L"Icon [zeta icon]"}));

    for (WORD id : {WORD{2}, WORD{10}, WORD{IDR_MAINFRAME}}) {
        const wchar_t *name = host.rows.ResourceName(RowOf(L"Icon [" + std::to_wstring(id) + L"]"));
        ASSERT_TRUE(IS_INTRESOURCE(name));
        EXPECT_EQ(reinterpret_cast<ULONG_PTR>(name), id);
    }
    for (const wchar_t *text : {L"MAINICON", L"zeta icon"}) {
        const wchar_t *name = host.rows.ResourceName(RowOf(std::wstring(L"Icon [") + text + L"]"));
        ASSERT_FALSE(IS_INTRESOURCE(name));
        EXPECT_STREQ(name, text);
    }
    // The name finds the group in a module: this program's own icon.
    EXPECT_NE(FindResourceW(GetModuleHandleW(nullptr), host.rows.ResourceName(RowOf(L"Icon [128]")), RT_GROUP_ICON),
              nullptr);
    EXPECT_EQ(host.rows.AddRow(static_cast<const wchar_t *>(nullptr)), -1);
    EXPECT_EQ(host.rows.GetCount(), 5);
    EXPECT_EQ(host.rows.ResourceName(-1), nullptr);
    EXPECT_EQ(host.rows.ResourceName(host.rows.GetCount()), nullptr);
}

TEST_F(ModuleIconList, ALongNameIsCutInTheTextOnly)
{
    const std::wstring name(300, L'n');
    const int row = host.rows.AddRow(name);
    ASSERT_GE(row, 0);
    const std::wstring text = host.rows.GetText(row);
    EXPECT_EQ(text.size(), 255u);
    EXPECT_EQ(text.substr(0, 6), L"Icon [");
    EXPECT_EQ(host.rows.ResourceName(row), name);
    EXPECT_EQ(ModuleRowText(name.c_str()).size(), 255u);
}

TEST_F(ModuleIconList, ResetEmptiesTheListAndItCanBeFilledAgain)
{
    host.rows.AddRow(WORD{5});
    host.rows.AddRow(std::wstring(L"NAMED"));
    host.rows.Reset();
    EXPECT_EQ(host.rows.GetCount(), 0);
    EXPECT_EQ(host.rows.ResourceName(0), nullptr);

    host.rows.AddRow(std::wstring(L"AGAIN"));
    EXPECT_EQ(Texts(), std::vector<std::wstring>{L"Icon [AGAIN]"});
    EXPECT_STREQ(host.rows.ResourceName(0), L"AGAIN");
    EXPECT_TRUE(ModuleRowHoldsName(0x10000));
    EXPECT_FALSE(ModuleRowHoldsName(0xFFFF));
}
