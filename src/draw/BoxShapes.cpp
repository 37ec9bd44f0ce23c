#include "draw/BoxShapes.h"

#include <algorithm>
#include <cstdlib>

namespace {
constexpr int kSnapDistance = 10;
}

RECT NormalizedBox(POINT a, POINT b) {
    return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

POINT SnapToStart(POINT start, POINT point) {
    if (std::abs(point.x - start.x) < kSnapDistance) point.x = start.x;
    if (std::abs(point.y - start.y) < kSnapDistance) point.y = start.y;
    return point;
}

POINT SquareFromStart(POINT start, POINT point) {
    const LONG d = std::min(std::abs(point.x - start.x), std::abs(point.y - start.y));
    return POINT{point.x > start.x ? start.x + d : start.x - d, point.y > start.y ? start.y + d : start.y - d};
}

void CBoxShape::MoveEnd(UINT flags, POINT point) {
    if (!(flags & MK_LBUTTON)) return;
    m_record.end = point;
    InvalidateOwner();
}

void CBoxShape::OnMouseMove(UINT flags, POINT point) {
    MoveEnd(flags, (flags & MK_SHIFT) ? SnapToStart(m_record.start, point) : point);
}

CRectangle::CRectangle(CWnd *owner) : CBoxShape(owner) { m_record.kind = kDrawRectangle; }

void CRectangle::Draw(HDC dc) {
    CDrawBase::Draw(dc);
    const RECT box = NormalizedBox(m_record.start, m_record.end);
    ::Rectangle(dc, box.left, box.top, box.right, box.bottom);
}

CCircle::CCircle(CWnd *owner) : CBoxShape(owner) { m_record.kind = kDrawCircle; }

void CCircle::Draw(HDC dc) {
    CDrawBase::Draw(dc);
    const RECT box = NormalizedBox(m_record.start, m_record.end);
    ::Ellipse(dc, box.left, box.top, box.right, box.bottom);
}

void CCircle::OnMouseMove(UINT flags, POINT point) {
    MoveEnd(flags, (flags & MK_SHIFT) ? SquareFromStart(m_record.start, point) : point);
}
