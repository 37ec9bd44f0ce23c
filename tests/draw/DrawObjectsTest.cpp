// The annotation shapes as logic: ids, the button-flag rules, the Shift rules
// of rectangle and ellipse, and the pen's stroke.
#include "draw/BoxShapes.h"
#include "draw/FreehandPen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The flags word of a mouse message sent while the left button is held. The tests hand it straight
// to the handlers, so no real mouse is needed; passing 0 or MK_SHIFT alone stands for a message
// without the button.
constexpr UINT kDrag = MK_LBUTTON;
constexpr UINT kShiftDrag = MK_LBUTTON | MK_SHIFT;

// POINT has no equality of its own. The comparisons sit inside EXPECT_TRUE because an operator in
// an unnamed namespace is visible to this code but not to the gtest templates behind EXPECT_EQ.
bool operator==(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }

// A plain window as the shapes' owner, so repaint requests can be seen.
class OwnerWindow {
public:
    // The window must be visible, since a hidden one collects no update region. A new window
    // starts out needing paint, so it is validated at once and RepaintAsked() begins as false.
    OwnerWindow() {
        m_wnd.Attach(::CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr,
                                       ::GetModuleHandleW(nullptr), nullptr));
        Validate();
    }
    // Detach() gives the handle back first, so m_wnd no longer holds it when its own destructor
    // runs.
    ~OwnerWindow() { ::DestroyWindow(m_wnd.Detach()); }
    CWnd *Wnd() { return &m_wnd; }
    void Validate() const { ::ValidateRect(m_wnd.m_hWnd, nullptr); }
    // A null rectangle asks just whether the update region is empty. Asking does not clear it, so
    // a test calls Validate() before the step it wants to observe.
    bool RepaintAsked() const { return ::GetUpdateRect(m_wnd.m_hWnd, nullptr, FALSE) != FALSE; }

private:
    CWnd m_wnd;
};

TEST(DrawObjectId, IsTheWordAndTheAddressInUpperCaseHexPaddedToAPointer) {
    // A pointer has two hex digits per byte. In a 64-bit build that is 16, and 1A2F takes four of
    // them, leaving 12 zeros; in a 32-bit build it leaves 4.
    const std::wstring padding(sizeof(void *) * 2 - 4, L'0');
    EXPECT_EQ(L"capturescreen:" + padding + L"1A2F", DrawObjectId(0x1A2F));
    EXPECT_EQ(L"capturescreen:" + std::wstring(sizeof(void *) * 2, L'0'), DrawObjectId(0));
    EXPECT_EQ(L"capturescreen:" + std::wstring(sizeof(void *) * 2, L'F'), DrawObjectId(~std::uintptr_t{0}));
}

TEST(DrawObjectId, ObjectsGetTheirAddressOnceAndSortByIt) {
    // The vector keeps all four shapes alive together. If one were freed before the next was made,
    // the two could share an address and so an id.
    std::vector<std::unique_ptr<CDrawBase>> shapes;
    shapes.push_back(std::make_unique<CFreehandPen>(nullptr));
    shapes.push_back(std::make_unique<CRectangle>(nullptr));
    shapes.push_back(std::make_unique<CCircle>(nullptr));
    shapes.push_back(std::make_unique<CFreehandPen>(nullptr));

    std::vector<std::pair<CString, std::uintptr_t>> ids;
    for (auto &shape : shapes) {
        const CString first = shape->GetId();
        EXPECT_EQ(first, shape->GetId());
        EXPECT_EQ(DrawObjectId(reinterpret_cast<std::uintptr_t>(shape.get())), first);
        // 14 is the length of "capturescreen:", so an id has 30 characters in a 64-bit build.
        EXPECT_EQ(14 + sizeof(void *) * 2, first.size());
        ids.emplace_back(first, reinterpret_cast<std::uintptr_t>(shape.get()));
    }
    // Ordering the ids as text orders the objects by address.
    std::sort(ids.begin(), ids.end());
    // This holds because the digits are padded to one width: unpadded, "9" would sort after "10".
    // Upper-case letters also follow the digits in character order. After the sort, comparing
    // neighbours is enough to cover the whole list.
    for (size_t i = 1; i < ids.size(); ++i) {
        EXPECT_NE(ids[i - 1].first, ids[i].first);
        EXPECT_LT(ids[i - 1].second, ids[i].second);
    }
}

// The records are read before any mouse input, so these are the values construction leaves. The
// brush starts solid, not hollow, so a box that should be an outline must have its brush style
// changed.
TEST(DrawRecord, StartsAsASolidBlackPenOfWidthOneWithTheClassKind) {
    CFreehandPen pen(nullptr);
    CRectangle rect(nullptr);
    CCircle circle(nullptr);
    EXPECT_EQ(2, pen.Record().kind);
    EXPECT_EQ(3, rect.Record().kind);
    EXPECT_EQ(5, circle.Record().kind);
    const DrawRecord &r = rect.Record();
    EXPECT_EQ(static_cast<UINT>(PS_SOLID), r.logPen.lopnStyle);
    EXPECT_EQ(1, r.logPen.lopnWidth.x);
    EXPECT_EQ(RGB(0, 0, 0), r.logPen.lopnColor);
    EXPECT_EQ(static_cast<UINT>(BS_SOLID), r.logBrush.lbStyle);
    EXPECT_EQ(RGB(0, 0, 0), r.logBrush.lbColor);
    EXPECT_TRUE(r.start == POINT{} && r.end == POINT{});
    EXPECT_EQ(0, r.page);
}

