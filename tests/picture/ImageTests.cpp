#include "classlib/Dialog.h"
#include "picture/Image.h"
#include "support/Harness.h"
#include "support/PictureBytes.h"

#include <gtest/gtest.h>

#include <vector>

using gmtest::ColorNear;
using gmtest::TempDir;

namespace {

constexpr uint32_t kOpaqueRed = 0xFFFF0000;
constexpr uint32_t kOpaqueBlue = 0xFF0000FF;
constexpr uint32_t kClear = 0x00FF0000;
constexpr uint32_t kHalfGreen = 0x8000FF00;

// 20x10: left third fully transparent, middle third half-transparent green, right third opaque blue.
uint32_t ThreeBands(int x, int) { return x < 7 ? kClear : x < 14 ? kHalfGreen : kOpaqueBlue; }

// Wide picture: left half red, right half blue.
uint32_t RedBlue(int x, int) { return x < 200 ? kOpaqueRed : kOpaqueBlue; }

// Pixels of a bitmap as 0xAARRGGBB, rows top-down, read back by the system.
std::vector<uint32_t> ReadPixels(HBITMAP bitmap, int width, int height) {
    std::vector<uint32_t> px(static_cast<size_t>(width) * height);
    BITMAPINFO bmi = gmtest::TopDown32BitInfo(width, height);
    gm::WindowDC screen;
    if (::GetDIBits(screen.get(), bitmap, 0, static_cast<UINT>(height), px.data(), &bmi, DIB_RGB_COLORS) != height)
        px.clear();
    return px;
}

COLORREF ToColorRef(uint32_t argb) { return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF); }

// A white 32-bit canvas in a memory DC to draw pictures on.
class Canvas {
public:
    Canvas(int width, int height) : m_width(width) {
        BITMAPINFO bmi = gmtest::TopDown32BitInfo(width, height);
        m_dc.reset(::CreateCompatibleDC(nullptr));
        m_bitmap.reset(
            ::CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, reinterpret_cast<void **>(&m_bits), nullptr, 0));
        m_old = ::SelectObject(m_dc.get(), m_bitmap.get());
        ::PatBlt(m_dc.get(), 0, 0, width, height, WHITENESS);
    }
    ~Canvas() { ::SelectObject(m_dc.get(), m_old); }
    HDC dc() const { return m_dc.get(); }
    COLORREF At(int x, int y) const {
        ::GdiFlush();
        return ToColorRef(m_bits[static_cast<size_t>(y) * m_width + x]);
    }

private:
    int m_width;
    gm::MemoryDC m_dc;
    gm::Bitmap m_bitmap;
    HGDIOBJ m_old = nullptr;
    uint32_t *m_bits = nullptr;
};

} // namespace

TEST(ImageTest, PngWithAlphaIsHeldAt32BitsWithItsOwnColours) {
    TempDir dir;
    const std::wstring path = dir.File(L"bands.png");
    ASSERT_TRUE(gmtest::WritePicture(path, 20, 10, ThreeBands));

    CImage img;
    ASSERT_EQ(img.Load(path.c_str()), S_OK);
    EXPECT_FALSE(img.IsNull());
    EXPECT_TRUE(img.HasAlpha());
    EXPECT_EQ(img.GetBPP(), 32);
    EXPECT_EQ(img.GetWidth(), 20);
    EXPECT_EQ(img.GetHeight(), 10);

    const std::vector<uint32_t> px = ReadPixels(img.GetHandle(), 20, 10);
    ASSERT_EQ(px.size(), 200u);
    // Not premultiplied: the half-transparent green keeps its full green.
    EXPECT_EQ(px[3 * 20 + 10], kHalfGreen);
    EXPECT_EQ(px[9 * 20 + 19], kOpaqueBlue);
    EXPECT_EQ(px[0] >> 24, 0u);
}

