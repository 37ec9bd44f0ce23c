// The test programs' own check under CI (support/RunChecks.cpp): this program
// started again as a child process, as CTest starts it, with CI=true or not,
// running a test that skips when asked, or no test at all.
#include "support/Harness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Set for a child run only: the test below then skips itself.
constexpr wchar_t kSkipVariable[] = L"GLYPHMINT_TEST_SKIP_ASKED";

// This program's exit code when run with the filter; nothing when it did not end.
std::optional<DWORD> RunSelf(const wchar_t *filter) {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    gmtest::ChildProcess child;
    if (!child.Start(self, std::wstring(L"--gtest_filter=") + filter)) return std::nullopt;
    return child.WaitForExit(120000);
}

} // namespace

TEST(RunChecksChild, SkipsWhenAsked) {
    if (GetEnvironmentVariableW(kSkipVariable, nullptr, 0) > 0) GTEST_SKIP() << "asked to";
}

TEST(RunChecks, UnderCiASkippedTestOrNoTestFailsTheProgram) {
    const struct Case {
        const char *name;
        const wchar_t *ci, *skip, *filter;
        DWORD exitCode;
    } cases[] = {
        {"CI, a test skipped", L"true", L"1", L"RunChecksChild.*", 1},
        {"CI, no test matched", L"true", nullptr, L"NoSuchTest.*", 1},
        {"CI, the test ran", L"true", nullptr, L"RunChecksChild.*", 0},
        {"no CI, a test skipped", nullptr, L"1", L"RunChecksChild.*", 0},
        {"no CI, no test matched", nullptr, nullptr, L"NoSuchTest.*", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        gmtest::ScopedEnvironmentVariable ci(L"CI", c.ci);
        gmtest::ScopedEnvironmentVariable skip(kSkipVariable, c.skip);
        EXPECT_EQ(RunSelf(c.filter), std::optional<DWORD>(c.exitCode));
    }
}