// The record's pen is a 96-dpi one: drawn at 1.5 and 2 times the pixels, its
// width grows by as much (rounded to nearest, half up); the rest is the record's.
TEST(PenForDpi, ScalesOnlyTheWidth) {
    // Width 1 at 120 dpi is 1.25 and stays 1, while at 144 dpi it is 1.5 and becomes 2; width 3 at
    // 144 dpi is 4.5 and becomes 5. Width 0 stays 0 and is not raised to 1.
    const struct {
        int width;
        UINT dpi;
        int drawn;
    } cases[] = {
        {1, 96, 1}, {1, 120, 1}, {1, 144, 2}, {1, 192, 2}, {3, 144, 5}, {3, 192, 6}, {0, 192, 0}, {2, 96, 2},
    };
    for (const auto &c : cases) {
        // GDI does not use the y part of the width; the 7 is there to show that it is copied
        // unscaled.
        const LOGPEN pen{PS_DASH, {c.width, 7}, RGB(255, 0, 0)};
        const LOGPEN drawn = PenForDpi(pen, c.dpi);
        EXPECT_EQ(c.drawn, drawn.lopnWidth.x) << c.width << " at " << c.dpi;
        EXPECT_EQ(7, drawn.lopnWidth.y);
        EXPECT_EQ(static_cast<UINT>(PS_DASH), drawn.lopnStyle);
        EXPECT_EQ(RGB(255, 0, 0), drawn.lopnColor);
    }
}

TEST(DrawFlags, WithoutTheLeftButtonPressAndMoveChangeNothingAndRepaintNothing) {
    OwnerWindow owner;
    CRectangle rect(owner.Wnd());
    CCircle circle(owner.Wnd());
    CFreehandPen pen(owner.Wnd());
    // The element type is spelled out because the three pointers have different types, so a bare
    // braced list could not be deduced.
    for (CDrawBase *shape : std::initializer_list<CDrawBase *>{&rect, &circle, &pen}) {
        shape->OnLButtonDown(MK_SHIFT, {5, 6});
        EXPECT_TRUE(shape->Record().start == POINT{});
        shape->OnLButtonDown(kDrag, {10, 10});
        // Clears whatever the press, or the previous shape's drag, left to repaint, so the check
        // below sees the two moves alone.
        owner.Validate();
        shape->OnMouseMove(MK_SHIFT, {50, 60});
        shape->OnMouseMove(0, {70, 80});
        // The end equals the press point, which also shows that a press sets the end as well as
        // the start.
        EXPECT_TRUE(shape->Record().end == (POINT{10, 10}));
        EXPECT_FALSE(owner.RepaintAsked());
        shape->OnMouseMove(kDrag, {40, 40});
        EXPECT_TRUE(owner.RepaintAsked()) << "a drag step repaints the owner";
    }
    // The press at (10, 10) and the drag to (40, 40); the press and the moves without the button
    // added no point.
    EXPECT_EQ(2u, pen.Points().size());
}

TEST(DrawFlags, TheReleaseMovesABoxEndOnlyWhenTheButtonIsStillDown) {
    CRectangle rect(nullptr);
    rect.OnLButtonDown(kDrag, {10, 10});
    rect.OnMouseMove(kDrag, {30, 40});
    // Windows normally reports a release with the button flag already clear, so the end stays
    // where the last move put it.
    rect.OnLButtonUp(0, {90, 90});
    EXPECT_TRUE(rect.Record().end == (POINT{30, 40}));
    // No new press comes before this release: the flag alone decides, not a remembered drag.
    rect.OnLButtonUp(kDrag, {50, 55});
    EXPECT_TRUE(rect.Record().end == (POINT{50, 55}));
}

struct ShiftCase {
    const char *what;
    bool circle;
    POINT pointer; // relative to the start (100, 100)
    POINT end;     // relative to the start
};

// The table's cases run under the suite name Cases/ShiftRule, apart from the plain ShiftRule test
// further down, so a filter for one does not select the other.
class ShiftRule : public testing::TestWithParam<ShiftCase> {};

