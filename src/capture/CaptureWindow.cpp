#include "capture/CaptureWindow.h"

#include "capture/CaptureGeometry.h"
#include "capture/CaptureSurface.h"
#include "classlib/Dpi.h"
#include "draw/BoxShapes.h"
#include "picture/Image.h"
#include "res/resource.h"

#include <windowsx.h>

#include <algorithm>
#include <utility>

namespace {

// Alpha of the black sheet: the live screen shows through it darkened.
constexpr BYTE kSheetAlpha = 100;

void MakeTranslucent(HWND wnd) {
    ::SetWindowLongPtrW(wnd, GWL_EXSTYLE, ::GetWindowLongPtrW(wnd, GWL_EXSTYLE) | WS_EX_LAYERED);
    ::SetLayeredWindowAttributes(wnd, 0, kSheetAlpha, LWA_ALPHA);
}

POINT PointOf(LPARAM lp) { return POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}; }

} // namespace

CCaptureWindow::CCaptureWindow(CString file, CWnd *parent) : CDialog(IDD_CAPTURE, parent), m_strFile(std::move(file)) {}

CCaptureWindow::~CCaptureWindow() = default;

BOOL CCaptureWindow::OnInitDialog() {
    CDialog::OnInitDialog();
    // Both sides take the full-screen width: on a landscape screen the square
    // reaches past the bottom edge, so the taskbar strip is covered too. The
    // metrics at this window's dpi are device pixels, as the desktop's DC is.
    const UINT dpi = gm::WindowDpi(m_hWnd);
    const int w = gm::SystemMetricForDpi(SM_CXFULLSCREEN, dpi);
    const int h = w;

    {
        gm::WindowDC desktop(::GetDesktopWindow());
        gm::MemoryDC mem(::CreateCompatibleDC(desktop.get()));
        m_bmpScreen.reset(::CreateCompatibleBitmap(desktop.get(), w, h));
        gm::SelectScope select(mem.get(), m_bmpScreen.get());
        // Only what lies on the screen: Wine copies nothing at all from a
        // source rectangle that reaches past it. The rest is never seen; black.
        const int onScreen = std::min(h, gm::SystemMetricForDpi(SM_CYSCREEN, dpi));
        ::PatBlt(mem.get(), 0, onScreen, w, h - onScreen, BLACKNESS);
        ::BitBlt(mem.get(), 0, 0, w, onScreen, desktop.get(), 0, 0, SRCCOPY);
    }

    MakeTranslucent(m_hWnd);
    // No taskbar button.
    const LONG_PTR exStyle = ::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE);
    ::SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, (exStyle & ~WS_EX_APPWINDOW) | WS_EX_TOOLWINDOW);
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                   SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::MoveWindow(m_hWnd, 0, 0, w, h, TRUE);
    // DS_SYSMODAL makes a dialog topmost on Windows; Wine 8 ignores it, so say it here.
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

    if (!m_hCursor)
        m_hCursor.reset(
            static_cast<HCURSOR>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDC_CAPTURE_CURSOR),
                                              IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE)));

    m_pSurface = std::make_unique<CCaptureSurface>(*this);
    m_pSurface->Create(IDD_CAPTURE_SURFACE, this);

    ::SetForegroundWindow(m_hWnd);
    ::BringWindowToTop(m_hWnd);
    return TRUE;
}

bool CCaptureWindow::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT &result) {
    // Every kind of WM_CTLCOLOR* gets the black sheet's brush.
    if (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC) {
        if (!m_brBack) m_brBack.reset(::CreateSolidBrush(RGB(0, 0, 0)));
        result = reinterpret_cast<LRESULT>(m_brBack.get());
        return true;
    }
    switch (msg) {
    case WM_SETCURSOR:
        ::SetCursor(m_hCursor.get());
        result = TRUE;
        return true;
    case WM_LBUTTONDOWN: OnLButtonDown(PointOf(lp)); break;
    case WM_MOUSEMOVE: OnMouseMove(static_cast<UINT>(wp), PointOf(lp)); break;
    case WM_LBUTTONUP: EndSelection(PointOf(lp)); break;
    case WM_LBUTTONDBLCLK: OnLButtonDblClk(PointOf(lp)); break;
    case WM_DESTROY: OnDestroy(); break;
    }
    return CDialog::OnMessage(msg, wp, lp, result);
}

