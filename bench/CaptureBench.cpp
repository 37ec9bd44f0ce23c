// Times the annotation surface's repaint, which composes the whole surface in
// a back buffer on every drag step: a large selection with more and more pen
// strokes on it. Prints the mean time of one full repaint per stroke count and
// the process's peak memory. Needs a display (run it through scripts/in-wine.sh).
//
//   capture_bench
#include "capture/CaptureSurface.h"
#include "capture/CaptureWindow.h"
#include "res/resource.h"

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kRepaints = 40;
constexpr int kPointsPerStroke = 200;

LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

double RepaintMs(HWND surface) {
    LARGE_INTEGER f, a, b;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&a);
    for (int i = 0; i < kRepaints; ++i)
        RedrawWindow(surface, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    QueryPerformanceCounter(&b);
    return 1000.0 * static_cast<double>(b.QuadPart - a.QuadPart) / static_cast<double>(f.QuadPart) / kRepaints;
}

// One zigzag stroke across the surface, drawn with the surface's own mouse messages.
void DrawStroke(HWND surface, int index, int width, int height) {
    const int y0 = 10 + (index * 37) % std::max(1, height - 40);
    SendMessageW(surface, WM_LBUTTONDOWN, MK_LBUTTON, At(10, y0));
    for (int i = 1; i < kPointsPerStroke; ++i) {
        const int x = 10 + (width - 20) * i / kPointsPerStroke;
        SendMessageW(surface, WM_MOUSEMOVE, MK_LBUTTON, At(x, y0 + (i % 2) * 25));
    }
    SendMessageW(surface, WM_LBUTTONUP, 0, At(width - 10, y0));
}

} // namespace

int wmain() {
    const int screenW = GetSystemMetrics(SM_CXSCREEN);
    const int screenH = GetSystemMetrics(SM_CYSCREEN);
    // Never accepted here: the file is never written.
    CCaptureWindow capture(L"Screen.bmp");
    if (!capture.Create(IDD_CAPTURE, nullptr)) {
        std::fprintf(stderr, "the capture window could not be made\n");
        return 1;
    }
    // A selection of most of the screen, dragged with the capture window's own messages.
    const int left = 40, top = 40, right = screenW - 40, bottom = screenH - 80;
    SendMessageW(capture.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, At(left, top));
    SendMessageW(capture.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, At(right, bottom));
    SendMessageW(capture.m_hWnd, WM_LBUTTONUP, 0, At(right, bottom));
    HWND surface = capture.Surface()->m_hWnd;
    RECT rc{};
    GetClientRect(surface, &rc);
    std::printf("surface %ld x %ld pixels, %d repaints per figure, strokes of %d points\n", rc.right, rc.bottom,
                kRepaints, kPointsPerStroke);
    std::printf("| finished strokes | one repaint (ms) |\n|---|---|\n");
    int drawn = 0;
    for (int strokes : {0, 10, 50, 200}) {
        for (; drawn < strokes; ++drawn) DrawStroke(surface, drawn, rc.right, rc.bottom);
        std::printf("| %d | %.1f |\n", strokes, RepaintMs(surface));
    }
    PROCESS_MEMORY_COUNTERS pmc{};
    pmc.cb = sizeof(pmc);
    GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof(pmc));
    std::printf("peak working set %.0f MB\n", static_cast<double>(pmc.PeakWorkingSetSize) / (1024.0 * 1024.0));
    DestroyWindow(capture.m_hWnd);
    return 0;
}
