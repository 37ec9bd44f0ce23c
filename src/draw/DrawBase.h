// Names in src/draw: CDrawBase and DrawRecord (this header); CBoxShape, the
// base of CRectangle and CCircle, the rectangle and the ellipse (BoxShapes.h);
// CFreehandPen, the freehand pen (FreehandPen.h).
//
// CDrawBase: the root of the annotation shapes drawn on the capture's
// annotation surface. Each object keeps its geometry and GDI attributes in one
// DrawRecord, draws itself into a device context and follows the mouse through
// the three handlers the surface calls while the user draws it.
#pragma once

#include "classlib/Handles.h"
#include "classlib/String.h"
#include "classlib/Wnd.h"

#include <cstdint>

// Kinds fixed by each shape class.
enum DrawKind : int {
    kDrawPen = 2,
    kDrawRectangle = 3,
    kDrawCircle = 5,
};

// Everything the surface copies from one object to the next as a unit.
struct DrawRecord {
    int kind;
    POINT start; // where the shape was begun, owner client coordinates
    POINT end;   // where it currently ends
    LOGPEN logPen;
    LOGBRUSH logBrush;
    int page; // always 0: the surface has one page and draws every object
};

// A record with every field zero but a pen width of 1: a solid black pen and brush.
DrawRecord BlankDrawRecord();

// The pen a record's 96-dpi pen is drawn with at dpi: its width scaled, so a
// stroke is as thick on screen at every display scale. Width 0 (always one
// pixel) stays 0.
LOGPEN PenForDpi(const LOGPEN &pen, UINT dpi);

// "capturescreen:" and the address in upper-case hex, zero-padded to a pointer's width.
CString DrawObjectId(std::uintptr_t address);

class CDrawBase {
public:
    // The owner is the window the object is drawn in; it is not owned.
    explicit CDrawBase(CWnd *owner);
    virtual ~CDrawBase();
    CDrawBase(const CDrawBase &) = delete;
    CDrawBase &operator=(const CDrawBase &) = delete;

    // Called on every repaint: remakes the pen (at the owner's dpi; at 96 dpi
    // without an owner) and the brush from the record and leaves them selected
    // in dc; the caller restores its DC (SaveDC/RestoreDC).
    virtual void Draw(HDC dc);
    // Called once when the left button goes down on the owner.
    virtual void OnLButtonDown(UINT flags, POINT point);
    // Called for every mouse move while the button is held; each shape has its own.
    virtual void OnMouseMove(UINT flags, POINT point) = 0;
    // Called once when the button comes up; flags are the button-up's.
    virtual void OnLButtonUp(UINT flags, POINT point);

    // The object's id, made from its address on first use.
    CString GetId();

    DrawRecord &Record() { return m_record; }
    const DrawRecord &Record() const { return m_record; }

protected:
    // Repaints the owner's whole client area with erasing.
    void InvalidateOwner() const;

    gm::Pen m_pen;
    gm::Brush m_brush;
    CString m_id;
    DrawRecord m_record;
    CWnd *m_owner;
};
