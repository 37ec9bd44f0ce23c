// How long each stage of one glyphmint-cli run took (process start, GDI+,
// decode, read, each image, write, and for "-" the copy to standard output),
// so that a benchmark shows what remains; in a batch, also how many workers
// converted the pictures and when each picture ran, and on which worker.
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

    // A batch: the milliseconds since this object began (the clock the
    // pictures' times are read on).
    double Now() const;
    // The workers the batch started, and one picture's run on worker (from 1).
    void SetWorkers(size_t workers) { m_workers = workers; }
    void AddPicture(const std::wstring &picture, size_t worker, double startMs, double endMs);
    // The batch's lines, after Line(): "timings (ms): workers 2", then one
    // "timings (ms): PICTURE: worker 1, 0.4 to 455.1" a picture, in the order
    // given to AddPicture. None outside a batch.
    std::vector<std::wstring> BatchLines() const;

private:
    double MillisecondsSinceLastMark();

    struct PictureRun {
        std::wstring picture;
        size_t worker;
        double startMs, endMs;
    };

    bool m_enabled;
    LARGE_INTEGER m_frequency{};
    LARGE_INTEGER m_first{};
    LARGE_INTEGER m_last{};
    std::vector<std::pair<std::wstring, double>> m_stages;
    size_t m_workers = 0;
    std::vector<PictureRun> m_pictures;
};
