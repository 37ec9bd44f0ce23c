// The grab of a window's pixels into a bitmap, read back with GetDIBits and
// compared with the pattern the window paints.
#include "CaptureDriver.h"

#include "capture/CaptureGeometry.h"
#include "capture/ScreenGrabber.h"
#include "classlib/Handles.h"
#include "support/Harness.h"

#include <gtest/gtest.h>

#include <vector>

using namespace captest;

namespace {

// A default Grab is 0 x 0 with no pixels, which is also what a failed Read returns. The pixels lie
// row after row without padding, so At finds (3, 2) of a 200-wide grab at index 403. At checks no
// bounds; its callers must stay inside width and height.
struct Grab {
    int width = 0, height = 0;
    std::vector<uint32_t> bgra;
    COLORREF At(int x, int y) const {
        const uint32_t v = bgra[static_cast<size_t>(y) * width + x];
        // A pixel read as a 32-bit value is 0xAARRGGBB, while a COLORREF is 0x00BBGGRR. The
        // channels are therefore taken apart and put together again, and the top byte is dropped:
        // 0x00112233 becomes RGB(0x11, 0x22, 0x33), which is 0x00332211.
        return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }
};

// Only borrows the bitmap, so the caller still has to free it. GetDIBits needs a bitmap that is
// not selected into any device context.
Grab Read(HBITMAP bitmap) {
    Grab g;
    BITMAP bm{};
    // A null or stale handle ends here with the empty Grab, and the size checks in ExpectPattern
    // then report it.
    if (!::GetObjectW(bitmap, sizeof(bm), &bm)) return g;
    g.width = bm.bmWidth;
    g.height = bm.bmHeight;
    g.bgra.resize(static_cast<size_t>(g.width) * g.height);
    // At takes row 0 as the top one, so the header has to ask for top-down rows. At 32 bits a row
    // needs no padding, and width * height values hold the whole image.
    BITMAPINFO bmi = gmtest::TopDown32BitInfo(g.width, g.height);
    gm::WindowDC screen;
    ::GetDIBits(screen.get(), bitmap, 0, g.height, g.bgra.data(), &bmi, DIB_RGB_COLORS);
    return g;
}

class ScreenGrabberTest : public testing::Test {
protected:
    void SetUp() override {
        // The grab reads what the window has painted, so nothing may start before it is shown. A
        // fatal failure here also keeps the test body from running.
        ASSERT_TRUE(pattern.WaitUntilShown());
        window.Attach(pattern.Window());
    }
    // The window handle belongs to pattern. Members are destroyed in reverse order, window first,
    // so the handle is taken out of the wrapper before its destructor runs.
    void TearDown() override { window.Detach(); }

    // Grabs rect and checks the bitmap against the pattern from origin on.
    void ExpectPattern(const Grab &g, POINT origin, int width, int height) {
        // These leave only this helper, not the test that called it, and they keep the loop below
        // from indexing past the pixels of a smaller grab.
        ASSERT_EQ(width, g.width);
        ASSERT_EQ(height, g.height);
        // Mismatches are counted, so a bad 200 x 100 grab gives one failure with a number instead
        // of up to 20000 of them.
        int wrong = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) wrong += g.At(x, y) != PatternColor(origin.x + x, origin.y + y);
        EXPECT_EQ(0, wrong);
    }

    PatternScreen pattern;
    CWnd window;
};

TEST_F(ScreenGrabberTest, CopiesTheRectangleOfTheClientArea) {
    // Right and bottom are exclusive: 237 - 37 = 200 wide and 121 - 21 = 100 high.
    const RECT rect{37, 21, 237, 121};
    gm::Bitmap bitmap;
    EXPECT_TRUE(CScreenGrabber().CaptureRect(&rect, &bitmap, &window));
    ExpectPattern(Read(bitmap.get()), {37, 21}, 200, 100);
}

TEST_F(ScreenGrabberTest, AnEmptyRectangleTakesTheWholeClientArea) {
    RECT client{};
    ::GetClientRect(pattern.Window(), &client);
    // Empty in three ways: no width, no height, and both edges reversed (right 20 before left 30).
    // Each must give the full client area from (0, 0), not from the rectangle's own corner.
    for (const RECT &empty : {RECT{50, 50, 50, 90}, RECT{10, 40, 60, 40}, RECT{30, 30, 20, 20}}) {
        gm::Bitmap bitmap;
        CScreenGrabber().CaptureRect(&empty, &bitmap, &window);
        ExpectPattern(Read(bitmap.get()), {0, 0}, client.right, client.bottom);
    }
}

TEST_F(ScreenGrabberTest, ARectanglePastTheClientAreaKeepsItsSize) {
    RECT client{};
    ::GetClientRect(pattern.Window(), &client);
    // Reaches 30 pixels past the right edge and 5 past the bottom: 10 + 30 = 40 wide, 20 + 5 = 25
    // high. Only the size is checked, as the pattern does not cover the part outside.
    const RECT rect{client.right - 10, client.bottom - 20, client.right + 30, client.bottom + 5};
    gm::Bitmap bitmap;
    CScreenGrabber().CaptureRect(&rect, &bitmap, &window);
    const Grab g = Read(bitmap.get());
    EXPECT_EQ(40, g.width);
    EXPECT_EQ(25, g.height);
}

