/*
 * Creates a dialog from a template built in memory, binds a wrapper to each of its controls, and
 * checks that what goes in through the wrappers comes back through them or through raw window
 * messages. The wrappers are usable only after CreateIndirect, which runs the binding in
 * OnInitDialog. The list view test also follows an image list by its handle count, past the end of
 * the dialog. The last test checks the exit codes of application start-up.
 */
#include "classlib/Controls.h"
#include "classlib/Dialog.h"
#include "classlib/WinApp.h"
#include "support/Harness.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using gmtest::DialogTemplate;

namespace {

// Template and Bind calls share these ids, which run from 200 to 205; a control added to one needs
// its counterpart in the other.
enum : int { kCheck = 200, kList, kCombo, kListView, kProgress, kIcon };

// The sort styles decide the indexes the tests expect. LVS_REPORT is needed for columns and
// SS_ICON for the static to take an icon. The combo box height of 80 includes its drop-down list.
DialogTemplate ControlsTemplate() {
    DialogTemplate t(L"Controls test", 260, 160);
    t.Add(kCheck, L"Button", L"Check", BS_AUTOCHECKBOX, 5, 5, 60, 10)
        .Add(kList, L"ListBox", L"", LBS_NOTIFY | LBS_SORT | WS_BORDER, 5, 20, 60, 50)
        .Add(kCombo, L"ComboBox", L"", CBS_DROPDOWNLIST | CBS_SORT, 70, 5, 60, 80)
        .Add(kListView, WC_LISTVIEWW, L"", LVS_REPORT | LVS_SINGLESEL | WS_BORDER, 5, 75, 200, 60)
        .Add(kProgress, PROGRESS_CLASSW, L"", WS_BORDER, 140, 5, 100, 8)
        .Add(kIcon, L"Static", L"", SS_ICON, 140, 20, 20, 20);
    return t;
}

class Host : public CDialog {
public:
    explicit Host(const DLGTEMPLATE *t) : CDialog(t) {}
    CButton m_check;
    CListBox m_list;
    CComboBox m_combo;
    CListCtrl m_listView;
    CProgressCtrl m_progress;
    CStatic m_icon;
    // Called while CreateIndirect is still running, when the child controls already exist, so the
    // members are bound by the time it returns. TRUE leaves the first focus to the dialog manager.
    BOOL OnInitDialog() override {
        Bind(m_check, kCheck);
        Bind(m_list, kList);
        Bind(m_combo, kCombo);
        Bind(m_listView, kListView);
        Bind(m_progress, kProgress);
        Bind(m_icon, kIcon);
        return TRUE;
    }
};

} // namespace

TEST(ControlsTest, WrappersBoundByIdReadBackWhatTheySet) {
    const DialogTemplate t = ControlsTemplate();
    Host host(t.Get());
    ASSERT_TRUE(host.CreateIndirect(t.Get()));

    host.m_check.SetCheck(BST_CHECKED);
    EXPECT_EQ(host.m_check.GetCheck(), BST_CHECKED);

    // Sorted lists: the index returned is where the entry went.
    EXPECT_EQ(host.m_list.AddString(L"b"), 0);
    // "a" sorts before "b" and moves it to index 1, which is where the item data goes next.
    EXPECT_EQ(host.m_list.AddString(L"a"), 0);
    host.m_list.SetItemData(1, 0x12345);
    EXPECT_EQ(host.m_list.GetText(1), L"b");
    EXPECT_EQ(host.m_list.GetItemData(1), 0x12345u);
    // An index past the end reads as empty text.
    EXPECT_EQ(host.m_list.GetText(5), L"");
    host.m_list.DeleteString(0);
    EXPECT_EQ(host.m_list.GetCount(), 1);

    EXPECT_EQ(host.m_combo.AddString(L"64"), 0);
    // Sorted as text, "20" comes before "64", so index 1 is "64" although it was added first.
    EXPECT_EQ(host.m_combo.AddString(L"20"), 0);
    host.m_combo.SetCurSel(1);
    // CB_GETLBTEXT takes no buffer length, so the array must have room for the longest entry and
    // its terminator.
    wchar_t chosen[8] = {};
    host.m_combo.SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(host.m_combo.GetCurSel()),
                             reinterpret_cast<LPARAM>(chosen));
    EXPECT_STREQ(chosen, L"64");
    host.m_combo.ResetContent();
    EXPECT_EQ(host.m_combo.GetCount(), 0);

    host.m_progress.SetRange(0, 100);
    host.m_progress.SetPos(40);
    EXPECT_EQ(host.m_progress.SendMessage(PBM_GETPOS), 40);

    // A shared system icon: the static shows it, nobody destroys it.
    HICON shared = ::LoadIconW(nullptr, IDI_APPLICATION);
    host.m_icon.SetIcon(shared);
    EXPECT_EQ(reinterpret_cast<HICON>(host.m_icon.SendMessage(STM_GETICON)), shared);
}

