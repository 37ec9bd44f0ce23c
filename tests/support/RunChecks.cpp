// Linked into every test program: under CI (CI=true) a run that skipped a test
// or ran none fails, so a result that saw nothing never reads as green; and a
// program a test started that is still running when the test ends fails the
// run, named with the test. Listeners registered before main, so programs on
// gtest_main get them too.
#include <windows.h>

#include <gtest/gtest.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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

// What this process started and is still running: name and id, one each.
std::vector<std::string> RunningChildren() {
    std::vector<std::string> children;
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return children;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    const DWORD self = ::GetCurrentProcessId();
    for (BOOL more = ::Process32FirstW(snapshot, &entry); more; more = ::Process32NextW(snapshot, &entry)) {
        if (entry.th32ParentProcessID != self || entry.th32ProcessID == self) continue;
        // Wine's own: the host of this program's console, which ends with it,
        // and the desktop the first window of a prefix starts (when nothing
        // started it before, as the test script does), which outlives it.
        if (::lstrcmpiW(entry.szExeFile, L"conhost.exe") == 0 || ::lstrcmpiW(entry.szExeFile, L"explorer.exe") == 0)
            continue;
        char name[MAX_PATH * 3] = {};
        ::WideCharToMultiByte(CP_UTF8, 0, entry.szExeFile, -1, name, sizeof(name) - 1, nullptr, nullptr);
        children.push_back(std::string(name) + " (" + std::to_string(entry.th32ProcessID) + ")");
    }
    ::CloseHandle(snapshot);
    return children;
}

class RefuseWhatOutlivedItsTest : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo &test) override {
        // A process goes from the list a moment after its handle is signalled:
        // what is still there after that moment was left running.
        std::vector<std::string> left = RunningChildren();
        for (const ULONGLONG until = ::GetTickCount64() + 5000; !left.empty() && ::GetTickCount64() < until;) {
            ::Sleep(50);
            left = RunningChildren();
        }
        if (left.empty()) return;
        std::string names;
        for (const std::string &child : left) names += (names.empty() ? "" : ", ") + child;
        std::printf("[  FAILED  ] %s.%s left running what it started: %s\n", test.test_suite_name(), test.name(),
                    names.c_str());
        std::fflush(stdout);
        m_leftRunning = true;
    }
    void OnTestProgramEnd(const testing::UnitTest &) override {
        // The test's own result is already counted: only the exit code can still say it.
        if (m_leftRunning) std::exit(1);
    }
    bool m_leftRunning = false;
};

const bool registered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new RefuseWhatDidNotRun);
    testing::UnitTest::GetInstance()->listeners().Append(new RefuseWhatOutlivedItsTest);
    return true;
}();

} // namespace
