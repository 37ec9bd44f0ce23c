// The shapes drawn into a memory DC, with the pixels read back, and the GDI
// objects each one keeps.
#include "draw/BoxShapes.h"
#include "draw/FreehandPen.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// A white 32-bit canvas selected into a memory DC.
class Canvas {
public:
    Canvas(int width, int height) {
        gm::WindowDC screen;
        m_dc.reset(::CreateCompatibleDC(screen.get()));
        // Made from the screen DC on purpose: a fresh memory DC holds a monochrome bitmap, and one
        // compatible with it would have no colours.
        m_bitmap.reset(::CreateCompatibleBitmap(screen.get(), width, height));
        // Saved before the bitmap is selected, so that restoring this state also takes the bitmap
        // out of the DC.
        m_saved = ::SaveDC(m_dc.get());
        ::SelectObject(m_dc.get(), m_bitmap.get());
        RECT all{0, 0, width, height};
        ::FillRect(m_dc.get(), &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    }
    // Runs before the members are destroyed. The bitmap goes first, being declared last, and GDI
    // does not delete a bitmap that is still selected into a DC.
    ~Canvas() { ::RestoreDC(m_dc.get(), m_saved); }
    HDC dc() const { return m_dc.get(); }
    // Outside the canvas GetPixel gives CLR_INVALID, which equals none of the test colours.
    COLORREF At(int x, int y) const { return ::GetPixel(m_dc.get(), x, y); }
    // Puts the DC's own objects back, as the surface does after drawing.
    void Restore() {
        ::RestoreDC(m_dc.get(), m_saved);
        // Restoring used up the saved state, so a new one is taken for the next restore or the
        // destructor. That state predates the bitmap, which is therefore selected again
        // afterwards.
        m_saved = ::SaveDC(m_dc.get());
        ::SelectObject(m_dc.get(), m_bitmap.get());
    }

private:
    gm::MemoryDC m_dc;
    gm::Bitmap m_bitmap;
    int m_saved = 0;
};

// Makes a shape the way a user would, by a press at start and a drag to end, with no owner window.
// The brush is set to hollow because the record's default is solid black and would fill the
// inside.
template <typename Shape> std::unique_ptr<Shape> RedOutline(POINT start, POINT end) {
    auto shape = std::make_unique<Shape>(nullptr);
    shape->Record().logPen.lopnColor = kRed;
    shape->Record().logBrush.lbStyle = BS_HOLLOW;
    shape->OnLButtonDown(MK_LBUTTON, start);
    shape->OnMouseMove(MK_LBUTTON, end);
    return shape;
}

TEST(DrawPixels, RectangleOutlineInThePenInsideLeftAlone) {
    Canvas canvas(100, 100);
    // The shape lives for this statement alone; its pixels stay in the canvas bitmap to be read
    // back.
    RedOutline<CRectangle>({10, 20}, {60, 50})->Draw(canvas.dc());
    EXPECT_EQ(kRed, canvas.At(10, 20));
    EXPECT_EQ(kRed, canvas.At(59, 49));
    EXPECT_EQ(kRed, canvas.At(35, 20));
    EXPECT_EQ(kRed, canvas.At(10, 35));
    EXPECT_EQ(kWhite, canvas.At(35, 35)) << "a hollow brush leaves the inside";
    EXPECT_EQ(kWhite, canvas.At(60, 50)) << "GDI excludes the right and bottom edge";
    EXPECT_EQ(kWhite, canvas.At(9, 19));
}

TEST(DrawPixels, SolidBrushFillsTheInside) {
    Canvas canvas(100, 100);
    auto rect = RedOutline<CRectangle>({10, 10}, {40, 40});
    // Changed after the drag but before Draw, so Draw has to take its brush from the record as it
    // stands at that moment.
    rect->Record().logBrush = {BS_SOLID, kBlue, 0};
    rect->Draw(canvas.dc());
    EXPECT_EQ(kBlue, canvas.At(25, 25));
    EXPECT_EQ(kRed, canvas.At(10, 25));
}

// A shape dragged from one corner and from the opposite one covers the same pixels.
template <typename Shape> void ExpectMirrorDragsDrawAlike() {
    // Each drag gets its own white canvas, so neither can cover up what the other missed.
    Canvas forward(100, 100), backward(100, 100);
    RedOutline<Shape>({15, 25}, {75, 65})->Draw(forward.dc());
    RedOutline<Shape>({75, 65}, {15, 25})->Draw(backward.dc());
    int red = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            ASSERT_EQ(forward.At(x, y), backward.At(x, y)) << x << "," << y;
            red += forward.At(x, y) == kRed;
        }
    // Two blank canvases would also match, so the outline must really be there. The 60 by 40
    // rectangle alone has 2*60 + 2*40 - 4 = 196 outline pixels.
    EXPECT_GT(red, 100);
}

TEST(DrawPixels, DraggedUpLeftDrawsTheSameAsTheMirrorDrag) {
    {
        // Names the shape in a failure, since the failing line is in the shared helper. An ASSERT
        // there leaves just the helper, so the circle is still tried.
        SCOPED_TRACE("rectangle");
        ExpectMirrorDragsDrawAlike<CRectangle>();
    }
    {
        SCOPED_TRACE("circle");
        ExpectMirrorDragsDrawAlike<CCircle>();
    }
}

