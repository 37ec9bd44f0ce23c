// The icon button drawn on the screen: icon and caption placement, pressed,
// disabled and default looks, the flat look's hover, and icon ownership.
#include "controls/ButtonST.h"

#include "ControlHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

namespace {

constexpr int kDefault = 1000;   // default push button with a caption
constexpr int kCaption = 1003;   // push button with a caption
constexpr int kNoCaption = 1010; // push button without a caption
constexpr int kFlat = 1011;      // push button for the flat look

// The tests find icons by exact colour, so each icon is filled with one pure colour that is
// unlikely to be a system colour of the button.
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

COLORREF Sys(int index) { return ::GetSysColor(index); }

// A caption as DrawText lays it out with the button's font: the size it asks
// for, and where its ink falls when drawn at (0, 0).
struct CaptionInk {
    SIZE size;
    RECT ink;
};

// Draws the text off screen with the button's own font and searches the pixels for ink. Only left
// and top of the ink rectangle are worked out; right and bottom stay at -1 and must not be used.
CaptionInk MeasureCaption(HWND button, const std::wstring &text) {
    // Roomy enough for the captions used here. A longer one would wrap at 400 pixels, and the
    // measured size would no longer fit a single line.
    constexpr int kWidth = 400, kHeight = 60;
    CaptionInk result{};
    gm::WindowDC screen(button);
    gm::MemoryDC mem(::CreateCompatibleDC(screen.get()));
    // Made to match the window's DC: a new memory DC holds a one-pixel monochrome bitmap, and a
    // bitmap made to match that would have no colours.
    gm::Bitmap bitmap(::CreateCompatibleBitmap(screen.get(), kWidth, kHeight));
    // Both selections are declared after the DC, the bitmap and so on, and therefore end before
    // them; GDI does not delete a bitmap that is still selected.
    gm::SelectScope selectBitmap(mem.get(), bitmap.get());
    gm::SelectScope selectFont(mem.get(), reinterpret_cast<HFONT>(::SendMessageW(button, WM_GETFONT, 0, 0)));
    RECT all{0, 0, kWidth, kHeight};
    gm::Brush face(::CreateSolidBrush(Sys(COLOR_BTNFACE)));
    ::FillRect(mem.get(), &all, face.get());
    // DT_CALCRECT overwrites the rectangle it is given, and all is needed unchanged for the
    // drawing below.
    RECT calc = all;
    ::DrawTextW(mem.get(), text.c_str(), -1, &calc, DT_CALCRECT | DT_WORDBREAK | DT_LEFT);
    result.size = {calc.right - calc.left, calc.bottom - calc.top};
    ::SetBkMode(mem.get(), TRANSPARENT);
    ::SetTextColor(mem.get(), Sys(COLOR_BTNTEXT));
    ::DrawTextW(mem.get(), text.c_str(), -1, &all, DT_WORDBREAK | DT_LEFT);
    // Starts beyond each limit so that the first ink pixel replaces it. Pixels at x = 5 and then x
    // = 3 leave left at 3.
    result.ink = RECT{INT_MAX, INT_MAX, -1, -1};
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // Only the exact text colour counts; the blended pixels at the edges of smoothed
            // letters are passed over.
            if (::GetPixel(mem.get(), x, y) != Sys(COLOR_BTNTEXT)) continue;
            result.ink.left = std::min<LONG>(result.ink.left, x);
            result.ink.top = std::min<LONG>(result.ink.top, y);
        }
    }
    return result;
}

// The tests share one stage window. Each starts by clearing it and adding plain buttons, which it
// then turns into CButtonST objects as needed.
class ButtonSTTest : public testing::Test {
protected:
    void SetUp() override {
        // Stops here if the stage is not active, because focus and pointer tests would otherwise
        // wait for input that goes to another window.
        ASSERT_TRUE(m_stage.Reset()) << "the stage is not the active window";
        ASSERT_TRUE(
            m_stage.Add(L"Button", kDefault, L"From Picture File", BS_DEFPUSHBUTTON | WS_TABSTOP, {7, 7, 117, 21}));
        ASSERT_TRUE(m_stage.Add(L"Button", kCaption, L"From Screen", BS_PUSHBUTTON | WS_TABSTOP, {7, 25, 117, 39}));
        ASSERT_TRUE(m_stage.Add(L"Button", kNoCaption, L"", BS_PUSHBUTTON | WS_TABSTOP, {7, 45, 48, 70}));
        ASSERT_TRUE(m_stage.Add(L"Button", kFlat, L"Flat", BS_PUSHBUTTON | WS_TABSTOP, {7, 80, 67, 96}));
    }

