// The box shapes: a rectangle and an ellipse in the box spanned by the record's
// start and end points. CBoxShape holds what they share (the Shift rule that
// snaps to the start) and is never made by itself.
#pragma once

#include "draw/DrawBase.h"

// The ordered box of two points: left <= right, top <= bottom.
RECT NormalizedBox(POINT a, POINT b);
// Shift on a box: each axis of point within 10 pixels of start snaps to it.
POINT SnapToStart(POINT start, POINT point);
// Shift on an ellipse: the square of the smaller distance, in the point's quadrant.
POINT SquareFromStart(POINT start, POINT point);

class CBoxShape : public CDrawBase {
public:
    using CDrawBase::CDrawBase;
    // Called for every drag step: Shift snaps to the start, the button moves the end.
    void OnMouseMove(UINT flags, POINT point) override;

protected:
    // Sets the end and repaints, when the left button is down.
    void MoveEnd(UINT flags, POINT point);
};

class CRectangle : public CBoxShape {
public:
    explicit CRectangle(CWnd *owner);
    // Called on every repaint: outline in the pen, inside in the brush.
    void Draw(HDC dc) override;
};

class CCircle : public CBoxShape {
public:
    explicit CCircle(CWnd *owner);
    // Called on every repaint: the ellipse in the box.
    void Draw(HDC dc) override;
    // Called for every drag step: Shift makes the box a square.
    void OnMouseMove(UINT flags, POINT point) override;
};