TEST(DrawPixels, EllipseTouchesTheBoxMiddlesNotItsCorners) {
    Canvas canvas(100, 100);
    // The odd size gives exact middles: x covers 10 to 70 with middle 40, and y covers 10 to 50
    // with middle 30, as the far edges are excluded.
    RedOutline<CCircle>({10, 10}, {71, 51})->Draw(canvas.dc());
    EXPECT_EQ(kRed, canvas.At(40, 10));
    EXPECT_EQ(kRed, canvas.At(10, 30));
    EXPECT_EQ(kWhite, canvas.At(11, 11));
    EXPECT_EQ(kWhite, canvas.At(40, 30));
}

TEST(DrawPixels, PenDrawsItsPolylineAndOnePointDrawsNothing) {
    Canvas canvas(100, 100);
    auto pen = std::make_unique<CFreehandPen>(nullptr);
    pen->Record().logPen.lopnColor = kRed;
    pen->OnLButtonDown(MK_LBUTTON, {10, 10});
    pen->OnMouseMove(MK_LBUTTON, {50, 10});
    pen->OnMouseMove(MK_LBUTTON, {50, 60});
    pen->Draw(canvas.dc());
    EXPECT_EQ(kRed, canvas.At(10, 10));
    EXPECT_EQ(kRed, canvas.At(30, 10));
    EXPECT_EQ(kRed, canvas.At(50, 35));
    EXPECT_EQ(kWhite, canvas.At(50, 60)) << "LineTo stops before its end point";
    // This is the midpoint of a line from (50, 60) back to (10, 10), so white here shows that the
    // stroke is not closed.
    EXPECT_EQ(kWhite, canvas.At(30, 35));

    Canvas dot(40, 40);
    CFreehandPen single(nullptr);
    single.Record().logPen.lopnColor = kRed;
    single.OnLButtonDown(MK_LBUTTON, {20, 20});
    single.Draw(dot.dc());
    // Every pixel is checked, since the lone point could otherwise have left a mark beside (20,
    // 20).
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) ASSERT_EQ(kWhite, dot.At(x, y)) << x << "," << y;
}

TEST(DrawPixels, RepeatedDrawKeepsOnePenAndOneBrushAndDropsTheOldOnes) {
    // Taken before the shape exists and compared as differences, so handles held elsewhere do not
    // matter.
    const long pens = gm::LiveHandles(gm::HandleKind::Pen);
    const long brushes = gm::LiveHandles(gm::HandleKind::Brush);
    Canvas canvas(60, 60);
    {
        auto rect = RedOutline<CRectangle>({5, 5}, {40, 40});
        // A hollow brush is the stock null brush, which is never deleted: a solid one shows the release.
        rect->Record().logBrush = {BS_SOLID, kBlue, 0};
        rect->Draw(canvas.dc());
        // Draw leaves its pen and brush selected in the DC, which is how the test gets hold of
        // them.
        const HGDIOBJ firstPen = ::GetCurrentObject(canvas.dc(), OBJ_PEN);
        const HGDIOBJ firstBrush = ::GetCurrentObject(canvas.dc(), OBJ_BRUSH);
        EXPECT_EQ(OBJ_PEN, static_cast<int>(::GetObjectType(firstPen)));
        for (int i = 0; i < 5; ++i) rect->Draw(canvas.dc());
        EXPECT_EQ(pens + 1, gm::LiveHandles(gm::HandleKind::Pen));
        EXPECT_EQ(brushes + 1, gm::LiveHandles(gm::HandleKind::Brush));
        // Each Draw deselected the previous pen before deleting it.
        EXPECT_EQ(0u, ::GetObjectType(firstPen));
        // GetObjectType returns 0 for a handle that no longer names an object, so the first brush
        // was really deleted, not merely replaced.
        EXPECT_EQ(0u, ::GetObjectType(firstBrush));
        // Takes the last pen and brush out of the DC before the shape is destroyed at the end of
        // this block, so that they can be deleted with it.
        canvas.Restore();
        const HGDIOBJ lastPen = ::GetCurrentObject(canvas.dc(), OBJ_PEN);
        EXPECT_NE(firstPen, lastPen);
    }
    // Back to the starting counts: the shape released its last pen and brush when it was
    // destroyed.
    EXPECT_EQ(pens, gm::LiveHandles(gm::HandleKind::Pen));
    EXPECT_EQ(brushes, gm::LiveHandles(gm::HandleKind::Brush));
}

TEST(DrawPixels, LaterObjectsPaintOverEarlierOnes) {
    Canvas canvas(60, 60);
    auto first = RedOutline<CRectangle>({10, 10}, {40, 40});
    first->Record().logBrush = {BS_SOLID, kBlue, 0};
    auto second = RedOutline<CRectangle>({20, 20}, {50, 50});
    second->Record().logBrush = {BS_SOLID, RGB(0, 255, 0), 0};
    first->Draw(canvas.dc());
    second->Draw(canvas.dc());
    // (30, 30) lies inside both boxes and shows the second fill, while (15, 15) lies in the first
    // box alone. Paint order is simply the order of the Draw calls.
    EXPECT_EQ(RGB(0, 255, 0), canvas.At(30, 30));
    EXPECT_EQ(kBlue, canvas.At(15, 15));
}

} // namespace
