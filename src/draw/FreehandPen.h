// CFreehandPen: the freehand pen. While the left button is held it records
// every mouse position it is given, in order, and draws them as one polyline.
#pragma once

#include "draw/DrawBase.h"

#include <vector>

class CFreehandPen : public CDrawBase {
public:
    explicit CFreehandPen(CWnd *owner);

    // Called on every repaint: the polyline through the points, in the pen.
    void Draw(HDC dc) override;
    // Called when the button goes down: the first point of the stroke.
    void OnLButtonDown(UINT flags, POINT point) override;
    // Called for every drag step: appends the point, however close to the last.
    void OnMouseMove(UINT flags, POINT point) override;
    // Called when the button comes up: the release point is not part of the stroke.
    void OnLButtonUp(UINT flags, POINT point) override;

    const std::vector<POINT> &Points() const { return m_points; }

private:
    std::vector<POINT> m_points;
};
