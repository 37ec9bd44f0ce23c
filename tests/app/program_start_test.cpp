// Glyphmint.exe started as a user starts it: its own process, its own entry
// point, application object, common-control registration and GDI+ start-up.
// Everything is looked at from outside, through the window tree, messages the
// system carries between processes, and the pixels on the screen.
#include "app/ProgramFixture.h"
#include "res/resource.h"
#include "res/version.h"
#include "support/Harness.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using gmtest::Ask;

// A window's text through WM_GETTEXT, which the system carries across processes.
std::wstring TextOf(HWND wnd) {
    wchar_t buf[1024] = {};
    Ask(wnd, WM_GETTEXT, std::size(buf), reinterpret_cast<LPARAM>(buf));
    return buf;
}

class ProgramStart : public ProgramTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Start()); }

    // A visible dialog of the program, other than the main window, owned by it.
    HWND OwnedDialog(const wchar_t *caption, DWORD timeoutMs = 30000) const {
        HWND found = nullptr;
        gmtest::WaitFor(
            [&] {
                found = ProgramWindowWhere([&](HWND w) {
                    return IsWindowVisible(w) && IsOwnedDialog(w) && (!caption || gmtest::WindowText(w) == caption);
                });
                return found || !program->Running();
            },
            timeoutMs);
        return found;
    }

    // A visible top-level window of the program with this class.
    HWND ProgramWindow(const wchar_t *className) const {
        return ProgramWindowWhere([&](HWND w) { return IsWindowVisible(w) && gmtest::ClassNameOf(w) == className; });
    }
};

