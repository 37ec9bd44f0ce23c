// The short soak: about a hundred and twenty source changes of every kind in
// one window, with what the process holds counted after a warm-up and twice
// more against it. Counts only; the long form with memory and time is
// bench/SoakBench.cpp.
#include "app/MainDialogFixture.h"
#include "app/SourceSoak.h"
#include "support/Harness.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace {

// What the soak counts sees each kind of object made raw, outside the owner
// types, and sees it go again: kernel handles, GDI and USER objects.
TEST(HeldResources, SeeObjectsMadeRawAndGone) {
    // While a thread has a top-level window Wine gives it one of its own (its input
    // method's), made with the first and gone with the last: one kept throughout.
    HWND keeper = CreateWindowW(L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(keeper, nullptr);
    using Undo = std::function<void()>;
    struct Case {
        const char *name;
        std::function<Undo()> make;
        std::optional<DWORD> gdi; // nothing: what the system keeps for it is its own affair
        DWORD user;
        DWORD kernel = 0;
    };
    const Case cases[] = {
        {"an event and a file",
         [] {
             HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
             wchar_t self[MAX_PATH] = {};
             GetModuleFileNameW(nullptr, self, MAX_PATH);
             HANDLE file = CreateFileW(self, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                       0, nullptr);
             return Undo([event, file] {
                 CloseHandle(event);
                 CloseHandle(file);
             });
         },
         0, 0, 2},
        {"a pen",
         [] {
             HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
             return Undo([pen] { DeleteObject(pen); });
         },
         1, 0},
        {"a region",
         [] {
             HRGN rgn = CreateRectRgn(0, 0, 4, 4);
             return Undo([rgn] { DeleteObject(rgn); });
         },
         1, 0},
        {"a memory DC",
         [] {
             HDC dc = CreateCompatibleDC(nullptr);
             return Undo([dc] { DeleteDC(dc); });
         },
         1, 0},
        {"a menu",
         [] {
             HMENU menu = CreatePopupMenu();
             return Undo([menu] { DestroyMenu(menu); });
         },
         0, 1},
        {"a window and its child",
         [] {
             HWND top = CreateWindowW(L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
             CreateWindowW(L"STATIC", L"", WS_CHILD, 0, 0, 0, 0, top, nullptr, nullptr, nullptr);
             return Undo([top] { DestroyWindow(top); });
         },
         0, 2},
        {"an icon",
         [] {
             const std::vector<BYTE> andBits(32, 0xFF), xorBits(32, 0);
             HICON icon = CreateIcon(nullptr, 16, 16, 1, 1, andBits.data(), xorBits.data());
             return Undo([icon] { DestroyIcon(icon); });
         },
         std::nullopt, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const gmtest::HeldResources before = gmtest::HeldNow();
        ASSERT_GT(before.gdiObjects, 0u) << "a count of nothing could never see a leak";
        ASSERT_GT(before.userObjects, 0u);
        ASSERT_GT(before.kernelHandles, 0u);
        const Undo undo = c.make();
        const gmtest::HeldResources with = gmtest::HeldNow();
        undo();
        const gmtest::HeldResources after = gmtest::HeldNow();
        if (c.gdi) {
            EXPECT_EQ(with.gdiObjects, before.gdiObjects + *c.gdi);
        }
        EXPECT_EQ(with.userObjects, before.userObjects + c.user);
        EXPECT_EQ(with.kernelHandles, before.kernelHandles + c.kernel);
        EXPECT_EQ(after.gdiObjects, before.gdiObjects) << "once gone";
        EXPECT_EQ(after.userObjects, before.userObjects) << "once gone";
        EXPECT_EQ(after.kernelHandles, before.kernelHandles) << "once gone";
    }
    DestroyWindow(keeper);
}

class SourceChanges : public MainDialogTest {
protected:
    void SetUp() override {
        MainDialogTest::SetUp();
        ASSERT_TRUE(folder.Entered());
    }
    // A capture cancelled writes nothing, but keep the current folder ours anyway.
    gmtest::CurrentTempDir folder;
};

TEST_F(SourceChanges, MoreThanAHundredChangesLeaveNothingBehind) {
    gmtest::SourceSoak soak(dlg, folder.Path());
    // Three rounds of every kind first: caches, fonts and the open dialog's first use settle.
    constexpr int kWarmUp = 3 * gmtest::SourceSoak::kKinds;
    constexpr int kRound = 4 * gmtest::SourceSoak::kKinds;
    int n = 0;
    for (; n < kWarmUp; ++n) ASSERT_TRUE(soak.Change(n)) << "change " << n << ": " << soak.Failure();
    // Wine 8's open dialog keeps a kernel handle for each file it opened (Windows'
    // does not): from here on the module comes by a drop, the same source without
    // a dialog, so that no allowance for the dialog can hide a leak of the source.
    soak.DropModulesFromNowOn();
    const int dialogs = soak.ConfirmedOpenDialogs();
    const gmtest::HeldResources warm = gmtest::HeldNow();
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < kRound; ++i, ++n) ASSERT_TRUE(soak.Change(n)) << "change " << n << ": " << soak.Failure();
        const gmtest::HeldResources now = gmtest::HeldNow();
        SCOPED_TRACE(testing::Message() << "after " << n << " changes");
        ASSERT_EQ(soak.ConfirmedOpenDialogs(), dialogs) << "no open dialog after the warm-up";
        EXPECT_EQ(now.ownHandles, warm.ownHandles) << "handles of the program's owner types";
        EXPECT_EQ(now.windows, warm.windows);
        // Raw GDI and USER objects and kernel handles too (counted by probing
        // under Wine), each against the warm-up. A leak of one in any kind of
        // change would add four a round; the system's own caches (a thread
        // pool's, a font's) come and go by one or two.
        EXPECT_LE(now.gdiObjects, warm.gdiObjects + 2) << "GDI objects: " << warm.gdiObjects << " after the warm-up";
        EXPECT_LE(now.userObjects, warm.userObjects + 2)
            << "USER objects: " << warm.userObjects << " after the warm-up";
        EXPECT_LE(now.kernelHandles, warm.kernelHandles + 2)
            << "kernel handles: " << warm.kernelHandles << " after the warm-up";
    }
}

} // namespace
