#include "controls/ButtonST.h"

#include <windowsx.h>

namespace {

// An icon's size from its hotspot, which is its centre. False when the icon
// cannot be read; the bitmaps GetIconInfo hands out are freed either way.
bool ReadIconSize(HICON icon, int *width, int *height) {
    ICONINFO info{};
    if (!::GetIconInfo(icon, &info)) return false;
    gm::Bitmap mask(info.hbmMask);
    gm::Bitmap color(info.hbmColor);
    *width = 2 * static_cast<int>(info.xHotspot);
    *height = 2 * static_cast<int>(info.yHotspot);
    return true;
}

void FillSolid(HDC dc, const RECT &rc, COLORREF color) {
    gm::Brush brush(::CreateSolidBrush(color));
    ::FillRect(dc, &rc, brush.get());
}

void Frame(HDC dc, const RECT &rc, COLORREF color) {
    gm::Brush brush(::CreateSolidBrush(color));
    ::FrameRect(dc, &rc, brush.get());
}

// A one-pixel rectangle: top and left in one colour, right and bottom in another.
void Draw3dRect(HDC dc, const RECT &rc, COLORREF topLeft, COLORREF bottomRight) {
    FillSolid(dc, {rc.left, rc.top, rc.right - 1, rc.top + 1}, topLeft);
    FillSolid(dc, {rc.left, rc.top, rc.left + 1, rc.bottom - 1}, topLeft);
    FillSolid(dc, {rc.right - 1, rc.top, rc.right, rc.bottom}, bottomRight);
    FillSolid(dc, {rc.left, rc.bottom - 1, rc.right, rc.bottom}, bottomRight);
}

} // namespace

CButtonST::CButtonST()
    : m_faceActive(::GetSysColor(COLOR_BTNFACE)), m_textActive(::GetSysColor(COLOR_BTNTEXT)),
      m_faceNormal(::GetSysColor(COLOR_BTNFACE)), m_textNormal(::GetSysColor(COLOR_BTNTEXT)) {}

CButtonST::~CButtonST() {
    // The window may outlive us: it must stop calling into an object whose icons are gone.
    UnsubclassWindow();
}

void CButtonST::ClearIcons() {
    for (IconSlot &slot : m_icons) {
        slot.icon.reset();
        slot.width = 0;
        slot.height = 0;
    }
}

bool CButtonST::SetIcons(gm::Icon active, gm::Icon normal) {
    // Every way out below frees them.

    ClearIcons();
    if (active) {
        int width = 0, height = 0;
        if (!ReadIconSize(active.get(), &width, &height)) return false;
        m_icons[0] = {std::move(active), width, height};
        if (normal) {
            if (!ReadIconSize(normal.get(), &width, &height)) {
                ClearIcons();
                return false;
            }
            m_icons[1] = {std::move(normal), width, height};
        }
    }
    if (m_hWnd) ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    return true;
}

void CButtonST::SetCaptionAlign(BYTE align) {
    m_captionAlign = align;
    if (m_hWnd) Invalidate(TRUE);
}

void CButtonST::SetFlatLook(bool flat) {
    m_flat = flat;
    if (m_hWnd) Invalidate(TRUE);
}

void CButtonST::PreSubclassWindow() {
    const DWORD lowStyle = GetStyle() & 0xFF;
    m_isDefault = (lowStyle & BS_DEFPUSHBUTTON) != 0;
    SendMessage(BM_SETSTYLE, lowStyle | BS_OWNERDRAW, TRUE);
    CButton::PreSubclassWindow();
}

void CButtonST::LeaveHover() {
    if (m_flat && m_hover) {
        m_hover = false;
        Invalidate(TRUE);
    }
}

