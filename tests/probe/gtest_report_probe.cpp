// A GoogleTest program that skips and fails on purpose, run by the app tests
// (tests/app/gtest_reports_test.cpp) as a child: reporting a skip or a failure
// is where 32-bit Wine once died (GoogleTest hands each such result to
// OutputDebugStringA, whose exception 32-bit Wine could not survive under
// qemu-i386 once a second thread was running). It has no CTest entry of its
// own, so its on-purpose skip never counts as one of the suite's.
#include <gtest/gtest.h>

// The reports of the two tests below go through a second thread as well:
// GoogleTest's per-thread result reporter starts a watcher thread on first use.
TEST(ReportProbe, Skips) { GTEST_SKIP() << "skipped on purpose"; }

TEST(ReportProbe, Fails) { ADD_FAILURE() << "failed on purpose"; }

TEST(ReportProbe, PassesAfterwards) { EXPECT_EQ(2 + 2, 4); }