TEST_F(ProgramStart, ShowsTheDefaultsOpensAPictureAndTheAboutBoxAndEndsWithExit) {
    // The start-up defaults.
    EXPECT_TRUE(Checked(IDC_BITS_24));
    for (int id : {IDC_BITS_1, IDC_BITS_4, IDC_BITS_8, IDC_BITS_16, IDC_BITS_32}) EXPECT_FALSE(Checked(id)) << id;
    EXPECT_TRUE(Checked(IDC_TRANSPARENT));
    for (int id = IDC_SIZE_16; id <= IDC_SIZE_CUSTOM; ++id) {
        EXPECT_FALSE(Enabled(id)) << id;
        EXPECT_FALSE(Checked(id)) << id;
    }
    for (int id : {IDC_CUSTOM_WIDTH, IDC_CUSTOM_HEIGHT, IDC_ADD_SIZE, IDC_DELETE_SIZE, IDC_CUSTOM_SIZES})
        EXPECT_FALSE(Enabled(id)) << id;
    for (int id : {IDC_FROM_FILE, IDC_FROM_SCREEN, IDC_FROM_CLIPBOARD, IDC_FROM_WEB, IDC_FROM_MODULE, IDC_MODULE_ICONS,
                   IDC_ABOUT, IDC_SAVE_ICON, IDCANCEL})
        EXPECT_TRUE(Enabled(id)) << id;
    // The list view exists (common controls registered) and holds no format.
    ASSERT_EQ(gmtest::ClassNameOf(Item(IDC_FORMAT_LIST)), WC_LISTVIEWW);
    EXPECT_EQ(Ask(Item(IDC_FORMAT_LIST), LVM_GETITEMCOUNT), 0);
    // The program's folder joined with the file name by one backslash.
    const std::wstring exe = gmtest::ProgramBeside(L"Glyphmint.exe");
    EXPECT_EQ(TextOf(Item(IDC_SAVE_PATH)), exe.substr(0, exe.rfind(L'\\')) + L"\\Glyphmint.ico");
    const LRESULT appIcon = Ask(Item(IDC_ICON_PREVIEW), STM_GETICON);
    EXPECT_NE(appIcon, 0) << "the application icon in the preview";
    EXPECT_NE(Ask(main, WM_GETICON, ICON_BIG), 0) << "the window's icon";

    // A picture through From Picture File and the real open dialog: GDI+ decodes it
    // in the program, and the screen shows it stretched into the preview area.
    const std::wstring picture = work.File(L"halves.png");
    ASSERT_TRUE(WriteHalvesPicture(picture));
    ASSERT_TRUE(PostMessageW(main, WM_COMMAND, MAKEWPARAM(IDC_FROM_FILE, BN_CLICKED),
                             reinterpret_cast<LPARAM>(Item(IDC_FROM_FILE))));
    HWND open = OwnedDialog(nullptr);
    ASSERT_TRUE(open) << "no open dialog";
    HWND name = nullptr;
    ASSERT_TRUE(gmtest::WaitFor([&] { return (name = gmtest::FileNameEdit(open)) != nullptr; })) << "no file name box";
    Ask(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(picture.c_str()));
    ASSERT_EQ(TextOf(name), picture);
    Ask(GetDlgItem(open, IDOK), BM_CLICK);
    ASSERT_TRUE(gmtest::WaitFor([&] { return !IsWindow(open); }, 30000)) << "the open dialog stays";
    EXPECT_TRUE(gmtest::WaitFor([&] { return Enabled(IDC_SIZE_16); }, 10000)) << "the size boxes stay disabled";
    EXPECT_TRUE(gmtest::WaitFor([&] { return Ask(Item(IDC_ICON_PREVIEW), STM_GETICON) != appIcon; }, 10000))
        << "the icon preview still shows the application icon";
    gmtest::PixelGrid preview;
    const bool shown = gmtest::WaitFor(
        [&] {
            preview = PreviewOnScreen();
            return ShowsHalves(preview);
        },
        10000);
    EXPECT_TRUE(shown) << "the preview does not show the picture: left " << std::hex
                       << preview.GetPixel(preview.Width() / 4, preview.Height() / 2) << ", right "
                       << preview.GetPixel(3 * preview.Width() / 4, preview.Height() / 2);

    // The About box through the system menu itself, as the keyboard opens it
    // (Alt+Space): the menu shows, Up goes round to its last item, Enter chooses it.
    ASSERT_TRUE(PostMessageW(main, WM_SYSCOMMAND, SC_KEYMENU, VK_SPACE));
    ASSERT_TRUE(gmtest::WaitFor([&] { return ProgramWindow(L"#32768") != nullptr; }, 30000)) << "no system menu";
    PostMessageW(main, WM_KEYDOWN, VK_UP, 0);
    PostMessageW(main, WM_KEYDOWN, VK_RETURN, 0);
    HWND about = OwnedDialog(L"About Glyphmint");
    ASSERT_TRUE(about) << "no About box";
    EXPECT_FALSE(IsWindowEnabled(main)) << "the About box is modal";
    HWND version = nullptr;
    for (HWND c = GetWindow(about, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (TextOf(c) == L"Glyphmint Version " GLYPHMINT_VERSION_TEXT) version = c;
    EXPECT_TRUE(version) << "no version line";
    Ask(GetDlgItem(about, IDOK), BM_CLICK);
    ASSERT_TRUE(gmtest::WaitFor([&] { return !IsWindow(about); }, 10000)) << "OK leaves the About box open";
    EXPECT_TRUE(gmtest::WaitFor([&] { return IsWindowEnabled(main) != FALSE; }, 5000));

    // Exit ends the program, with exit code 0, and no message on the way.
    ASSERT_NO_FATAL_FAILURE(ExitProgram());
    EXPECT_FALSE(IsWindow(main));
}

TEST_F(ProgramStart, EscapeEndsTheProgramToo) {
    // Escape as the keyboard gives it to the dialog: IDCANCEL through the dialog manager.
    PostMessageW(main, WM_KEYDOWN, VK_ESCAPE, 0);
    PostMessageW(main, WM_KEYUP, VK_ESCAPE, 0);
    ExpectEnds("Escape");
}

} // namespace
