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

namespace {

// Set for a child run only: its test then starts this program once more and
// leaves it running, waiting on the event of this name.
constexpr wchar_t kLeaveVariable[] = L"GLYPHMINT_TEST_LEAVE_EVENT";

} // namespace

TEST(RunChecksChild, LeavesAProgramRunningWhenAsked) {
    wchar_t event[64] = {};
    if (GetEnvironmentVariableW(kLeaveVariable, event, 64) == 0) return;
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    gmtest::ScopedEnvironmentVariable notAgain(kLeaveVariable, nullptr);
    gmtest::ScopedEnvironmentVariable waitOn(L"GLYPHMINT_TEST_WAIT_EVENT", event);
    std::wstring command = std::wstring(L"\"") + self + L"\" --gtest_filter=RunChecksChild.WaitsWhenAsked";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    // Its handles go, the program stays: what a test must never do.
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
}

TEST(RunChecksChild, WaitsWhenAsked) {
    wchar_t name[64] = {};
    if (GetEnvironmentVariableW(L"GLYPHMINT_TEST_WAIT_EVENT", name, 64) == 0) return;
    gm::File event(OpenEventW(SYNCHRONIZE, FALSE, name));
    ASSERT_TRUE(event);
    EXPECT_EQ(WaitForSingleObject(event.get(), 120000), WAIT_OBJECT_0);
}

TEST(RunChecks, AProgramATestLeftRunningFailsTheProgram) {
    // The program left behind waits on this event, which ends it once seen.
    const std::wstring name = L"glyphmint-test-leave-" + std::to_wstring(GetCurrentProcessId());
    gm::File release(CreateEventW(nullptr, TRUE, FALSE, name.c_str()));
    ASSERT_TRUE(release);
    struct Release {
        HANDLE event;
        ~Release() { SetEvent(event); }
    } releaseAtEnd{release.get()};
    gmtest::ScopedEnvironmentVariable leave(kLeaveVariable, name.c_str());
    EXPECT_EQ(RunSelf(L"RunChecksChild.LeavesAProgramRunningWhenAsked"), std::optional<DWORD>(1u));
}
