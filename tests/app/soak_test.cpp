// The short soak: about a hundred source changes of every kind in one window,
// with what the process holds counted after a warm-up and twice more. Counts
// only; the long form with memory and time is bench/SoakBench.cpp.
#include "app/MainDialogFixture.h"
#include "app/SourceSoak.h"
#include "support/Harness.h"

#include <gtest/gtest.h>

namespace {

class SourceChanges : public MainDialogTest {
protected:
    void SetUp() override
    {
        MainDialogTest::SetUp();
        ASSERT_TRUE(folder.Entered());
    }
    // A capture cancelled writes nothing, but keep the current folder ours anyway.
    gmtest::CurrentTempDir folder;
};

TEST_F(SourceChanges, AHundredChangesLeaveNothingBehind)
{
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
        EXPECT_EQ(now.gdiObjects, warm.gdiObjects);
        EXPECT_EQ(now.userObjects, warm.userObjects);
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
