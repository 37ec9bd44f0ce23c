// Names in src/capture: CCaptureWindow, the capture window with its session and
// rectangle selection (this header); CCaptureSurface, the annotation surface
// (CaptureSurface.h); CCaptureToolbar, the capture toolbar (CaptureToolbar.h);
// CScreenGrabber, the screen grabber (ScreenGrabber.h); CaptureOwner, what the
// surface and the toolbar may ask of the capture window (CaptureOwner.h); the
// handle and toolbar geometry as pure functions (CaptureGeometry.h).
//
// CCaptureWindow: the capture window. It freezes the primary screen, covers it
// with a translucent black sheet and lets the user drag out a rectangle; the
// annotation surface it owns then stands over the rectangle. Run modally; the
// result is IDOK when a capture was accepted and written to the file given to
// it. It holds the whole session; the surface and the toolbar reach it only
// through CaptureOwner.
//
// Its modal loop also serves the two modeless popups of the capture, the
// surface (owned by this window) and the toolbar (owned by the surface).
#pragma once

#include "capture/CaptureOwner.h"
#include "classlib/Dialog.h"
#include "classlib/Handles.h"
#include "classlib/String.h"

#include <memory>

class CCaptureSurface;

class CCaptureWindow : public CDialog, public CaptureOwner {
public:
    // file: where an accepted capture is written, its format by its extension.
    explicit CCaptureWindow(CString file, CWnd *parent = nullptr);
    ~CCaptureWindow() override;

    const CString &File() const { return m_strFile; }
    // Why the accepted capture could not be written, after a result of IDCANCEL
    // that was no cancel; S_OK otherwise.
    HRESULT SaveFailure() const { return m_hrSave; }

    bool IsSelected() const { return m_bSelected; }
    const RECT &Selection() const { return m_rcSel; }
    CCaptureSurface *Surface() const { return m_pSurface.get(); }

    // CaptureOwner, for the surface and the toolbar.
    HBITMAP FrozenScreen() const override { return m_bmpScreen.get(); }
    void EndDrag(const RECT &surfaceOnScreen) override;
    void CancelSelection() override;
    void Accept() override;
    void Cancel() override;

    // Called by the modal loop for this window's messages: Escape drops the
    // selection, Enter accepts one.
    BOOL PreTranslateMessage(MSG *msg) override;

protected:
    // WM_INITDIALOG: freezes the screen, covers it and makes the surface.
    BOOL OnInitDialog() override;
    // Every message of the window; the rest goes to CDialog.
    bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT &result) override;
    // IDOK and IDCANCEL sent to this window (the close command among them)
    // take the same paths as the user's accept and cancel.
    void OnOK() override;
    void OnCancel() override;

private:
    void OnLButtonDown(POINT point);
    void OnMouseMove(UINT flags, POINT point);
    void OnLButtonDblClk(POINT point);
    void OnDestroy();
    // Finishes the selection drag at point (this window's client coordinates).
    void EndSelection(POINT point);
    // Moves the surface over the selection of start and end with its margin and repaints it.
    void MoveSurface(POINT start, POINT end) const;
    void ShowSurfaceTo(POINT point);
    void PlaceSurface(POINT start, POINT end);

    gm::Brush m_brBack;
    std::unique_ptr<CCaptureSurface> m_pSurface;
    CString m_strFile;
    bool m_bSelected = false;
    bool m_bDragging = false;
    POINT m_ptStart{};
    POINT m_ptEnd{};
    RECT m_rcSel{};
    gm::Bitmap m_bmpScreen; // the frozen screen, screen coordinates from (0, 0)
    gm::Cursor m_hCursor;
    HRESULT m_hrSave = S_OK;
};
