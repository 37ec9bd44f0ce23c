// The short soak: about a hundred source changes of every kind in one window,
// with what the process holds counted after a warm-up and twice more. Counts
// only; the long form with memory and time is bench/SoakBench.cpp.
#include "app/MainDialogFixture.h"
#include "app/SourceSoak.h"
#include "support/Harness.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace {

// What the soak counts sees each kind of object made raw, outside the owner
// types, and sees it go again.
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
    };
    const Case cases[] = {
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
        const DWORD gdiBefore = gmtest::GdiObjectsNow(), userBefore = gmtest::UserObjectsNow();
        ASSERT_GT(gdiBefore, 0u) << "a count of nothing could never see a leak";
        ASSERT_GT(userBefore, 0u);
        const Undo undo = c.make();
        const DWORD gdiWith = gmtest::GdiObjectsNow(), userWith = gmtest::UserObjectsNow();
        undo();
        if (c.gdi) {
            EXPECT_EQ(gdiWith, gdiBefore + *c.gdi);
        }
        EXPECT_EQ(userWith, userBefore + c.user);
        EXPECT_EQ(gmtest::GdiObjectsNow(), gdiBefore) << "once gone";
        EXPECT_EQ(gmtest::UserObjectsNow(), userBefore) << "once gone";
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

TEST_F(SourceChanges, AHundredChangesLeaveNothingBehind) {
    gmtest::SourceSoak soak(dlg, folder.Path());
    // Three rounds of every kind first: caches, fonts and the open dialog's first use settle.
    constexpr int kWarmUp = 3 * gmtest::SourceSoak::kKinds;
    constexpr int kRound = 6 * gmtest::SourceSoak::kKinds;
    int n = 0;
    for (; n < kWarmUp; ++n) ASSERT_TRUE(soak.Change(n)) << "change " << n << ": " << soak.Failure();
    const gmtest::HeldResources warm = gmtest::HeldNow();
    gmtest::HeldResources last = warm;
    int dialogsBefore = soak.ConfirmedOpenDialogs();
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < kRound; ++i, ++n) ASSERT_TRUE(soak.Change(n)) << "change " << n << ": " << soak.Failure();
        const gmtest::HeldResources now = gmtest::HeldNow();
        SCOPED_TRACE(testing::Message() << "after " << n << " changes");
        EXPECT_EQ(now.ownHandles, warm.ownHandles) << "handles of the program's owner types";
        EXPECT_EQ(now.windows, warm.windows);
        // Raw GDI and USER objects too (counted by probing under Wine). A leak of one in any
        // kind of change would add six a round; the system's own caches come and go by one or two.
        EXPECT_LE(now.gdiObjects, warm.gdiObjects + 2) << "GDI objects: " << warm.gdiObjects << " after the warm-up";
        EXPECT_LE(now.userObjects, warm.userObjects + 2)
            << "USER objects: " << warm.userObjects << " after the warm-up";
        // A leak of one kernel handle in any kind of change would add six a round. Allowed: one
        // for each open-file dialog confirmed (Wine 8's dialog keeps one; Windows' does not)
        // and a couple of the system's own (a thread pool's, a cache's), no more.
        const int dialogs = soak.ConfirmedOpenDialogs() - dialogsBefore;
        EXPECT_LE(now.kernelHandles, last.kernelHandles + dialogs + 2)
            << "kernel handles: " << last.kernelHandles << " then " << now.kernelHandles << ", " << dialogs
            << " open-file dialogs confirmed";
        last = now;
        dialogsBefore = soak.ConfirmedOpenDialogs();
    }
}

} // namespace