TEST_P(ShiftRule, MovesTheEnd) {
    const ShiftCase &c = GetParam();
    std::unique_ptr<CDrawBase> shape;
    if (c.circle)
        shape = std::make_unique<CCircle>(nullptr);
    else
        shape = std::make_unique<CRectangle>(nullptr);
    // A start away from the origin tells an offset from an absolute position: pointer {-25, 33}
    // arrives as (75, 133).
    const POINT start{100, 100};
    shape->OnLButtonDown(kDrag, start);
    // The press had no Shift, so the rule is taken from the flags of the move itself.
    shape->OnMouseMove(kShiftDrag, {start.x + c.pointer.x, start.y + c.pointer.y});
    EXPECT_EQ(start.x + c.end.x, shape->Record().end.x) << c.what;
    EXPECT_EQ(start.y + c.end.y, shape->Record().end.y) << c.what;
    EXPECT_TRUE(shape->Record().start == start);
}

// For the rectangle each axis is judged alone: an offset below 10 either way becomes 0, and 10 is
// kept. For the ellipse both offsets take the smaller distance and keep their own sign: {30, -12}
// gives 12, hence {12, -12}, and {0, 25} gives 0, a point.
INSTANTIATE_TEST_SUITE_P(Cases, ShiftRule,
                         testing::Values(ShiftCase{"rectangle 9 right snaps to width 0", false, {9, 40}, {0, 40}},
                                         ShiftCase{"rectangle 10 right keeps width 10", false, {10, 40}, {10, 40}},
                                         ShiftCase{"rectangle 9 left snaps too", false, {-9, 40}, {0, 40}},
                                         ShiftCase{"rectangle axes snap independently", false, {40, -9}, {40, 0}},
                                         ShiftCase{"rectangle near the start collapses", false, {3, -4}, {0, 0}},
                                         ShiftCase{"rectangle far away is unchanged", false, {-25, 33}, {-25, 33}},
                                         ShiftCase{"ellipse up right: circle of 12", true, {30, -12}, {12, -12}},
                                         ShiftCase{"ellipse down left", true, {-7, 20}, {-7, 7}},
                                         ShiftCase{"ellipse straight below: a point", true, {0, 25}, {0, 0}},
                                         ShiftCase{"ellipse up left", true, {-15, -40}, {-15, -15}}));

TEST(ShiftRule, WithoutShiftBothShapesTakeThePointer) {
    CRectangle rect(nullptr);
    CCircle circle(nullptr);
    for (CDrawBase *shape : std::initializer_list<CDrawBase *>{&rect, &circle}) {
        shape->OnLButtonDown(kDrag, {100, 100});
        // The offset {3, 30} would change under either Shift rule, to {0, 30} for the rectangle
        // and {3, 3} for the ellipse, so a rule applied without Shift would show.
        shape->OnMouseMove(kDrag, {103, 130});
        EXPECT_TRUE(shape->Record().end == (POINT{103, 130}));
    }
}

TEST(DrawRecord, DraggingUpAndLeftKeepsTheRawPoints) {
    CRectangle rect(nullptr);
    rect.OnLButtonDown(kDrag, {80, 90});
    rect.OnMouseMove(kDrag, {20, 30});
    EXPECT_TRUE(rect.Record().start == (POINT{80, 90}));
    EXPECT_TRUE(rect.Record().end == (POINT{20, 30}));
    // The record keeps the drag's direction, so code that needs a left-to-right, top-to-bottom box
    // has to go through NormalizedBox, which orders each axis: x 80 and 20 become left 20 and
    // right 80.
    const RECT box = NormalizedBox(rect.Record().start, rect.Record().end);
    EXPECT_EQ((RECT{20, 30, 80, 90}).left, box.left);
    EXPECT_EQ(30, box.top);
    EXPECT_EQ(80, box.right);
    EXPECT_EQ(90, box.bottom);
}

// A repeated point is kept and Shift has no effect on the pen. A move without the button adds
// nothing, nor does a release, even one with the flag set.
TEST(Pen, AppendsEveryPointInOrderAndNotTheRelease) {
    CFreehandPen pen(nullptr);
    pen.OnLButtonDown(kDrag, {5, 5});
    pen.OnMouseMove(kDrag, {6, 5});
    pen.OnMouseMove(kDrag, {6, 5});
    pen.OnMouseMove(MK_LBUTTON | MK_SHIFT, {7, 9});
    pen.OnMouseMove(0, {50, 50});
    pen.OnLButtonUp(0, {60, 60});
    pen.OnLButtonUp(kDrag, {61, 61});
    const std::vector<POINT> expected{{5, 5}, {6, 5}, {6, 5}, {7, 9}};
    // Stops the test on a different count, so the loop below cannot index past the stroke.
    ASSERT_EQ(expected.size(), pen.Points().size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_TRUE(pen.Points()[i] == expected[i]) << i;
    EXPECT_TRUE(pen.Record().start == (POINT{5, 5}));
    EXPECT_TRUE(pen.Record().end == (POINT{5, 5})) << "the pen never moves its end";
}

// The press itself stores the first point, so a stroke is not empty even without a move.
TEST(Pen, APressAndReleaseWithoutMoveIsOnePoint) {
    CFreehandPen pen(nullptr);
    pen.OnLButtonDown(kDrag, {12, 13});
    pen.OnLButtonUp(0, {12, 13});
    EXPECT_EQ(1u, pen.Points().size());
}

} // namespace
