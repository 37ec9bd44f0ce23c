// CCaptureSurface: the annotation surface that stands over the selected
// rectangle during a capture. It shows the frozen screen under it at full
// brightness, the user's drawing objects over it and a red frame with eight
// handles in its 4-pixel margin; the toolbar's tool draws on it. Accepting and
// cancelling belong to the capture window (CaptureOwner): the surface hands it
// its input and, on accepting, the pixels inside its margin.
//
// All its painting happens in WM_ERASEBKGND, through a back buffer, so the
// repaint of every drag step does not flicker.
#pragma once

#include "classlib/Dialog.h"
#include "classlib/Handles.h"
#include "draw/DrawBase.h"

#include <map>
#include <memory>
#include <string>

class CaptureOwner;
class CCaptureToolbar;

// Tool codes the toolbar sends.
enum : UINT {
    TOOL_PEN = 32772,
    TOOL_RECTANGLE = 32773,
    TOOL_ELLIPSE = 32777,
};

class CCaptureSurface : public CDialog {
public:
    // session: the capture this surface stands in; it outlives the surface.
    explicit CCaptureSurface(CaptureOwner &session);
    ~CCaptureSurface() override;

    // Makes code the current tool, with a fresh current object of it.
    void SetTool(UINT code);
    // Deletes the finished object with the greatest id.
    void Undo();
    // The selection as the surface shows it, annotations included: its client
    // area inside the margin, in a new bitmap.
    gm::Bitmap Picture();

    UINT Tool() const { return m_nTool; }
    size_t ObjectCount() const { return m_objects.size(); }
    const std::map<std::wstring, std::unique_ptr<CDrawBase>> &Objects() const { return m_objects; }
    const CDrawBase *Current() const { return m_pCurrent.get(); }
    CCaptureToolbar *Bar() const { return m_pBar.get(); }

protected:
    // WM_INITDIALOG: the pen tool and the hidden toolbar.
    BOOL OnInitDialog() override;
    // Every message of the surface; the rest goes to CDialog.
    bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT &result) override;
    // Called for IDOK and IDCANCEL (Enter, Escape): both drop the selection,
    // or end a capture without one.
    void OnOK() override;
    void OnCancel() override;

private:
    void Paint(HDC dc);
    void OnLButtonDown(UINT flags, POINT point);
    void OnMouseMove(UINT flags, POINT point);
    void OnLButtonUp(UINT flags, POINT point);
    void MoveToolbar() const;
    void ClearObjects();

    CaptureOwner *m_pCaptureOwner; // the capture window's session; not owned
    std::unique_ptr<CCaptureToolbar> m_pBar;
    // Keyed by id; std::wstring compares by code unit, so the order is the ids' (the addresses').
    std::map<std::wstring, std::unique_ptr<CDrawBase>> m_objects;
    std::unique_ptr<CDrawBase> m_pCurrent;
    bool m_bDrawing = false;
    UINT m_nTool = 0;
    HCURSOR m_hCursor = nullptr; // the shared system cross: borrowed, never destroyed
};
