// GDI+ running for one scope (the program's whole run).
#pragma once

#include <windows.h>

class GdiplusRuntime {
public:
    GdiplusRuntime();
    ~GdiplusRuntime();
    GdiplusRuntime(const GdiplusRuntime &) = delete;
    GdiplusRuntime &operator=(const GdiplusRuntime &) = delete;
    bool ok() const { return m_token != 0; }
    // Whether GDI+ runs in this process: some GdiplusRuntime started it and is alive.
    static bool Running();

private:
    ULONG_PTR m_token = 0;
};