// The flat look's hover: the button holds the mouse capture while the pointer
// is over it, so it sees the move that takes the pointer elsewhere.
void CButtonST::OnMouseMove(WPARAM keys, LPARAM point) {
    const bool leftDown = (keys & MK_LBUTTON) != 0;
    if ((leftDown && !m_hover) || !m_flat) return;

    if (::GetCapture() != m_hWnd && ::GetActiveWindow() && (::GetWindow(m_hWnd, GW_OWNER) || ::GetParent(m_hWnd))) {
        m_hover = true;
        ::SetCapture(m_hWnd);
        Invalidate(TRUE);
        return;
    }

    POINT pt{GET_X_LPARAM(point), GET_Y_LPARAM(point)};
    ClientToScreen(&pt);
    const HWND under = ::WindowFromPoint(pt);
    if (!under || under == m_hWnd) return;
    if (m_hover) {
        m_hover = false;
        Invalidate(TRUE);
    }
    if (!leftDown) ::ReleaseCapture();
}

LRESULT CButtonST::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_MOUSEMOVE: {
        const LRESULT result = Default();
        OnMouseMove(wp, lp);
        return result;
    }
    case WM_KILLFOCUS:
    case WM_CANCELMODE: {
        const LRESULT result = Default();
        LeaveHover();
        return result;
    }
    case WM_ACTIVATE: {
        const LRESULT result = Default();
        if (LOWORD(wp) == WA_INACTIVE) LeaveHover();
        return result;
    }
    case WM_ENABLE: {
        const LRESULT result = Default();
        if (!wp) LeaveHover();
        return result;
    }
    case WM_CAPTURECHANGED:
        if (m_hover) {
            ::ReleaseCapture();
            Invalidate(TRUE);
        }
        return Default();
    case WM_LBUTTONDBLCLK:
        // A fast second click is a click, not a double click.
        return DefWindowProc(WM_LBUTTONDOWN, wp, lp);
    case WM_KEYDOWN:
        // The button's own space-bar press never starts.
        if (wp == VK_SPACE) return 0;
        return Default();
    default: return Default();
    }
}

bool CButtonST::OnChildNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT &result) {
    if (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC) {
        result = reinterpret_cast<LRESULT>(::GetStockObject(NULL_BRUSH));
        return true;
    }
    return CButton::OnChildNotify(msg, wp, lp, result);
}

void CButtonST::PaintFace(HDC dc, const RECT &rc) {
    FillSolid(dc, rc, (m_hover || m_pressed) ? m_faceActive : m_faceNormal);
}