TEST(ImageTest, OpaquePicturesOfEveryFormatLoadAt24Bits) {
    struct Case {
        const wchar_t *name;
        int tolerance;
    };
    // JPEG is lossy and GIF is reduced to a palette; pure red and blue survive both closely.
    const Case cases[] = {{L"wide.png", 0}, {L"wide.bmp", 0}, {L"wide.gif", 8}, {L"wide.jpg", 24}};
    TempDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.name, c.name + wcslen(c.name)));
        const std::wstring path = dir.File(c.name);
        ASSERT_TRUE(gmtest::WritePicture(path, 400, 100, RedBlue));
        CImage img;
        ASSERT_EQ(img.Load(path.c_str()), S_OK);
        EXPECT_FALSE(img.HasAlpha());
        EXPECT_EQ(img.GetBPP(), 24);
        EXPECT_EQ(img.GetWidth(), 400);
        EXPECT_EQ(img.GetHeight(), 100);
        const std::vector<uint32_t> px = ReadPixels(img.GetHandle(), 400, 100);
        ASSERT_EQ(px.size(), 40000u);
        EXPECT_TRUE(ColorNear(ToColorRef(px[50 * 400 + 50]), RGB(255, 0, 0), c.tolerance));
        EXPECT_TRUE(ColorNear(ToColorRef(px[50 * 400 + 350]), RGB(0, 0, 255), c.tolerance));
    }
}

// Every kind of transparency a picture file can carry is held as alpha; a
// 32-bit BMP whose fourth bytes are all 0 is an opaque picture.
TEST(ImageTest, TransparencyOfEveryKindIsHeldAsAlpha) {
    using namespace picturebytes;
    const std::vector<uint32_t> palette = {0xFFFF0000, 0x0000FF00, 0xFF0000FF};
    auto stripes = [](int x, int) { return x % 3; }; // red, transparent, blue
    auto argb = [](int x, int) { return x % 3 == 0 ? kOpaqueRed : x % 3 == 1 ? 0x00000000u : kHalfGreen; };
    struct Case {
        const wchar_t *name;
        Bytes bytes;
        bool alpha;
        uint32_t pixel0, pixel1; // 0xAARRGGBB of the first two pixels; alpha ignored when opaque
    };
    const Case cases[] = {
        {L"rgba.png", RgbaPng(6, 4, argb), true, kOpaqueRed, 0x00000000},
        {L"palette.png", PalettePng(6, 4, palette, stripes), true, kOpaqueRed, 0x0000FF00},
        {L"index.gif", Gif(6, 4, {0xFF0000, 0x00FF00, 0x0000FF}, 1, stripes), true, kOpaqueRed, 0x0000FF00},
        {L"alpha.bmp", Bmp32(6, 4, argb), true, kOpaqueRed, 0x00000000},
        {L"zero.bmp", Bmp32(6, 4, [](int x, int) { return x % 2 ? 0x000000FFu : 0x00FF0000u; }), false, kOpaqueRed,
         kOpaqueBlue},
        {L"opaque.gif", Gif(6, 4, {0xFF0000, 0x00FF00, 0x0000FF}, -1, [](int x, int) { return x % 2 ? 2 : 0; }), false,
         kOpaqueRed, kOpaqueBlue},
    };
    TempDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.name, c.name + wcslen(c.name)));
        const std::wstring path = dir.File(c.name);
        ASSERT_TRUE(gmtest::WriteBytes(path, std::string(c.bytes.begin(), c.bytes.end())));
        CImage img;
        ASSERT_EQ(img.Load(path.c_str()), S_OK);
        EXPECT_EQ(img.HasAlpha(), c.alpha);
        EXPECT_EQ(img.GetBPP(), c.alpha ? 32 : 24);
        const std::vector<uint32_t> px = ReadPixels(img.GetHandle(), 6, 4);
        ASSERT_EQ(px.size(), 24u);
        const uint32_t mask = c.alpha ? 0xFFFFFFFF : 0x00FFFFFF;
        EXPECT_EQ(px[0] & mask, c.pixel0 & mask);
        if (c.alpha)
            EXPECT_EQ(px[1] >> 24, c.pixel1 >> 24); // what lies under alpha 0 is the decoder's
        else
            EXPECT_EQ(px[1] & mask, c.pixel1 & mask);
    }
}

TEST(ImageTest, WhatDoesNotDecodeLeavesTheHolderEmpty) {
    TempDir dir;
    const std::wstring text = dir.File(L"text.png");
    ASSERT_TRUE(gmtest::WriteBytes(text, "this is not a picture"));
    const std::wstring truncated = dir.File(L"truncated.png");
    ASSERT_TRUE(gmtest::WriteBytes(truncated, std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)));
    const std::wstring missing = dir.File(L"missing.png");

    for (const std::wstring &path : {text, truncated, missing}) {
        CImage img;
        ASSERT_TRUE(gmtest::WritePicture(dir.File(L"ok.png"), 4, 4, RedBlue));
        ASSERT_EQ(img.Load(dir.File(L"ok.png").c_str()), S_OK);
        EXPECT_NE(img.Load(path.c_str()), S_OK);
        EXPECT_TRUE(img.IsNull());
        EXPECT_EQ(img.GetHandle(), nullptr);
        EXPECT_EQ(img.GetWidth(), 0);
        EXPECT_FALSE(img.HasAlpha());
    }
}