TEST(ControlsTest, ListViewRowsAndTheImageListItShares) {
    const DialogTemplate t = ControlsTemplate();
    const long imageListsBefore = gm::LiveHandles(gm::HandleKind::ImageList);
    // Declared outside the block so that it outlives the dialog and its list view.
    CImageList images;
    {
        Host host(t.Get());
        ASSERT_TRUE(host.CreateIndirect(t.Get()));
        CListCtrl &lv = host.m_listView;

        ASSERT_TRUE(images.Create(16, 16, ILC_COLOR24 | ILC_MASK, 0, 1));
        EXPECT_EQ(gm::LiveHandles(gm::HandleKind::ImageList), imageListsBefore + 1);
        EXPECT_EQ(images.Add(::LoadIconW(nullptr, IDI_APPLICATION)), 0);
        EXPECT_EQ(images.Add(::LoadIconW(nullptr, IDI_ERROR)), 1);
        // A list view without LVS_SHAREIMAGELISTS destroys its image lists along with itself, and
        // the template does not set that style. The checks after the block require the list to
        // survive, so the wrapper must leave it with images.
        lv.SetImageList(images, LVSIL_SMALL);
        EXPECT_EQ(reinterpret_cast<HIMAGELIST>(lv.SendMessage(LVM_GETIMAGELIST, LVSIL_SMALL)), images.GetSafeHandle());
        lv.SetExtendedStyle(lv.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
        EXPECT_TRUE(lv.GetExtendedStyle() & LVS_EX_FULLROWSELECT);

        EXPECT_EQ(lv.InsertColumn(0, L"Icon Size", LVCFMT_LEFT, 160), 0);
        EXPECT_EQ(lv.InsertColumn(1, L"Icon Bit Color", LVCFMT_LEFT, 160), 1);
        EXPECT_EQ(lv.InsertItem(0, L"32 x 32", 0), 0);
        // Also inserted at row 0, which pushes "32 x 32" down to row 1. The last argument is the
        // image index, so row 1 starts with image 0 until SetItemImage changes it to 1.
        EXPECT_EQ(lv.InsertItem(0, L"16 x 16", 1), 0);
        EXPECT_TRUE(lv.SetItemText(0, 1, L"24 Bit Color"));
        EXPECT_TRUE(lv.SetItemImage(1, 1));

        EXPECT_EQ(lv.GetItemCount(), 2);
        EXPECT_EQ(lv.GetItemText(0, 0), L"16 x 16");
        EXPECT_EQ(lv.GetItemText(0, 1), L"24 Bit Color");
        EXPECT_EQ(lv.GetItemText(1, 0), L"32 x 32");
        EXPECT_EQ(lv.GetItemText(1, 1), L"");
        EXPECT_EQ(lv.GetItemImage(1), 1);

        // Long enough to show whether GetItemText cuts the text at a small fixed buffer.
        const std::wstring longText(300, L'w');
        lv.SetItemText(1, 1, longText.c_str());
        EXPECT_EQ(lv.GetItemText(1, 1), longText);

        EXPECT_TRUE(lv.DeleteItem(0));
        EXPECT_EQ(lv.GetItemText(0, 0), L"32 x 32");
        EXPECT_TRUE(lv.DeleteAllItems());
        EXPECT_EQ(lv.GetItemCount(), 0);
    }
    // The list view is gone; the image list it was given is still ours.
    const HIMAGELIST handle = images.GetSafeHandle();
    EXPECT_EQ(ImageList_GetImageCount(handle), 2);
    // Assigning an empty object releases the old list. The plain handle copied above owns nothing
    // and serves only to ask the system whether the list still exists.
    images = CImageList();
    EXPECT_EQ(gm::LiveHandles(gm::HandleKind::ImageList), imageListsBefore);
    // The list itself is gone: the system no longer knows the handle.
    EXPECT_EQ(ImageList_GetImageCount(handle), 0);
    IMAGEINFO info{};
    EXPECT_FALSE(ImageList_GetImageInfo(handle, 0, &info));
}

namespace {

// Runs a function given by the test as InitInstance, so each case can return or throw what it
// needs without a class of its own.
class TestApp : public CWinApp {
public:
    explicit TestApp(std::function<BOOL()> init) : m_init(std::move(init)) {}
    BOOL InitInstance() override { return m_init(); }

private:
    std::function<BOOL()> m_init;
};

} // namespace

TEST(WinAppTest, RunAppEndsWithInitInstance) {
    TestApp modalOnly([] { return FALSE; });
    // Constructing the application object is enough to make it the current one.
    EXPECT_EQ(CWinApp::Current(), &modalOnly);
    modalOnly.SetRegistryKey(L"Local AppWizard-Generated Applications");
    EXPECT_EQ(modalOnly.GetRegistryKey(), L"Local AppWizard-Generated Applications");
    EXPECT_EQ(RunApp(modalOnly), 0);

    // No message loop follows InitInstance, even when it returns TRUE.
    TestApp returnsTrue([] { return TRUE; });
    EXPECT_EQ(RunApp(returnsTrue), 0);

    // The return type must be written out: a body that only throws would be deduced as void, which
    // does not convert to a function returning BOOL. RunApp has to catch the exception and turn it
    // into exit code 1.
    TestApp throwing([]() -> BOOL { throw std::runtime_error("start-up failure"); });
    EXPECT_EQ(RunApp(throwing), 1);
}