TEST_F(ScreenGrabberTest, TheCallerOwnsTheBitmapAndNothingElseIsLeft) {
    const long before = gm::LiveHandles();
    const RECT rect{0, 0, 16, 16};
    gm::Bitmap bitmap;
    {
        // The inner block destroys the grabber before the handles are counted, so the one extra
        // handle can only be the bitmap the caller holds.
        CScreenGrabber grabber;
        grabber.CaptureRect(&rect, &bitmap, &window);
    }
    EXPECT_EQ(static_cast<DWORD>(OBJ_BITMAP), ::GetObjectType(bitmap.get()));
    EXPECT_EQ(before + 1, gm::LiveHandles());
    bitmap.reset();
    EXPECT_EQ(before, gm::LiveHandles());
}

TEST(CaptureGeometry, HandlesSitInTheCornersAndSideMiddles) {
    const auto squares = HandleSquares(41, 30);
    // Clockwise from the top left corner. A middle handle starts at half the free length, rounded
    // down: (41 - 4) / 2 = 18 across and (30 - 4) / 2 = 13 down.
    const RECT want[8] = {{0, 0, 4, 4},     {18, 0, 22, 4},   {37, 0, 41, 4}, {37, 13, 41, 17},
                          {37, 26, 41, 30}, {18, 26, 22, 30}, {0, 26, 4, 30}, {0, 13, 4, 17}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(want[i].left, squares[i].left) << i;
        EXPECT_EQ(want[i].top, squares[i].top) << i;
        EXPECT_EQ(want[i].right, squares[i].right) << i;
        EXPECT_EQ(want[i].bottom, squares[i].bottom) << i;
    }
}

TEST(CaptureGeometry, ToolbarIsRightAlignedUnderTheSurfaceAndFitsItsButtons) {
    const RECT surface{100, 50, 400, 250};
    // Buttons of 138 x 22 fit within the least size, 144 x 24, so that size is used. The 167 x 25
    // ones below exceed it both ways and set the size themselves. The right edge stays at 400, so
    // a wider bar grows to the left.
    const RECT small = ToolbarRect(surface, SIZE{138, 22});
    EXPECT_EQ(400 - 144, small.left);
    EXPECT_EQ(254, small.top);
    EXPECT_EQ(400, small.right);
    EXPECT_EQ(254 + 24, small.bottom);
    const RECT large = ToolbarRect(surface, SIZE{167, 25});
    EXPECT_EQ(400 - 167, large.left);
    EXPECT_EQ(254 + 25, large.bottom);
}

// The sizes at each display scale, from their 96-dpi values: margin and handle
// 4, toolbar 144 x 24, scaled by 1, 1.5 and 2.
TEST(CaptureGeometry, EveryLengthScalesWithTheDpi) {
    const struct {
        UINT dpi;
        int margin, barWidth, barHeight;
        int handle, handleX, handleY; // the middle handles' left and top on a 41 x 30 surface
    } cases[] = {
        {96, 4, 144, 24, 4, 18, 13},
        {144, 6, 216, 36, 6, 17, 12},
        {192, 8, 288, 48, 8, 16, 11},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.dpi);
        // At 144 dpi the margin of 6 turns the rectangle into {94, 44, 406, 256}. The bar then
        // starts at 406 - 216 = 190 across and 256 + 6 = 262 down.
        const RECT surface = SurfaceRect(RECT{100, 50, 400, 250}, c.dpi);
        EXPECT_EQ(100 - c.margin, surface.left);
        EXPECT_EQ(50 - c.margin, surface.top);
        EXPECT_EQ(400 + c.margin, surface.right);
        EXPECT_EQ(250 + c.margin, surface.bottom);
        EXPECT_EQ(c.margin, SurfaceMargin(c.dpi));

        // Buttons smaller than the toolbar's own size, then larger.
        const RECT bar = ToolbarRect(surface, SIZE{c.barWidth - 6, c.barHeight - 2}, c.dpi);
        EXPECT_EQ(surface.right - c.barWidth, bar.left);
        EXPECT_EQ(surface.bottom + c.margin, bar.top);
        EXPECT_EQ(surface.right, bar.right);
        EXPECT_EQ(surface.bottom + c.margin + c.barHeight, bar.bottom);
        const RECT wide = ToolbarRect(surface, SIZE{c.barWidth + 23, c.barHeight + 1}, c.dpi);
        EXPECT_EQ(surface.right - c.barWidth - 23, wide.left);
        EXPECT_EQ(surface.bottom + c.margin + c.barHeight + 1, wide.bottom);

        // The surface stays 41 x 30 while the handles grow, so the middle ones move towards the
        // origin: at 144 dpi (41 - 6) / 2 gives 17 and (30 - 6) / 2 gives 12.
        const int s = c.handle, x = c.handleX, y = c.handleY;
        const RECT want[8] = {{0, 0, s, s},           {x, 0, x + s, s},         {41 - s, 0, 41, s},
                              {41 - s, y, 41, y + s}, {41 - s, 30 - s, 41, 30}, {x, 30 - s, x + s, 30},
                              {0, 30 - s, s, 30},     {0, y, s, y + s}};
        const auto squares = HandleSquares(41, 30, c.dpi);
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(want[i].left, squares[i].left) << i;
            EXPECT_EQ(want[i].top, squares[i].top) << i;
            EXPECT_EQ(want[i].right, squares[i].right) << i;
            EXPECT_EQ(want[i].bottom, squares[i].bottom) << i;
        }
    }
}

} // namespace