    void TearDown() override { m_stage.Reset(); }

    HWND Item(int id) const { return m_stage.Item(id); }

    // Subclasses button `id` the way the main dialog sets up its buttons.
    void SetUpButton(CButtonST &button, int id, COLORREF active, COLORREF normal, bool flat = false) {
        // A failed assertion leaves only this helper, not the test that called it; the failure is
        // still reported.
        ASSERT_TRUE(button.SubclassDlgItem(id, &m_stage));
        gm::Icon a = host::SolidIcon(active);
        // CLR_NONE asks for no second icon: slot 1 then gets an empty gm::Icon.
        gm::Icon n = normal == CLR_NONE ? gm::Icon() : host::SolidIcon(normal);
        // Both icons are moved in, so from here on the button owns them and a and n are empty.
        ASSERT_TRUE(button.SetIcons(std::move(a), std::move(n)));
        // 0 puts the caption at the left of its area and 1 in the middle, as the two placement
        // tests show.
        button.SetCaptionAlign(0);
        button.SetFlatLook(flat);
    }

    gmtest::PixelGrid Shot(int id) const {
        ::RedrawWindow(Item(id), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        // Paints at once and then handles what is still queued, so the capture shows the settled
        // state.
        gmtest::PumpMessages();
        return gmtest::CaptureClient(Item(id));
    }

    // BM_SETSTATE changes only the pressed look: no mouse message, no capture and no click comes
    // with it.
    void Press(int id, bool down) const {
        ::SendMessageW(Item(id), BM_SETSTATE, down, 0);
        gmtest::PumpMessages();
    }

    // Pairs of control id and notification code, in order of arrival. Filtering by id keeps
    // notifications of the other buttons out of the comparison.
    std::vector<std::pair<int, int>> CommandsOf(int id) const {
        std::vector<std::pair<int, int>> found;
        for (const auto &c : m_stage.m_commands)
            if (c.first == id) found.push_back(c);
        return found;
    }

    host::Stage &m_stage = host::Stage::Get();
};

TEST_F(ButtonSTTest, SubclassingMakesTheButtonOwnerDrawn) {
    CButtonST button;
    ASSERT_TRUE(button.SubclassDlgItem(kCaption, &m_stage));
    // The button type sits in the low style bits. The control was created as BS_PUSHBUTTON, so
    // attaching the object must have changed it.
    EXPECT_EQ(::GetWindowLongPtrW(Item(kCaption), GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);
}

TEST_F(ButtonSTTest, IconStandsAtTheMarginAndTheCaptionAfterIt) {
    CButtonST button;
    SetUpButton(button, kCaption, kRed, CLR_NONE);
    const gmtest::PixelGrid px = Shot(kCaption);

    const RECT icon = host::Bounds(px, kRed);
    // The icon is 16 pixels wide and starts 3 pixels from the edge, so it ends at 19, where the
    // caption's area begins.
    EXPECT_EQ(icon.left, 3);
    EXPECT_EQ(icon.right - icon.left, 16);
    // Half of the height the icon leaves over: a button 24 pixels high would have it at row 4.
    EXPECT_EQ(icon.top, (px.Height() - 16) / 2);
    EXPECT_EQ(icon.bottom - icon.top, 16);

    // Left-aligned caption: 8 pixels into the area that starts after the
    // icon, centred vertically in the whole button.
    const CaptionInk caption = MeasureCaption(Item(kCaption), L"From Screen");
    // The search leaves out 3 columns and 2 rows at the edges, so that border pixels are not taken
    // for ink.
    const RECT text = host::Bounds(px, Sys(COLOR_BTNTEXT), {3, 2, px.Width() - 3, px.Height() - 2});
    ASSERT_FALSE(host::IsEmpty(text));
    // The text box starts at 3 + 16 + 8 = 27. Ink may begin a little further in, so the measured
    // offset is added: an offset of 1 gives 28.
    EXPECT_EQ(text.left, 3 + 16 + 8 + caption.ink.left);
    EXPECT_EQ(text.top, (px.Height() - caption.size.cy) / 2 + caption.ink.top);
}

TEST_F(ButtonSTTest, CentredCaptionSitsInTheMiddleOfTheAreaAfterTheIcon) {
    CButtonST button;
    SetUpButton(button, kCaption, kRed, CLR_NONE);
    button.SetCaptionAlign(1);
    const gmtest::PixelGrid px = Shot(kCaption);

    const CaptionInk caption = MeasureCaption(Item(kCaption), L"From Screen");
    const RECT text = host::Bounds(px, Sys(COLOR_BTNTEXT), {3, 2, px.Width() - 3, px.Height() - 2});
    ASSERT_FALSE(host::IsEmpty(text));
    // What is left to the right of the icon. With a width of 165 it is 146, and a caption 66 wide
    // starts at 19 + (146 - 66) / 2 = 59, plus its ink offset.
    const int area = px.Width() - (3 + 16);
    EXPECT_EQ(text.left, 3 + 16 + (area - caption.size.cx) / 2 + caption.ink.left);
    EXPECT_EQ(text.top, (px.Height() - caption.size.cy) / 2 + caption.ink.top);
}

TEST_F(ButtonSTTest, IconWithoutCaptionIsCentred) {
    CButtonST button;
    SetUpButton(button, kNoCaption, kRed, CLR_NONE);
    const gmtest::PixelGrid px = Shot(kNoCaption);

    const RECT icon = host::Bounds(px, kRed);
    // Without a caption the 3-pixel margin no longer applies, and the icon is centred across the
    // whole width.
    EXPECT_EQ(icon.left, (px.Width() - 16) / 2);
    EXPECT_EQ(icon.top, (px.Height() - 16) / 2);
    EXPECT_EQ(icon.right - icon.left, 16);
    // An empty caption must leave no text-coloured pixel inside the border.
    EXPECT_TRUE(host::IsEmpty(host::Bounds(px, Sys(COLOR_BTNTEXT), {3, 3, px.Width() - 3, px.Height() - 3})));
}

TEST_F(ButtonSTTest, PressedMovesIconAndCaptionOnePixelRightAndDown) {
    CButtonST button;
    SetUpButton(button, kCaption, kRed, CLR_NONE);
    const gmtest::PixelGrid up = Shot(kCaption);
    // The button stays pressed for the second picture, because BM_SETSTATE holds until it is sent
    // again.
    Press(kCaption, true);
    const gmtest::PixelGrid down = Shot(kCaption);

    const RECT inner{3, 2, up.Width() - 3, up.Height() - 2};
    const RECT iconUp = host::Bounds(up, kRed), iconDown = host::Bounds(down, kRed);
    const RECT textUp = host::Bounds(up, Sys(COLOR_BTNTEXT), inner);
    const RECT textDown = host::Bounds(down, Sys(COLOR_BTNTEXT), inner);
    // Checked first, because comparing edges of rectangles that found nothing would say nothing
    // about movement.
    ASSERT_FALSE(host::IsEmpty(iconUp));
    ASSERT_FALSE(host::IsEmpty(textUp));
    EXPECT_EQ(iconDown.left, iconUp.left + 1);
    EXPECT_EQ(iconDown.top, iconUp.top + 1);
    EXPECT_EQ(textDown.left, textUp.left + 1);
    EXPECT_EQ(textDown.top, textUp.top + 1);
    // The same width shows that the caption was moved as a whole and not clipped at its right
    // side.
    EXPECT_EQ(textDown.right - textDown.left, textUp.right - textUp.left);

    // Raised edges up, one shadow frame down.
    EXPECT_EQ(up.GetPixel(0, up.Height() / 2), Sys(COLOR_BTNHIGHLIGHT));
    // The raised edge is two pixels thick, so its outer and inner lines are checked separately on
    // the left and on the right.
    EXPECT_EQ(up.GetPixel(1, up.Height() / 2), Sys(COLOR_3DLIGHT));
    EXPECT_EQ(up.GetPixel(up.Width() - 1, up.Height() / 2), Sys(COLOR_3DDKSHADOW));
    EXPECT_EQ(up.GetPixel(up.Width() - 2, up.Height() / 2), Sys(COLOR_BTNSHADOW));
    for (POINT p :
         {POINT{0, 0}, POINT{down.Width() - 1, down.Height() / 2}, POINT{down.Width() / 2, down.Height() - 1}})
        EXPECT_EQ(down.GetPixel(p.x, p.y), Sys(COLOR_BTNSHADOW)) << p.x << "," << p.y;
    // The pressed frame is a single pixel: the second column is already the plain face colour.
    EXPECT_EQ(down.GetPixel(1, down.Height() / 2), Sys(COLOR_BTNFACE));
}

TEST_F(ButtonSTTest, DisabledDrawsAGreyedIconAndEmbossedCaption) {
    CButtonST button;
    SetUpButton(button, kCaption, kRed, CLR_NONE);
    ::EnableWindow(Item(kCaption), FALSE);
    const gmtest::PixelGrid px = Shot(kCaption);

    EXPECT_FALSE(host::Contains(px, kRed));
    // The place the icon has when enabled. Greying changes its colours but must leave it there.
    const RECT iconArea{3, (px.Height() - 16) / 2, 3 + 16, (px.Height() - 16) / 2 + 16};
    EXPECT_FALSE(host::IsEmpty(host::Bounds(px, Sys(COLOR_BTNSHADOW), iconArea)));

    // The caption: a shadow copy on top of a highlight copy one pixel right and down.
    const RECT captionArea{3 + 16 + 1, 2, px.Width() - 3, px.Height() - 2};
    // An enabled caption would show here in the text colour, so none of it may be left.
    EXPECT_TRUE(host::IsEmpty(host::Bounds(px, Sys(COLOR_BTNTEXT), captionArea)));
    const RECT shadow = host::Bounds(px, Sys(COLOR_BTNSHADOW), captionArea);
    const RECT light = host::Bounds(px, Sys(COLOR_BTNHIGHLIGHT), captionArea);
    ASSERT_FALSE(host::IsEmpty(shadow));
    ASSERT_FALSE(host::IsEmpty(light));
    // The shadow copy covers parts of the highlight copy, but not its last column and row, which
    // lie one pixel further out. That is why right and bottom are compared, and not left and top.
    EXPECT_EQ(light.right, shadow.right + 1);
    EXPECT_EQ(light.bottom, shadow.bottom + 1);
}

TEST_F(ButtonSTTest, DefaultButtonHasABlackFrameInTheThreeDimensionalLook) {
    // Two buttons, because the default one has its frame from the start while the other has to
    // gain it with the focus.
    CButtonST def, other;
    SetUpButton(def, kDefault, kRed, CLR_NONE);
    SetUpButton(other, kCaption, kRed, CLR_NONE);

    const gmtest::PixelGrid d = Shot(kDefault);
    for (POINT p : {POINT{0, 0}, POINT{0, d.Height() / 2}, POINT{d.Width() / 2, 0},
                    POINT{d.Width() - 1, d.Height() / 2}, POINT{d.Width() / 2, d.Height() - 1}})
        EXPECT_EQ(d.GetPixel(p.x, p.y), RGB(0, 0, 0)) << p.x << "," << p.y;
    // The black frame takes the outermost pixel, which pushes the highlight line one pixel inward.
    EXPECT_EQ(d.GetPixel(1, d.Height() / 2), Sys(COLOR_BTNHIGHLIGHT));

    // Another button has the frame only while it has the focus.
    const gmtest::PixelGrid before = Shot(kCaption);
    EXPECT_EQ(before.GetPixel(0, before.Height() / 2), Sys(COLOR_BTNHIGHLIGHT));
    ::SetFocus(Item(kCaption));
    const gmtest::PixelGrid focused = Shot(kCaption);
    // Before the focus came, this same pixel had the highlight colour.
    EXPECT_EQ(focused.GetPixel(0, focused.Height() / 2), RGB(0, 0, 0));
    EXPECT_EQ(focused.GetPixel(focused.Width() / 2, 0), RGB(0, 0, 0));
    // The focus rectangle: dotted, 3 pixels inside the frame; the caption ends well before it.
    const int focusX = focused.Width() - 1 - 4;
    // Counts pixels that differ from the face along one column. With a width of 100 the frame is
    // at 99, three pixels lie between, and the focus rectangle is at 95. Rows start at 4 to stay
    // clear of the frame and edges.
    auto dotsOn = [&](const gmtest::PixelGrid &px) {
        int dots = 0;
        for (int y = 4; y < px.Height() - 4; ++y) dots += px.GetPixel(focusX, y) != Sys(COLOR_BTNFACE);
        return dots;
    };
    EXPECT_EQ(dotsOn(before), 0);
    // The line is dotted and where its dots fall is not fixed, so any number above zero will do.
    EXPECT_GT(dotsOn(focused), 0);

    // The flat look has no frame, even for the default button.
    def.SetFlatLook(true);
    const gmtest::PixelGrid flat = Shot(kDefault);
    // Even the outermost pixel is plain face colour, so neither a frame nor a raised edge is
    // drawn.
    EXPECT_EQ(flat.GetPixel(0, flat.Height() / 2), Sys(COLOR_BTNFACE));
}

TEST_F(ButtonSTTest, SlotZeroWhilePressedSlotOneOtherwise) {
    CButtonST button;
    // Red goes to slot 0 and green to slot 1, so the colour found in a picture tells which slot
    // was drawn.
    SetUpButton(button, kCaption, kRed, kGreen);
    const gmtest::PixelGrid normal = Shot(kCaption);
    EXPECT_TRUE(host::Contains(normal, kGreen));
    EXPECT_FALSE(host::Contains(normal, kRed));
    Press(kCaption, true);
    const gmtest::PixelGrid pressed = Shot(kCaption);
    EXPECT_TRUE(host::Contains(pressed, kRed));
    EXPECT_FALSE(host::Contains(pressed, kGreen));
}

TEST_F(ButtonSTTest, OneIconIsShownInEveryState) {
    CButtonST button;
    SetUpButton(button, kFlat, kRed, CLR_NONE, true);
    // All 256 pixels are counted, so an icon that was clipped, scaled or partly covered would fail
    // too.
    EXPECT_EQ(host::Count(Shot(kFlat), kRed), 16 * 16);
    Press(kFlat, true);
    EXPECT_EQ(host::Count(Shot(kFlat), kRed), 16 * 16);
    // Released first, so that the next picture shows the hover alone and not a pressed button.
    Press(kFlat, false);
    host::MovePointerTo(host::CentreOf(Item(kFlat)));
    // The flat button takes the mouse capture when the hover starts. Pointer input arrives some
    // time after the move, so the test waits for that sign before it takes a picture.
    ASSERT_TRUE(gmtest::WaitFor([&] { return ::GetCapture() == Item(kFlat); }));
    EXPECT_EQ(host::Count(Shot(kFlat), kRed), 16 * 16);
}

TEST_F(ButtonSTTest, FlatLookRaisesABorderWhileThePointerIsOver) {
    CButtonST button;
    SetUpButton(button, kFlat, kRed, kGreen, true);
    const HWND wnd = Item(kFlat);

    const gmtest::PixelGrid idle = Shot(kFlat);
    EXPECT_TRUE(host::Contains(idle, kGreen));
    // With the pointer elsewhere the flat look draws no border, so opposite corners have the face
    // colour.
    EXPECT_EQ(idle.GetPixel(0, 0), Sys(COLOR_BTNFACE));
    EXPECT_EQ(idle.GetPixel(idle.Width() - 1, idle.Height() - 1), Sys(COLOR_BTNFACE));

    host::MovePointerTo(host::CentreOf(wnd));
    ASSERT_TRUE(gmtest::WaitFor([&] { return ::GetCapture() == wnd; }));
    const gmtest::PixelGrid over = Shot(kFlat);
    // Hovering uses the slot-0 icon, the same one that a pressed button shows.
    EXPECT_TRUE(host::Contains(over, kRed));
    EXPECT_FALSE(host::Contains(over, kGreen));
    EXPECT_EQ(over.GetPixel(0, over.Height() / 2), Sys(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(over.GetPixel(over.Width() / 2, 0), Sys(COLOR_BTNHIGHLIGHT));
    // Light on the left and top, shadow on the right and bottom: the button looks raised, not
    // pressed.
    EXPECT_EQ(over.GetPixel(over.Width() - 1, over.Height() / 2), Sys(COLOR_BTNSHADOW));
    EXPECT_EQ(over.GetPixel(over.Width() / 2, over.Height() - 1), Sys(COLOR_BTNSHADOW));

    // Onto another control of the dialog: the hover ends and the capture goes.
    host::MovePointerTo(host::CentreOf(Item(kCaption)));
    // Waiting for the release matters, because a picture taken too early would still show the
    // hover.
    ASSERT_TRUE(gmtest::WaitFor([&] { return ::GetCapture() == nullptr; }));
    const gmtest::PixelGrid left = Shot(kFlat);
    EXPECT_TRUE(host::Contains(left, kGreen));
    EXPECT_EQ(left.GetPixel(0, left.Height() / 2), Sys(COLOR_BTNFACE));
}

TEST_F(ButtonSTTest, FlatHoverEndsWhenTheButtonIsDisabled) {
    CButtonST button;
    SetUpButton(button, kFlat, kRed, kGreen, true);
    host::MovePointerTo(host::CentreOf(Item(kFlat)));
    ASSERT_TRUE(gmtest::WaitFor([&] { return ::GetCapture() == Item(kFlat); }));
    ::EnableWindow(Item(kFlat), FALSE);
    const gmtest::PixelGrid px = Shot(kFlat);
    // The pointer has not moved, so the border can have gone only because the button was disabled.
    EXPECT_EQ(px.GetPixel(0, px.Height() / 2), Sys(COLOR_BTNFACE));
}

TEST_F(ButtonSTTest, ThreeDimensionalLookHasNoHover) {
    CButtonST flat, solid;
    SetUpButton(flat, kFlat, kRed, kGreen, true);
    SetUpButton(solid, kCaption, kRed, kGreen, false);
    // Taken before the pointer moves, as the picture that the later one must match.
    const gmtest::PixelGrid before = Shot(kCaption);

    // The pointer crosses the flat button first, so its input is known to arrive.
    host::MovePointerTo(host::CentreOf(Item(kFlat)));
    ASSERT_TRUE(gmtest::WaitFor([&] { return ::GetCapture() == Item(kFlat); }));
    host::MovePointerTo(host::CentreOf(Item(kCaption)));
    ASSERT_TRUE(gmtest::WaitFor([&] { return ::GetCapture() == nullptr; }));
    // Messages still waiting for the second button are handled first, so a hover that started late
    // would be caught by the next check.
    gmtest::PumpMessages();

    EXPECT_EQ(::GetCapture(), nullptr);
    const gmtest::PixelGrid after = Shot(kCaption);
    EXPECT_TRUE(host::Contains(after, kGreen));
    EXPECT_FALSE(host::Contains(after, kRed));
    // A border would replace face-coloured pixels with others, so an equal count shows that none
    // was added.
    EXPECT_EQ(host::Count(after, Sys(COLOR_BTNFACE)), host::Count(before, Sys(COLOR_BTNFACE)));
}

TEST_F(ButtonSTTest, IconsAreDestroyedWhenReplacedAndWithTheButton) {
    // Other icons may be alive already, so the tests compare with this count and not with zero.
    const long base = gm::LiveHandles(gm::HandleKind::Icon);
    HICON first = nullptr, second = nullptr, third = nullptr;
    {
        CButtonST button;
        ASSERT_TRUE(button.SubclassDlgItem(kCaption, &m_stage));
        gm::Icon a = host::SolidIcon(kRed), b = host::SolidIcon(kGreen);
        // The raw handles are noted before the move, which leaves a and b empty; they are used
        // later to ask Windows about the icons.
        first = a.get();
        second = b.get();
        ASSERT_TRUE(button.SetIcons(std::move(a), std::move(b)));
        EXPECT_EQ(gm::LiveHandles(gm::HandleKind::Icon), base + 2);

        gm::Icon c = host::SolidIcon(kBlue);
        third = c.get();
        ASSERT_TRUE(button.SetIcons(std::move(c), gm::Icon()));
        // The count was base + 2; both old icons go and one new one comes in, although the new
        // call fills only one slot.
        EXPECT_EQ(gm::LiveHandles(gm::HandleKind::Icon), base + 1);
        ICONINFO info{};
        // GetIconInfo fails for a handle that no longer names an icon, so this asks Windows itself
        // and does not rely on the counter.
        EXPECT_FALSE(::GetIconInfo(first, &info));
        EXPECT_FALSE(::GetIconInfo(second, &info));
        EXPECT_TRUE(host::Contains(Shot(kCaption), kBlue));
    }
    // The button left its scope and took its last icon with it.
    EXPECT_EQ(gm::LiveHandles(gm::HandleKind::Icon), base);
    ICONINFO info{};
    EXPECT_FALSE(::GetIconInfo(third, &info));
}

TEST_F(ButtonSTTest, NoIconEmptiesBothSlots) {
    const long base = gm::LiveHandles(gm::HandleKind::Icon);
    CButtonST button;
    // Set up without the fixture's helper, because this test needs the raw handles before the
    // icons are moved away.
    ASSERT_TRUE(button.SubclassDlgItem(kCaption, &m_stage));
    gm::Icon red = host::SolidIcon(kRed), green = host::SolidIcon(kGreen);
    const HICON before[] = {red.get(), green.get()};
    ASSERT_TRUE(button.SetIcons(std::move(red), std::move(green)));
    gm::Icon normal = host::SolidIcon(kBlue);
    const HICON blue = normal.get();
    // Without a slot-0 icon the slot-1 icon is not kept either.
    EXPECT_TRUE(button.SetIcons(gm::Icon(), std::move(normal)));
    // All three icons must be gone: the two that were shown and the one offered for slot 1. The
    // call still returns true, since having no icon is allowed.
    EXPECT_EQ(gm::LiveHandles(gm::HandleKind::Icon), base);
    for (HICON icon : {before[0], before[1], blue}) {
        ICONINFO info{};
        EXPECT_FALSE(::GetIconInfo(icon, &info)) << "an icon outlives the slots";
    }
    // Drawing has to cope with empty slots and must not use a handle that was kept.
    const gmtest::PixelGrid px = Shot(kCaption);
    EXPECT_FALSE(host::Contains(px, kRed));
    EXPECT_FALSE(host::Contains(px, kGreen));
    EXPECT_FALSE(host::Contains(px, kBlue));
}

TEST_F(ButtonSTTest, AnUnreadableIconIsRefusedAndBothAreDestroyed) {
    const long base = gm::LiveHandles(gm::HandleKind::Icon);
    CButtonST button;
    ASSERT_TRUE(button.SubclassDlgItem(kCaption, &m_stage));
    HICON stale = nullptr;
    {
        gm::Icon gone = host::SolidIcon(kBlue);
        // The number is kept while its icon is destroyed at the end of the block, which gives a
        // handle that can no longer be read.
        stale = gone.get();
    }
    gm::Icon good = host::SolidIcon(kRed);
    const HICON goodHandle = good.get();
    EXPECT_FALSE(button.SetIcons(std::move(good), gm::Icon(stale)));
    // The call takes ownership whether it succeeds or not, so a refusal must destroy the good icon
    // as well.
    EXPECT_EQ(gm::LiveHandles(gm::HandleKind::Icon), base);
    ICONINFO info{};
    EXPECT_FALSE(::GetIconInfo(goodHandle, &info));
    // The refused icon must not be drawn, even though it was readable itself.
    EXPECT_FALSE(host::Contains(Shot(kCaption), kRed));
}

TEST_F(ButtonSTTest, ASecondQuickClickIsAClick) {
    CButtonST button;
    SetUpButton(button, kCaption, kRed, CLR_NONE);
    const HWND wnd = Item(kCaption);
    // Inside the button, because releasing the mouse outside it would not count as a click.
    const LPARAM at = MAKELPARAM(5, 5);
    ::SendMessageW(wnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageW(wnd, WM_LBUTTONUP, 0, at);
    ::SendMessageW(wnd, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    ::SendMessageW(wnd, WM_LBUTTONUP, 0, at);
    gmtest::PumpMessages();
    // Windows replaces the second press of a quick pair with WM_LBUTTONDBLCLK, for which an
    // owner-drawn button would normally report BN_DBLCLK. The list must hold two plain clicks and
    // nothing else.
    const std::vector<std::pair<int, int>> expected{{kCaption, BN_CLICKED}, {kCaption, BN_CLICKED}};
    EXPECT_EQ(CommandsOf(kCaption), expected);
}

TEST_F(ButtonSTTest, TheSpaceBarDoesNotPressTheButton) {
    CButtonST button;
    SetUpButton(button, kCaption, kRed, CLR_NONE);
    const HWND wnd = Item(kCaption);
    ::SetFocus(wnd);
    ::SendMessageW(wnd, WM_KEYDOWN, VK_SPACE, 0x00390001);
    // Asked while the key is still down, because after the release the button would be up in
    // either case.
    EXPECT_EQ(::SendMessageW(wnd, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
    ::SendMessageW(wnd, WM_KEYUP, VK_SPACE, 0xC0390001);
    gmtest::PumpMessages();
    // No notification of any code may have come from the button, so neither the press nor the
    // release of the key counted as a click.
    EXPECT_TRUE(CommandsOf(kCaption).empty());
}

} // namespace
