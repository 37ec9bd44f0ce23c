#include "cli/StageTimes.h"

#include <cwchar>

namespace {

bool TimingsWanted() { return GetEnvironmentVariableW(L"GLYPHMINT_TIMINGS", nullptr, 0) != 0; }

// Milliseconds from the process's creation to now (file times are 100 ns).
double MillisecondsSinceProcessStart() {
    FILETIME created, exited, kernel, user, now;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
    GetSystemTimeAsFileTime(&now);
    auto ticks = [](const FILETIME &t) { return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    return ticks(now) > ticks(created) ? static_cast<double>(ticks(now) - ticks(created)) / 10000.0 : 0;
}

} // namespace

StageTimes::StageTimes() : StageTimes(TimingsWanted()) {}

StageTimes::StageTimes(bool enabled) : m_enabled(enabled) {
    QueryPerformanceFrequency(&m_frequency);
    QueryPerformanceCounter(&m_last);
    m_first = m_last;
    m_stages.emplace_back(L"start", MillisecondsSinceProcessStart());
}

double StageTimes::MillisecondsSinceLastMark() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    const double ms = 1000.0 * static_cast<double>(now.QuadPart - m_last.QuadPart) /
                      static_cast<double>(m_frequency.QuadPart);
    m_last = now;
    return ms;
}

void StageTimes::Mark(const std::wstring &stage) {
    if (m_enabled) m_stages.emplace_back(stage, MillisecondsSinceLastMark());
}

std::wstring StageTimes::Line() const {
    std::wstring line = L"timings (ms):";
    double total = 0;
    wchar_t figure[32];
    for (const auto &[name, ms] : m_stages) {
        swprintf(figure, 32, L" %.1f", ms);
        line += L" " + name + figure + L",";
        total += ms;
    }
    swprintf(figure, 32, L" total %.1f", total);
    return line + figure;
}

double StageTimes::Now() const {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return 1000.0 * static_cast<double>(now.QuadPart - m_first.QuadPart) / static_cast<double>(m_frequency.QuadPart);
}

void StageTimes::AddPicture(const std::wstring &picture, size_t worker, double startMs, double endMs) {
    m_pictures.push_back({picture, worker, startMs, endMs});
}

std::vector<std::wstring> StageTimes::BatchLines() const {
    std::vector<std::wstring> lines;
    if (!m_workers) return lines;
    lines.push_back(L"timings (ms): workers " + std::to_wstring(m_workers));
    wchar_t figures[64];
    for (const PictureRun &run : m_pictures) {
        swprintf(figures, 64, L", %.1f to %.1f", run.startMs, run.endMs);
        lines.push_back(L"timings (ms): " + run.picture + L": worker " + std::to_wstring(run.worker) + figures);
    }
    return lines;
}
