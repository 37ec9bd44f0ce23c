#include "classlib/GdiplusRuntime.h"

// WIN32_LEAN_AND_MEAN leaves out objidl.h, which gdiplus.h needs.
#include <objidl.h>
#include <gdiplus.h>

#include <atomic>

namespace {
std::atomic<int> g_running{0};
}

GdiplusRuntime::GdiplusRuntime() {
    Gdiplus::GdiplusStartupInput input;
    if (Gdiplus::GdiplusStartup(&m_token, &input, nullptr) != Gdiplus::Ok) m_token = 0;
    if (m_token) ++g_running;
}

GdiplusRuntime::~GdiplusRuntime() {
    if (!m_token) return;
    --g_running;
    Gdiplus::GdiplusShutdown(m_token);
}

bool GdiplusRuntime::Running() { return g_running > 0; }
