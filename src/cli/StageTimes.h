// How long each stage of one glyphmint-cli run took (process start, GDI+,
// decode, read, each image, write, and for "-" the copy to standard output),
// so that a benchmark shows what remains.
// Off unless --timings or the environment variable GLYPHMINT_TIMINGS asks for
// it; then the line goes to standard error and normal output is unchanged.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class StageTimes {
public:
    // Enabled by GLYPHMINT_TIMINGS; the first stage, "start", runs from the
    // process's creation to this construction.
    StageTimes();
    explicit StageTimes(bool enabled);

    bool enabled() const { return m_enabled; }
    // Marks from now on (--timings, known once the arguments are read). The
    // start was measured at construction either way: no stage is lost as
    // long as nothing was marked before.
    void Enable() { m_enabled = true; }
    // Ends the current stage under this name; the next one starts now.
    void Mark(const std::wstring &stage);
    // "timings (ms): start 120.4, decode 301.0, ..., total 640.2"
    std::wstring Line() const;

private:
    double MillisecondsSinceLastMark();

    bool m_enabled;
    LARGE_INTEGER m_frequency{};
    LARGE_INTEGER m_last{};
    std::vector<std::pair<std::wstring, double>> m_stages;
};
