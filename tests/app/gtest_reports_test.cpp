// A skip or a failure reported by a test program must leave the run going and
// the program ending with GoogleTest's summary: a program that dies while
// reporting one (seen with 32-bit Wine under qemu-i386, once with exit code 0)
// would hide every test after it. The probe is a separate program so that its
// on-purpose skip and failure stay out of this suite's results.
#include "support/Harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct ReportCase {
    const char *name;
    const wchar_t *filter;
    DWORD exitCode; // GoogleTest's: 0 when nothing failed, 1 otherwise
    std::vector<std::wstring> lines;
};

// Whether text holds line as a whole line of its own.
bool HasLine(const std::wstring &text, const std::wstring &line) {
    for (size_t at = text.find(line); at != std::wstring::npos; at = text.find(line, at + 1)) {
        const size_t end = at + line.size();
        const bool starts = at == 0 || text[at - 1] == L'\n';
        const bool ends = end == text.size() || text[end] == L'\n' || text[end] == L'\r';
        if (starts && ends) return true;
    }
    return false;
}

TEST(GoogleTestReports, SkipsAndFailuresAreReportedAndTheRunGoesOn) {
    // The result lines in GoogleTest's documented console format; each run ends
    // with a test that passes, so the run is seen to go on after the report.
    const ReportCase cases[] = {
        {"a skip",
         L"ReportProbe.Skips:ReportProbe.PassesAfterwards",
         0,
         {L"[  SKIPPED ] ReportProbe.Skips", L"[       OK ] ReportProbe.PassesAfterwards", L"[  PASSED  ] 1 test.",
          L"[  SKIPPED ] 1 test, listed below:"}},
        {"a failure",
         L"ReportProbe.Fails:ReportProbe.PassesAfterwards",
         1,
         {L"[  FAILED  ] ReportProbe.Fails", L"[       OK ] ReportProbe.PassesAfterwards", L"[  PASSED  ] 1 test.",
          L" 1 FAILED TEST"}},
    };
    const std::wstring probe = gmtest::ProgramBeside(L"gtest_report_probe.exe");
    // The probe runs all its tests even when this suite runs as one shard of
    // several: GoogleTest's sharding variables are not handed down to it.
    gmtest::ScopedEnvironmentVariable totalShards(L"GTEST_TOTAL_SHARDS", nullptr);
    gmtest::ScopedEnvironmentVariable shardIndex(L"GTEST_SHARD_INDEX", nullptr);
    for (const ReportCase &c : cases) {
        SCOPED_TRACE(c.name);
        // No report file even when this suite's run asks for them (GTEST_OUTPUT):
        // the probe's results are on purpose and must not join the suite's.
        const gmtest::ProgramRun run = gmtest::RunProgram(probe, {std::wstring(L"--gtest_filter=") + c.filter,
                                                                  L"--gtest_color=no", L"--gtest_print_time=0",
                                                                  L"--gtest_output="});
        ASSERT_TRUE(run.finished) << "the probe did not start or did not end: " << gmtest::Narrow(probe);
        const std::string shown = gmtest::Narrow(run.out);
        const std::string errors = gmtest::Narrow(run.err);
        EXPECT_EQ(run.exitCode, c.exitCode) << shown << errors;
        for (const std::wstring &line : c.lines)
            EXPECT_TRUE(HasLine(run.out, line)) << gmtest::Narrow(line) << " missing from:\n" << shown << errors;
    }
}

} // namespace
