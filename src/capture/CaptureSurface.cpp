#include "capture/CaptureSurface.h"

#include "capture/CaptureGeometry.h"
#include "capture/CaptureOwner.h"
#include "capture/CaptureToolbar.h"
#include "capture/ScreenGrabber.h"
#include "classlib/Dpi.h"
#include "draw/BoxShapes.h"
#include "draw/FreehandPen.h"
#include "picture/Image.h"
#include "res/resource.h"

#include <windowsx.h>

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);

std::unique_ptr<CDrawBase> MakeToolObject(UINT tool, CWnd *owner, UINT *brushStyle) {
    switch (tool) {
    case TOOL_PEN: *brushStyle = BS_SOLID; return std::make_unique<CFreehandPen>(owner);
    case TOOL_RECTANGLE: *brushStyle = BS_HOLLOW; return std::make_unique<CRectangle>(owner);
    case TOOL_ELLIPSE: *brushStyle = BS_HOLLOW; return std::make_unique<CCircle>(owner);
    default: return nullptr;
    }
}

POINT PointOf(LPARAM lp) { return POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}; }

} // namespace

CCaptureSurface::CCaptureSurface(CaptureOwner &session) : CDialog(IDD_CAPTURE_SURFACE), m_pCaptureOwner(&session) {}

CCaptureSurface::~CCaptureSurface() = default;

BOOL CCaptureSurface::OnInitDialog() {
    CDialog::OnInitDialog();
    m_pCurrent.reset();
    m_bDrawing = false;
    m_nTool = TOOL_PEN;
    m_pBar = std::make_unique<CCaptureToolbar>(*this, *m_pCaptureOwner);
    m_pBar->Create(IDD_CAPTURE_TOOLBAR, this);
    return TRUE;
}

bool CCaptureSurface::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT &result) {
    switch (msg) {
    case WM_ERASEBKGND:
        Paint(reinterpret_cast<HDC>(wp));
        result = TRUE;
        return true;
    case WM_LBUTTONDBLCLK: m_pCaptureOwner->Accept(); break;
    case WM_LBUTTONDOWN: OnLButtonDown(static_cast<UINT>(wp), PointOf(lp)); break;
    case WM_MOUSEMOVE: OnMouseMove(static_cast<UINT>(wp), PointOf(lp)); break;
    case WM_LBUTTONUP: OnLButtonUp(static_cast<UINT>(wp), PointOf(lp)); break;
    case WM_SHOWWINDOW:
        // Every way of hiding the surface throws the drawings away.
        if (!wp) {
            ClearObjects();
            if (m_pBar) ::ShowWindow(m_pBar->m_hWnd, SW_HIDE);
        }
        break;
    case WM_SIZE:
    case WM_MOVE:
        // A new selection of the same size moves without resizing: follow both.
        MoveToolbar();
        break;
    case WM_SETCURSOR:
        if (!m_hCursor) m_hCursor = ::LoadCursorW(nullptr, IDC_CROSS);
        ::SetCursor(m_hCursor);
        result = TRUE;
        return true;
    case WM_DESTROY:
        if (m_pBar) {
            m_pBar->DestroyWindow();
            m_pBar.reset();
        }
        m_hCursor = nullptr;
        ClearObjects();
        break;
    }
    return CDialog::OnMessage(msg, wp, lp, result);
}

void CCaptureSurface::Paint(HDC dc) {
    RECT window{};
    ::GetWindowRect(m_hWnd, &window);
    const int w = window.right - window.left;
    const int h = window.bottom - window.top;

    gm::MemoryDC back(::CreateCompatibleDC(dc));
    gm::Bitmap backBitmap(::CreateCompatibleBitmap(dc, w, h));
    gm::SelectScope selectBack(back.get(), backBitmap.get());
    {
        // The frozen screen belongs to the capture window; borrowed for this copy only.
        gm::MemoryDC frozen(::CreateCompatibleDC(dc));
        gm::SelectScope selectFrozen(frozen.get(), m_pCaptureOwner->FrozenScreen());
        ::BitBlt(back.get(), 0, 0, w, h, frozen.get(), window.left, window.top, SRCCOPY);
    }

    // Objects leave their pen and brush selected: the DC gets its own back
    // before they can be deleted.
    const int saved = ::SaveDC(back.get());
    for (auto &[id, object] : m_objects) object->Draw(back.get());
    if (m_pCurrent) m_pCurrent->Draw(back.get());
    ::RestoreDC(back.get(), saved);

    // The frame, inside the margin at every dpi, and the handles over it.
    const UINT dpi = gm::WindowDpi(m_hWnd);
    gm::Brush red(::CreateSolidBrush(kRed));
    for (const RECT &band : FrameBands(w, h, dpi)) ::FillRect(back.get(), &band, red.get());
    for (const RECT &square : HandleSquares(w, h, dpi)) ::FillRect(back.get(), &square, red.get());

    ::BitBlt(dc, 0, 0, w, h, back.get(), 0, 0, SRCCOPY);
}

