// Names in src/capture: CSingleCapDlg, the capture window with its session and
// rectangle selection (this header); CSemiDlg, the annotation surface
// (SemiDlg.h); CCapScreenBar, the capture toolbar (CapScreenBar.h);
// CFcmCapture, the screen grabber (FcmCapture.h); the handle and toolbar
// geometry as pure functions (CaptureGeometry.h).
//
// CSingleCapDlg: the capture window. It freezes the primary screen, covers it
// with a translucent black sheet and lets the user drag out a rectangle; the
// annotation surface it owns then stands over the rectangle. Run modally; the
// result is IDOK when a capture was accepted and written to m_strFile.
//
// Its modal loop also serves the two modeless popups of the capture, the
// surface (owned by this window) and the toolbar (owned by the surface).
#pragma once

#include "classlib/Dialog.h"
#include "classlib/Handles.h"
#include "classlib/String.h"

#include <memory>

class CSemiDlg;

class CSingleCapDlg : public CDialog {
public:
    explicit CSingleCapDlg(CWnd *parent = nullptr);
    ~CSingleCapDlg() override;

    // Finishes the selection drag at point (this window's client coordinates).
    void EndSelection(POINT point);
    // Finishes the drag at the corner of the surface's rectangle (in this
    // window's client coordinates) that lies in the drag's direction.
    void EndSelectionAtSurface(const RECT &surface);
    // Drops the selection, or ends the dialog with IDCANCEL when there is none.
    void CancelSelection();
    // Ends the dialog with IDCANCEL after an accepted capture could not be
    // written to m_strFile; SaveFailure() then says why.
    void EndUnsaved(HRESULT why);
    HRESULT SaveFailure() const { return m_hrSave; }

    // Called by the modal loop for this window's messages: Escape drops the
    // selection, Enter accepts one.
    BOOL PreTranslateMessage(MSG *msg) override;

    bool IsSelected() const { return m_bSelected; }
    const RECT &Selection() const { return m_rcSel; }
    CSemiDlg *Surface() const { return m_pSurface.get(); }

    CString m_strFile;       // the picture file an accepted capture is written to
    gm::Bitmap m_bmpScreen;  // the frozen screen, screen coordinates from (0, 0)

protected:
    // WM_INITDIALOG: freezes the screen, covers it and makes the surface.
    BOOL OnInitDialog() override;
    // Every message of the window; the rest goes to CDialog.
    bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT &result) override;

private:
    void OnLButtonDown(POINT point);
    void OnMouseMove(UINT flags, POINT point);
    void OnLButtonDblClk(POINT point);
    void OnDestroy();
    // Moves the surface over the selection of start and end with its margin and repaints it.
    void MoveSurface(POINT start, POINT end) const;
    void ShowSurfaceTo(POINT point);
    void PlaceSurface(POINT start, POINT end);

    gm::Brush m_brBack;
    std::unique_ptr<CSemiDlg> m_pSurface;
    bool m_bSelected = false;
    bool m_bDragging = false;
    POINT m_ptStart{};
    POINT m_ptEnd{};
    RECT m_rcSel{};
    gm::Cursor m_hCursor;
    HRESULT m_hrSave = S_OK;
};
