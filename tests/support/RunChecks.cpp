// Linked into every test program: under CI (CI=true) a run that skipped a test
// or ran none fails, so a result that saw nothing never reads as green. A
// listener registered before main, so programs on gtest_main get it too.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool UnderCi() {
    const char *ci = std::getenv("CI");
    return ci && std::strcmp(ci, "true") == 0;
}

class RefuseWhatDidNotRun : public testing::EmptyTestEventListener {
    void OnTestProgramEnd(const testing::UnitTest &unit) override {
        if (!UnderCi()) return;
        const char *why = nullptr;
        if (unit.test_to_run_count() == 0)
            why = "no test ran";
        else if (unit.skipped_test_count() > 0)
            why = "a skipped test did not run";
        if (!why) return;
        std::printf("[  FAILED  ] CI=true: %s (%d skipped of %d)\n", why, unit.skipped_test_count(),
                    unit.test_to_run_count());
        std::fflush(stdout);
        // The result is already counted: only the exit code can still say it.
        std::exit(1);
    }
};

const bool registered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new RefuseWhatDidNotRun);
    return true;
}();

} // namespace