void CCaptureSurface::OnLButtonDown(UINT flags, POINT point) {
    if (m_bDrawing) return;
    m_bDrawing = true;
    if (!m_pCurrent) SetTool(m_nTool);
    if (m_pCurrent) m_pCurrent->OnLButtonDown(flags, point);
}

void CCaptureSurface::OnMouseMove(UINT flags, POINT point) {
    // The object repaints the surface itself.
    if (m_bDrawing && m_pCurrent) m_pCurrent->OnMouseMove(flags, point);
}

void CCaptureSurface::OnLButtonUp(UINT flags, POINT point) {
    {
        // Finishes a selection drag that ends over the surface; nothing otherwise.
        RECT window{};
        ::GetWindowRect(m_hWnd, &window);
        m_pCaptureOwner->EndDrag(window);
    }
    if (m_pBar) ::ShowWindow(m_pBar->m_hWnd, SW_SHOW);
    if (!m_bDrawing) return;
    if (m_pCurrent) m_pCurrent->OnLButtonUp(flags, point);
    m_bDrawing = false;
    if (m_pCurrent) {
        const CString id = m_pCurrent->GetId();
        m_objects[id] = std::move(m_pCurrent);
    }
    Invalidate(TRUE);
}

void CCaptureSurface::SetTool(UINT code) {
    m_nTool = code;
    DrawRecord record = BlankDrawRecord();
    if (m_pCurrent) {
        // Attributes carry over to the new object; its points do not.
        const DrawRecord &old = m_pCurrent->Record();
        record.logPen = old.logPen;
        record.logBrush = old.logBrush;
        m_pCurrent.reset();
    }
    UINT brushStyle = BS_SOLID;
    std::unique_ptr<CDrawBase> object = MakeToolObject(code, this, &brushStyle);
    if (object) {
        record.kind = object->Record().kind;
        object->Record() = record;
        object->Record().logBrush.lbStyle = brushStyle;
        object->Record().logPen.lopnColor = kRed;
    }
    m_pCurrent = std::move(object);
    Invalidate(TRUE);
}

void CCaptureSurface::Undo() {
    if (!m_objects.empty()) {
        // The greatest id: the finished object with the highest address, not
        // necessarily the one finished last.
        m_objects.erase(std::prev(m_objects.end()));
        if (m_objects.empty()) m_pCurrent.reset();
    }
    Invalidate(TRUE);
}

void CCaptureSurface::ClearObjects() {
    m_pCurrent.reset();
    m_objects.clear();
    // A stroke released off the surface left this set: with its object gone,
    // the next press must start a new one.
    m_bDrawing = false;
}

gm::Bitmap CCaptureSurface::Picture() {
    // The grab reads what the surface shows: finish a repaint still pending.
    ::UpdateWindow(m_hWnd);
    RECT inside{};
    GetClientRect(&inside);
    const int margin = SurfaceMargin(gm::WindowDpi(m_hWnd));
    ::InflateRect(&inside, -margin, -margin);
    gm::Bitmap bitmap;
    CScreenGrabber().CaptureRect(&inside, &bitmap, this);
    return bitmap;
}

void CCaptureSurface::OnOK() { m_pCaptureOwner->CancelSelection(); }

void CCaptureSurface::OnCancel() { m_pCaptureOwner->CancelSelection(); }

void CCaptureSurface::MoveToolbar() const {
    if (!m_pBar) return;
    RECT window{};
    ::GetWindowRect(m_hWnd, &window);
    const RECT bar = ToolbarRect(window, m_pBar->ButtonsExtent(), gm::WindowDpi(m_hWnd));
    ::MoveWindow(m_pBar->m_hWnd, bar.left, bar.top, bar.right - bar.left, bar.bottom - bar.top, TRUE);
}
