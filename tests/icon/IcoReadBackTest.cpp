// The platform as an independent reader: an .ico written by the engine is
// loaded back image by image, and its colours and mask must be the ones built.
#include "icon/IconTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace icontest;

namespace {

// The bitmap's pixels as 0x00RRGGBB, top row first.
std::vector<uint32_t> ReadPixels(HBITMAP bitmap, int w, int h) {
    BITMAPINFO bmi{};
    bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    gm::WindowDC screen;
    if (GetDIBits(screen.get(), bitmap, 0, h, px.data(), &bmi, DIB_RGB_COLORS) != h) px.clear();
    for (uint32_t &p : px) p &= 0xFFFFFF;
    return px;
}

COLORREF AsColorRef(uint32_t rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

struct Case { int size, bits; COLORREF transparent; };

// Loads the image of img's size from the file and compares it with img.
void ExpectLoadedAsBuilt(const std::wstring &path, const Case &c, const IconImage &img) {
    SCOPED_TRACE(testing::Message() << c.size << "x" << c.size << "x" << c.bits);
    gm::Icon icon(static_cast<HICON>(LoadImageW(nullptr, path.c_str(), IMAGE_ICON, c.size, c.size, LR_LOADFROMFILE)));
    ASSERT_TRUE(icon);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon.get(), &info));
    const gm::Bitmap color(info.hbmColor);
    const gm::Bitmap mask(info.hbmMask);
    ASSERT_TRUE(mask);
    std::vector<uint32_t> colors, masks;
    if (color) {
        BITMAP bm{};
        GetObjectW(color.get(), sizeof bm, &bm);
        ASSERT_EQ(bm.bmWidth, c.size);
        ASSERT_EQ(bm.bmHeight, c.size);
        colors = ReadPixels(color.get(), c.size, c.size);
        masks = ReadPixels(mask.get(), c.size, c.size);
    } else {
        // A black and white image becomes a monochrome icon: one bitmap of
        // twice the height, the AND mask above the XOR image.
        ASSERT_EQ(c.bits, 1);
        masks = ReadPixels(mask.get(), c.size, 2 * c.size);
        ASSERT_FALSE(masks.empty());
        colors.assign(masks.begin() + c.size * c.size, masks.end());
        masks.resize(static_cast<size_t>(c.size) * c.size);
    }
    ASSERT_FALSE(colors.empty());
    ASSERT_FALSE(masks.empty());
    int transparent = 0;
    for (int y = 0; y < c.size; ++y)
        for (int x = 0; x < c.size; ++x) {
            const size_t at = static_cast<size_t>(y) * c.size + x;
            const COLORREF built = BuiltColor(img, x, y);
            const COLORREF loaded = AsColorRef(colors[at]);
            if (c.bits == 16) ASSERT_TRUE(SameIn5Bits(loaded, built)) << x << "," << y;
            else ASSERT_EQ(loaded, built) << x << "," << y;
            ASSERT_EQ(masks[at] == 0xFFFFFF, MaskBit(img, x, y)) << x << "," << y;
            transparent += MaskBit(img, x, y);
        }
    // Both transparent and opaque pixels, so the mask was really compared.
    EXPECT_GT(transparent, 0);
    EXPECT_LT(transparent, c.size * c.size);
}

} // namespace

TEST(IcoReadBack, PlatformLoadsEveryImageAsItWasBuilt) {
    const std::vector<std::vector<Case>> files = {
        {{16, 1, RGB(255, 255, 255)}, {20, 4, RGB(0, 128, 0)}, {24, 8, RGB(255, 0, 0)},
         {32, 16, RGB(0, 0, 0)}, {48, 24, RGB(255, 0, 255)}, {64, 32, RGB(255, 0, 255)}},
        // Wine chooses among several images by the entry's width byte, where
        // 256 is 0; alone in its file the 256 image is chosen on both platforms.
        {{256, 32, RGB(255, 0, 255)}},
    };
    // Diagonal bands holding every transparent colour above and two others.
    const COLORREF bands[] = {RGB(255, 255, 255), RGB(255, 0, 0), RGB(255, 0, 255),
                              RGB(0, 0, 0),       RGB(0, 128, 0), RGB(30, 60, 200)};
    const gm::Bitmap picture = MakePicture(48, 48, [&](int x, int y) { return bands[(x / 8 + y / 8) % 6]; });
    TempFolder folder;

    for (size_t f = 0; f < files.size(); ++f) {
        std::vector<IconImage> images;
        for (const Case &c : files[f]) {
            images.push_back(Build(picture.get(), c.size, c.size, c.bits, c.transparent));
            ASSERT_NE(images.back().imageBytes, nullptr) << c.size;
        }
        IconResource set;
        set.imageCount = static_cast<uint32_t>(images.size());
        set.images = images.data();
        const std::wstring path = folder / (L"readback" + std::to_wstring(f) + L".ico");
        ASSERT_TRUE(CFcmIcon().SaveIconFile(path.c_str(), set));
        for (size_t i = 0; i < images.size(); ++i) ExpectLoadedAsBuilt(path, files[f][i], images[i]);
    }
}