TEST(ImageTest, AttachTakesAnExistingBitmapAndDetachGivesItBack) {
    gm::WindowDC screen;
    gm::Bitmap ddb(::CreateCompatibleBitmap(screen.get(), 30, 12));
    ASSERT_TRUE(ddb);
    const HBITMAP raw = ddb.get();

    CImage img;
    img.Attach(std::move(ddb));
    EXPECT_EQ(img.GetHandle(), raw);
    EXPECT_EQ(img.GetWidth(), 30);
    EXPECT_EQ(img.GetHeight(), 12);
    EXPECT_EQ(img.GetBPP(), ::GetDeviceCaps(screen.get(), BITSPIXEL));
    EXPECT_FALSE(img.HasAlpha());

    gm::Bitmap back = img.Detach();
    EXPECT_EQ(back.get(), raw);
    EXPECT_TRUE(img.IsNull());
    EXPECT_EQ(img.GetWidth(), 0);
}

TEST(ImageTest, DrawBlendsAlphaPicturesOverTheBackgroundFromOneCopy) {
    TempDir dir;
    const std::wstring path = dir.File(L"bands.png");
    ASSERT_TRUE(gmtest::WritePicture(path, 20, 10, ThreeBands));
    CImage img;
    ASSERT_EQ(img.Load(path.c_str()), S_OK);
    Canvas canvas(60, 30);
    Canvas white(20, 10);
    const long held = gm::LiveHandles(gm::HandleKind::Bitmap);

    ASSERT_TRUE(img.Draw(canvas.dc(), RECT{0, 0, 60, 30}));
    // Stretched three times; sample the middle of each band.
    EXPECT_EQ(canvas.At(10, 15), RGB(255, 255, 255));
    EXPECT_TRUE(ColorNear(canvas.At(31, 15), RGB(127, 255, 127), 2));
    EXPECT_EQ(canvas.At(52, 15), RGB(0, 0, 255));

    // The premultiplied copy is made at the first paint and kept for the next ones.
    const long afterFirst = gm::LiveHandles(gm::HandleKind::Bitmap);
    EXPECT_EQ(afterFirst, held + 1);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(img.Draw(canvas.dc(), RECT{0, 0, 60, 30}));
    EXPECT_EQ(gm::LiveHandles(gm::HandleKind::Bitmap), afterFirst);
    // Part of the picture from the same copy: the opaque blue band.
    ASSERT_TRUE(img.Draw(canvas.dc(), RECT{0, 0, 60, 30}, RECT{14, 0, 20, 10}));
    EXPECT_EQ(canvas.At(30, 15), RGB(0, 0, 255));
    EXPECT_EQ(gm::LiveHandles(gm::HandleKind::Bitmap), afterFirst);

    // A new picture gets a copy of its own.
    ASSERT_TRUE(gmtest::WritePicture(path, 20, 10, [](int, int) { return 0x80FF0000u; }));
    ASSERT_EQ(img.Load(path.c_str()), S_OK);
    ASSERT_TRUE(img.Draw(white.dc(), RECT{0, 0, 20, 10}));
    EXPECT_TRUE(ColorNear(white.At(5, 5), RGB(255, 127, 127), 2));
    EXPECT_EQ(gm::LiveHandles(gm::HandleKind::Bitmap), afterFirst);
}