void CButtonST::PaintEdge(HDC dc, const RECT &rc) {
    if (m_pressed)
        Draw3dRect(dc, rc, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
    else
        Draw3dRect(dc, rc, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
}

void CButtonST::DrawEdges3D(HDC dc, const RECT &rc) const {
    if (m_pressed) {
        Frame(dc, rc, ::GetSysColor(COLOR_BTNSHADOW));
        return;
    }
    const int l = rc.left, t = rc.top, r = rc.right, b = rc.bottom;
    struct Edge {
        int color;
        POINT from, corner, to;
    };
    // Each line stops short of its end point, as LineTo does.
    const Edge edges[] = {
        {COLOR_BTNHIGHLIGHT, {l, b - 1}, {l, t}, {r, t}},
        {COLOR_3DLIGHT, {l + 1, b - 1}, {l + 1, t + 1}, {r, t + 1}},
        {COLOR_3DDKSHADOW, {l, b - 1}, {r - 1, b - 1}, {r - 1, t - 1}},
        {COLOR_BTNSHADOW, {l + 1, b - 2}, {r - 2, b - 2}, {r - 2, t}},
    };
    for (const Edge &e : edges) {
        gm::Pen pen(::CreatePen(PS_SOLID, 1, ::GetSysColor(e.color)));
        gm::SelectScope select(dc, pen.get());
        ::MoveToEx(dc, e.from.x, e.from.y, nullptr);
        ::LineTo(dc, e.corner.x, e.corner.y);
        ::LineTo(dc, e.to.x, e.to.y);
    }
}

void CButtonST::DrawIcon(HDC dc, const RECT &item, RECT *caption, bool hasCaption) const {
    if (!m_icons[0].icon) return;
    const IconSlot &slot = (m_hover || m_pressed || !m_icons[1].icon) ? m_icons[0] : m_icons[1];

    RECT image = item;
    if (hasCaption) {
        image.left = item.left + m_marginX;
        caption->left += m_marginX + slot.width;
    } else {
        image.left = item.left + ((item.right - item.left) - slot.width) / 2;
    }
    image.top = item.top + ((item.bottom - item.top) - slot.height) / 2;
    if (m_pressed) ::OffsetRect(&image, 1, 1);

    ::DrawStateW(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(slot.icon.get()), 0, image.left, image.top,
                 image.right - image.left, image.bottom - image.top,
                 DST_ICON | (m_disabled ? DSS_DISABLED : DSS_NORMAL));
}

void CButtonST::DrawCaption(HDC dc, RECT caption, const std::wstring &text) const {
    const UINT align = m_captionAlign == 0 ? DT_LEFT : DT_CENTER;
    if (m_pressed) ::OffsetRect(&caption, 1, 1);

    const RECT area = caption;
    ::DrawTextW(dc, text.c_str(), -1, &caption, DT_CALCRECT | DT_WORDBREAK | align);
    const int dx = ((area.right - area.left) - (caption.right - caption.left)) / 2;
    const int dy = ((area.bottom - area.top) - (caption.bottom - caption.top)) / 2;
    ::OffsetRect(&caption, m_captionAlign == 0 ? m_captionIndent : dx, dy);

    ::SetBkMode(dc, TRANSPARENT);
    if (m_disabled) {
        // Embossed: a highlight copy one pixel down and right, the shadow copy on top.
        ::OffsetRect(&caption, 1, 1);
        ::SetTextColor(dc, ::GetSysColor(COLOR_BTNHIGHLIGHT));
        ::DrawTextW(dc, text.c_str(), -1, &caption, DT_WORDBREAK | align);
        ::OffsetRect(&caption, -1, -1);
        ::SetTextColor(dc, ::GetSysColor(COLOR_BTNSHADOW));
        ::DrawTextW(dc, text.c_str(), -1, &caption, DT_WORDBREAK | align);
    } else {
        const bool active = m_hover || m_pressed;
        ::SetTextColor(dc, active ? m_textActive : m_textNormal);
        ::SetBkColor(dc, active ? m_faceActive : m_faceNormal);
        ::DrawTextW(dc, text.c_str(), -1, &caption, DT_WORDBREAK | align);
    }
}

void CButtonST::DrawItem(LPDRAWITEMSTRUCT dis) {
    const HDC dc = dis->hDC;
    const RECT item = dis->rcItem;
    m_pressed = (dis->itemState & ODS_SELECTED) != 0;
    m_focused = (dis->itemState & ODS_FOCUS) != 0;
    m_disabled = (dis->itemState & ODS_DISABLED) != 0;

    RECT work = item;
    ::SetBkMode(dc, TRANSPARENT);

    if (!m_flat && (m_focused || m_isDefault)) {
        Frame(dc, work, RGB(0, 0, 0));
        ::InflateRect(&work, -1, -1);
    }

    PaintFace(dc, work);

    if (!m_flat)
        DrawEdges3D(dc, work);
    else if (m_drawBorder && (m_pressed || m_hover))
        PaintEdge(dc, work);

    const std::wstring text = GetWindowText();
    RECT caption = item;
    DrawIcon(dc, item, &caption, !text.empty());
    if (!text.empty()) DrawCaption(dc, caption, text);

    if (m_focused && (!m_flat || m_flatFocus)) {
        RECT focus = work;
        ::InflateRect(&focus, -3, -3);
        ::DrawFocusRect(dc, &focus);
    }
}