BOOL CCaptureWindow::PreTranslateMessage(MSG *msg) {
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) {
        CancelSelection();
        return TRUE;
    }
    // Enter accepts a selection and does nothing without one; taken here so
    // that it does not depend on the dialog manager's search for a default button.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
        Accept();
        return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}

void CCaptureWindow::OnLButtonDown(POINT point) {
    if (m_bSelected || m_bDragging) return;
    m_ptStart = m_ptEnd = point;
    m_rcSel = {};
    m_bDragging = true;
}

void CCaptureWindow::MoveSurface(POINT start, POINT end) const {
    // The window sits at (0, 0) without a frame, but say what is meant.
    RECT rect = SurfaceRect(NormalizedBox(start, end), gm::WindowDpi(m_hWnd));
    ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT *>(&rect), 2);
    ::MoveWindow(m_pSurface->m_hWnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
    ::RedrawWindow(m_pSurface->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CCaptureWindow::ShowSurfaceTo(POINT point) {
    if (m_pSurface) {
        MoveSurface(m_ptStart, point);
        ::ShowWindow(m_pSurface->m_hWnd, SW_SHOW);
    }
    m_ptEnd = point;
    m_rcSel = NormalizedBox(m_ptStart, m_ptEnd);
}

void CCaptureWindow::OnMouseMove(UINT flags, POINT point) {
    if (m_bSelected || !m_bDragging || !(flags & MK_LBUTTON)) return;
    ShowSurfaceTo(point);
}

void CCaptureWindow::EndSelection(POINT point) {
    if (m_bSelected || !m_bDragging) return;
    ShowSurfaceTo(point);
    if (m_pSurface) ::BringWindowToTop(m_pSurface->m_hWnd);
    m_bSelected = true;
    m_bDragging = false;
}

void CCaptureWindow::EndDrag(const RECT &surfaceOnScreen) {
    RECT surface = surfaceOnScreen;
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT *>(&surface), 2);
    EndSelection(SurfaceCornerInDragDirection(surface, m_ptStart, m_ptEnd));
}

void CCaptureWindow::OnLButtonDblClk(POINT point) {
    if (::PtInRect(&m_rcSel, point)) Accept();
}

void CCaptureWindow::Accept() {
    if (!m_bSelected || !m_pSurface) return;
    HRESULT saved = E_FAIL;
    {
        // The surface covers the selection and shows exactly what is to be
        // taken, annotations included; this window's own pixels are only the black sheet.
        CImage image;
        image.Attach(m_pSurface->Picture());
        saved = image.Save(m_strFile.c_str());
    }
    if (SUCCEEDED(saved)) {
        EndDialog(IDOK);
        return;
    }
    // Ending with IDOK after a failed save would have the main window load an
    // older capture, or nothing, as if this one had been taken.
    m_hrSave = saved;
    Cancel();
}

void CCaptureWindow::Cancel() { EndDialog(IDCANCEL); }

void CCaptureWindow::OnOK() { Accept(); }

void CCaptureWindow::OnCancel() { Cancel(); }

void CCaptureWindow::PlaceSurface(POINT start, POINT end) {
    if (!m_pSurface) return;
    MoveSurface(start, end);
    // Hiding the surface discards its drawings and hides the toolbar.
    ::ShowWindow(m_pSurface->m_hWnd, SW_HIDE);
}

void CCaptureWindow::CancelSelection() {
    if (!m_bSelected) {
        Cancel();
        return;
    }
    PlaceSurface(m_ptStart, m_ptEnd);
    m_rcSel = {};
    m_ptStart = m_ptEnd = {};
    m_bSelected = false;
    // The surface that had the keyboard is hidden now.
    ::SetFocus(m_hWnd);
}

void CCaptureWindow::OnDestroy() {
    // The surface goes first: it paints from the frozen screen.
    if (m_pSurface) {
        m_pSurface->DestroyWindow();
        m_pSurface.reset();
    }
    m_hCursor.reset();
    m_bmpScreen.reset();
}