TEST(ImageTest, DrawStretchesWholeOrPartOfAnOpaquePicture) {
    TempDir dir;
    const std::wstring path = dir.File(L"wide.bmp");
    ASSERT_TRUE(gmtest::WritePicture(path, 400, 100, RedBlue));
    CImage img;
    ASSERT_EQ(img.Load(path.c_str()), S_OK);

    Canvas whole(100, 100);
    ASSERT_TRUE(img.Draw(whole.dc(), RECT{0, 0, 100, 100}));
    EXPECT_EQ(whole.At(5, 5), RGB(255, 0, 0));
    EXPECT_EQ(whole.At(45, 95), RGB(255, 0, 0));
    EXPECT_EQ(whole.At(55, 5), RGB(0, 0, 255));
    EXPECT_EQ(whole.At(95, 95), RGB(0, 0, 255));

    Canvas part(50, 50);
    ASSERT_TRUE(img.Draw(part.dc(), RECT{0, 0, 50, 50}, RECT{200, 0, 400, 100}));
    EXPECT_EQ(part.At(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(part.At(49, 49), RGB(0, 0, 255));

    EXPECT_FALSE(img.Draw(part.dc(), RECT{0, 0, 50, 50}, RECT{300, 0, 500, 100}));
    EXPECT_FALSE(CImage().Draw(part.dc(), RECT{0, 0, 50, 50}));
}

TEST(ImageTest, SaveChoosesTheEncoderByExtensionAndReloadsEqual) {
    TempDir dir;
    const std::wstring source = dir.File(L"source.png");
    ASSERT_TRUE(gmtest::WritePicture(source, 20, 10, ThreeBands));
    CImage alpha;
    ASSERT_EQ(alpha.Load(source.c_str()), S_OK);

    const std::wstring copy = dir.File(L"copy.PNG");
    ASSERT_EQ(alpha.Save(copy.c_str()), S_OK);
    CImage reloaded;
    ASSERT_EQ(reloaded.Load(copy.c_str()), S_OK);
    EXPECT_TRUE(reloaded.HasAlpha());
    EXPECT_EQ(ReadPixels(reloaded.GetHandle(), 20, 10), ReadPixels(alpha.GetHandle(), 20, 10));

    CImage opaque;
    const std::wstring wide = dir.File(L"wide.png");
    ASSERT_TRUE(gmtest::WritePicture(wide, 400, 100, RedBlue));
    ASSERT_EQ(opaque.Load(wide.c_str()), S_OK);
    struct Case {
        const wchar_t *name;
        const char *signature;
        int tolerance;
    };
    const Case cases[] = {{L"out.bmp", "BM", 0},
                          {L"out.jpeg", "\xFF\xD8", 24},
                          {L"out.gif", "GIF8", 8},
                          {L"out.png", "\x89PNG", 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.name, c.name + wcslen(c.name)));
        const std::wstring out = dir.File(c.name);
        ASSERT_EQ(opaque.Save(out.c_str()), S_OK);
        char head[4] = {};
        FILE *f = _wfopen(out.c_str(), L"rb");
        ASSERT_NE(f, nullptr);
        fread(head, 1, sizeof(head), f);
        fclose(f);
        EXPECT_EQ(std::string(head, strlen(c.signature)), c.signature);

        CImage back;
        ASSERT_EQ(back.Load(out.c_str()), S_OK);
        EXPECT_EQ(back.GetWidth(), 400);
        EXPECT_EQ(back.GetHeight(), 100);
        const std::vector<uint32_t> px = ReadPixels(back.GetHandle(), 400, 100);
        ASSERT_EQ(px.size(), 40000u);
        EXPECT_TRUE(ColorNear(ToColorRef(px[50 * 400 + 50]), RGB(255, 0, 0), c.tolerance));
        EXPECT_TRUE(ColorNear(ToColorRef(px[50 * 400 + 350]), RGB(0, 0, 255), c.tolerance));
    }

    const std::wstring unknown = dir.File(L"out.xyz");
    EXPECT_NE(opaque.Save(unknown.c_str()), S_OK);
    EXPECT_EQ(::GetFileAttributesW(unknown.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(CImage().Save(dir.File(L"empty.png").c_str()), S_OK);
}

TEST(ImageTest, LoadDrawDestroyCyclesGiveBackEveryHandle) {
    TempDir dir;
    const std::wstring alphaPath = dir.File(L"bands.png");
    const std::wstring opaquePath = dir.File(L"wide.jpg");
    ASSERT_TRUE(gmtest::WritePicture(alphaPath, 20, 10, ThreeBands));
    ASSERT_TRUE(gmtest::WritePicture(opaquePath, 400, 100, RedBlue));
    Canvas canvas(40, 40);

    const long before = gm::LiveHandles();
    std::vector<HBITMAP> bitmaps;
    CImage img;
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(img.Load((i % 2 ? alphaPath : opaquePath).c_str()), S_OK);
        EXPECT_EQ(gm::LiveHandles(gm::HandleKind::Bitmap) > 0, true);
        ASSERT_EQ(::GetObjectType(img.GetHandle()), static_cast<DWORD>(OBJ_BITMAP));
        bitmaps.push_back(img.GetHandle());
        ASSERT_TRUE(img.Draw(canvas.dc(), RECT{0, 0, 40, 40}));
        ASSERT_TRUE(img.Draw(canvas.dc(), RECT{0, 0, 40, 40}, RECT{1, 1, 3, 3}));
        if (i % 3 == 0) img.Destroy();
    }
    img.Destroy();
    EXPECT_EQ(gm::LiveHandles(), before);
    // The bitmaps themselves are gone, not only our count of them.
    int live = 0;
    for (HBITMAP bitmap : bitmaps) live += ::GetObjectType(bitmap) != 0;
    EXPECT_EQ(live, 0);
}

TEST(ImagePixelsTest, StridePadsRowsToFourBytesAndRefusesWhatDoesNotFit) {
    struct Case {
        uint64_t width, bits;
        std::optional<uint32_t> stride;
    };
    const Case cases[] = {
        {1, 1, 4},
        {1, 32, 4},
        {32, 1, 4},
        {33, 1, 8},
        {3, 24, 12},
        {5, 16, 12},
        {7, 4, 4},
        {9, 4, 8},
        {400, 24, 1200},
        {7, 32, 28},
        {0x3FFFFFFF, 32, 0xFFFFFFFCu},  // the largest row that fits
        {0x40000000, 32, std::nullopt}, // one pixel more does not
        {0xFFFFFFFFFFFFFFFFull, 32, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.bits);
        EXPECT_EQ(DibStride(c.width, c.bits), c.stride);
    }
}

TEST(ImagePixelsTest, PremultiplyRoundsAndKeepsAlpha) {
    const uint8_t src[] = {255, 128, 0, 128, /**/ 10, 20, 30, 0, /**/ 200, 100, 50, 255, /**/ 255, 255, 255, 1};
    uint8_t dst[16] = {};
    PremultiplyRows(src, 16, dst, 16, 4, 1);
    const uint8_t expected[] = {128, 64, 0, 128, 0, 0, 0, 0, 200, 100, 50, 255, 1, 1, 1, 1};
    EXPECT_EQ(std::vector<uint8_t>(dst, dst + 16), std::vector<uint8_t>(expected, expected + 16));
}

namespace {

// Paints a picture stretched into a fixed area of its client, as the main window's preview does.
class PictureDialog : public CDialog {
public:
    PictureDialog(const DLGTEMPLATE *t, const CImage &picture) : CDialog(t), m_picture(picture) {}
    static constexpr RECT kArea{10, 10, 130, 70};

    bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT &result) override {
        if (msg != WM_PAINT) return CDialog::OnMessage(msg, wp, lp, result);
        gm::PaintDC dc(m_hWnd);
        m_picture.Draw(dc.get(), kArea);
        result = 0;
        return true;
    }

private:
    const CImage &m_picture;
};

} // namespace

TEST(ImageTest, PaintedInAWindowTheTransparentPartShowsTheWindowBackground) {
    TempDir dir;
    const std::wstring path = dir.File(L"bands.png");
    ASSERT_TRUE(gmtest::WritePicture(path, 20, 10, ThreeBands));
    CImage img;
    ASSERT_EQ(img.Load(path.c_str()), S_OK);

    gmtest::DialogTemplate t(L"Preview", 160, 100);
    PictureDialog dlg(t.Get(), img);
    ASSERT_TRUE(dlg.CreateIndirect(t.Get()));
    const gmtest::PixelGrid pixels = gmtest::CaptureClient(dlg.m_hWnd);
    ASSERT_FALSE(pixels.Empty());

    const COLORREF background = ::GetSysColor(COLOR_BTNFACE);
    const RECT &a = PictureDialog::kArea;
    const int y = (a.top + a.bottom) / 2;
    EXPECT_EQ(pixels.GetPixel(a.left + 10, y), background);
    EXPECT_EQ(pixels.GetPixel(a.right - 10, y), RGB(0, 0, 255));
    // Half-transparent green over the background.
    const COLORREF blended = RGB((GetRValue(background) * 127 + 127) / 255,
                                 (255 * 128 + GetGValue(background) * 127 + 127) / 255,
                                 (GetBValue(background) * 127 + 127) / 255);
    EXPECT_TRUE(ColorNear(pixels.GetPixel((a.left + a.right) / 2, y), blended, 2));
    EXPECT_EQ(pixels.GetPixel(a.right + 5, y), background);
}
