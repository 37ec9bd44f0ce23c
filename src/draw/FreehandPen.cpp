#include "draw/FreehandPen.h"

CFreehandPen::CFreehandPen(CWnd *owner) : CDrawBase(owner) { m_record.kind = kDrawPen; }

void CFreehandPen::Draw(HDC dc) {
    CDrawBase::Draw(dc);
    if (m_points.empty()) return;
    ::MoveToEx(dc, m_points.front().x, m_points.front().y, nullptr);
    for (size_t i = 1; i < m_points.size(); ++i) ::LineTo(dc, m_points[i].x, m_points[i].y);
}

void CFreehandPen::OnLButtonDown(UINT flags, POINT point) {
    CDrawBase::OnLButtonDown(flags, point);
    if (flags & MK_LBUTTON) m_points.push_back(point);
}

void CFreehandPen::OnMouseMove(UINT flags, POINT point) {
    if (!(flags & MK_LBUTTON)) return;
    m_points.push_back(point);
    InvalidateOwner();
}

void CFreehandPen::OnLButtonUp(UINT, POINT) {}
