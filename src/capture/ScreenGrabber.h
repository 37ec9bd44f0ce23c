// CScreenGrabber: copies a rectangle of what a window shows into a new bitmap.
// Made on the stack around one grab; it keeps nothing.
#pragma once

#include "classlib/Handles.h"
#include "classlib/Wnd.h"

class CScreenGrabber {
public:
    virtual ~CScreenGrabber() = default;

    // Copies rect (client coordinates of window; the whole client area when rect
    // is empty) into a new device-dependent bitmap at the screen's depth, which
    // bitmap then owns. A rectangle reaching past the client area keeps its size.
    bool CaptureRect(const RECT *rect, gm::Bitmap *bitmap, const CWnd *window);
};
