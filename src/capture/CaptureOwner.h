// CaptureOwner: what the annotation surface and the toolbar may ask of a
// capture. The capture window (CCaptureWindow) owns the session's state, the
// selection, the frozen screen and the file, and is the only one to end it:
// every accept and every cancel, whichever window took the input, ends in one
// of its two paths.
#pragma once

#include <windows.h>

class CaptureOwner {
public:
    // The frozen screen, screen coordinates from (0, 0); the session keeps it.
    virtual HBITMAP FrozenScreen() const = 0;
    // Ends a selection drag released over the surface, whose screen rectangle
    // this is; nothing when no drag is in progress.
    virtual void EndDrag(const RECT &surfaceOnScreen) = 0;
    // Drops the selection and gives the capture window the keyboard; without a
    // selection, ends the capture as Cancel does.
    virtual void CancelSelection() = 0;
    // Takes the selection as the surface shows it, writes the capture's file
    // and ends the capture: IDOK, or IDCANCEL when the file could not be written.
    // Nothing without a selection.
    virtual void Accept() = 0;
    // Ends the capture with IDCANCEL, selection or not.
    virtual void Cancel() = 0;

protected:
    ~CaptureOwner() = default;
};
