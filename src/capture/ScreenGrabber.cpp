/*
 * Blits a rectangle from a window's DC into a bitmap handed to the caller.
 */
#include "capture/ScreenGrabber.h"

bool CScreenGrabber::CaptureRect(const RECT *rect, gm::Bitmap *bitmap, const CWnd *window) {
    RECT grab{};
    if (rect && !::IsRectEmpty(rect))
        grab = *rect;
    else
        window->GetClientRect(&grab);
    const int width = grab.right - grab.left;
    const int height = grab.bottom - grab.top;

    gm::WindowDC windowDC(window->m_hWnd);
    gm::MemoryDC mem(::CreateCompatibleDC(windowDC.get()));
    // Made from the window's DC, not from mem: a new memory DC holds a monochrome bitmap, so one
    // compatible with it would lose the colours.
    bitmap->reset(::CreateCompatibleBitmap(windowDC.get(), width, height));
    gm::SelectScope select(mem.get(), bitmap->get());
    ::BitBlt(mem.get(), 0, 0, width, height, windowDC.get(), grab.left, grab.top, SRCCOPY);
    return true;
}
