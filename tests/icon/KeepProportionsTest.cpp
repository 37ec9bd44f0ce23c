// "Keep proportions": the whole picture fitted inside each image, centred, the
// margins transparent. Expected placements are worked out by hand; the fitted
// part is checked against colours drawn in blocks, against the same picture
// built alone at the fitted size, and through the platform's icon loader.
#include "icon/IconBuild.h"
#include "icon/IconPixels.h"
#include "icon/IconTestSupport.h"
#include "icon/ModuleIconFormat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace icontest;

namespace {

const int kFitDepths[] = {1, 4, 8, 16, 24, 32};

BuildChoices KeepChoices(bool smooth, bool png256 = false) {
    BuildChoices choices;
    choices.smoothScaling = smooth;
    choices.pngFor256 = png256;
    choices.keepProportions = true;
    return choices;
}

IconImage BuildFitted(HBITMAP picture, int w, int h, int bits, COLORREF transparent, BuildChoices choices) {
    const IconFormat format{w, h, bits};
    BuiltImages built = BuildImages(picture, {&format, 1}, transparent, choices);
    EXPECT_TRUE(built.ok());
    if (!built.ok()) return IconImage();
    return std::move(built.images.front());
}

// Colour of block (bx, by) of a picture drawn in 2x2 blocks: halving it gives
// these colours whichever pixel of a block is taken or however they are averaged.
COLORREF BlockColour(int bx, int by) { return RGB(8 * bx + 3, 16 * by + 5, 200 - 4 * bx); }

// The image's pixel (x, y) is a transparent margin pixel: masked, black, alpha 0 at 32 bits.
void ExpectMargin(const IconImage &img, int x, int y) {
    EXPECT_TRUE(MaskBit(img, x, y)) << x << "," << y;
    EXPECT_EQ(BuiltColor(img, x, y), RGB(0, 0, 0)) << x << "," << y;
    if (img.colorBits == 32) {
        EXPECT_EQ(BuiltAlpha(img, x, y), 0) << x << "," << y;
    }
}

// The image's pixels from (left, top) on are those of fitted, pixel for pixel.
void ExpectHolds(const IconImage &img, int left, int top, const IconImage &fitted) {
    for (int y = 0; y < fitted.height; ++y)
        for (int x = 0; x < fitted.width; ++x) {
            ASSERT_EQ(BuiltColor(img, left + x, top + y), BuiltColor(fitted, x, y)) << x << "," << y;
            ASSERT_EQ(MaskBit(img, left + x, top + y), MaskBit(fitted, x, y)) << x << "," << y;
            if (img.colorBits == 32) {
                ASSERT_EQ(BuiltAlpha(img, left + x, top + y), BuiltAlpha(fitted, x, y)) << x << "," << y;
            }
        }
}

} // namespace

TEST(FitInside, CentresThePictureWithItsProportionsKept) {
    using iconpixels::FitInside;
    using iconpixels::Placement;
    struct Case {
        uint32_t pictureWidth, pictureHeight, imageWidth, imageHeight;
        Placement expected;
    };
    const Case cases[] = {
        // 2:1 into a square: 16 rows, 8 spare above and 8 below.
        {64, 32, 32, 32, {0, 8, 32, 16}},
        // 1:2: 16 columns, 8 spare each side.
        {32, 64, 32, 32, {8, 0, 16, 32}},
        // The image's own proportions fill it, at any scale.
        {100, 100, 32, 32, {0, 0, 32, 32}},
        {64, 32, 32, 16, {0, 0, 32, 16}},
        {3, 1, 300, 100, {0, 0, 300, 100}},
        // 3:2 into 16: 16 * 2 / 3 = 10.67 rows, 11; 5 spare, 2 above and 3 below.
        {30, 20, 16, 16, {0, 2, 16, 11}},
        // 2:3 into 16: 11 columns, 2 spare on the left and 3 on the right.
        {20, 30, 16, 16, {2, 0, 11, 16}},
        // 16 * 9 / 32 = 4.5 rows round up to 5; 11 spare, 5 above, 6 below.
        {32, 9, 16, 16, {0, 5, 16, 5}},
        // 16 * 13 / 64 = 3.25 rows round down to 3; 13 spare, 6 above, 7 below.
        {64, 13, 16, 16, {0, 6, 16, 3}},
        // 16 / 1000 of a row is still one row, in the middle.
        {1000, 1, 16, 16, {0, 7, 16, 1}},
        {1, 1000, 16, 16, {7, 0, 1, 16}},
        // Images that are not square: a square picture in 32x16 fills the height.
        {10, 10, 32, 16, {8, 0, 16, 16}},
        // 4:3 in 20x30: 20 * 30 / 40 = 15 rows; 15 spare, 7 above, 8 below.
        {40, 30, 20, 30, {0, 7, 20, 15}},
        // 48x40 in 24x24: 24 * 40 / 48 = 20 rows, 2 spare each side.
        {48, 40, 24, 24, {0, 2, 24, 20}},
        // Nothing to fit: the whole image.
        {0, 0, 16, 16, {0, 0, 16, 16}},
        {5, 0, 16, 16, {0, 0, 16, 16}},
        // The largest sides: products past 32 bits are exact.
        {4000000000u, 1, 4000000000u, 4000000000u, {0, 1999999999u, 4000000000u, 1}},
        {4000000000u, 3999999999u, 4000000000u, 4000000000u, {0, 0, 4000000000u, 3999999999u}},
    };
    for (const Case &c : cases) {
        const Placement p = FitInside({c.pictureWidth, c.pictureHeight}, {c.imageWidth, c.imageHeight});
        SCOPED_TRACE(std::to_string(c.pictureWidth) + "x" + std::to_string(c.pictureHeight) + " in " +
                     std::to_string(c.imageWidth) + "x" + std::to_string(c.imageHeight));
        EXPECT_EQ(p.x, c.expected.x);
        EXPECT_EQ(p.y, c.expected.y);
        EXPECT_EQ(p.width, c.expected.width);
        EXPECT_EQ(p.height, c.expected.height);
    }
}

TEST(KeepProportions, AWidePictureFillsTheMiddleRowsAndTheMarginsAreTransparent) {
    // 64x32 in 2x2 blocks: 32x32 holds it in rows 8 to 23 as 32x16 blocks.
    const gm::Bitmap picture = MakePicture(64, 32, [](int x, int y) { return BlockColour(x / 2, y / 2); });
    ASSERT_TRUE(picture);
    TempFolder folder;
    for (const bool smooth : {false, true}) {
        SCOPED_TRACE(smooth ? "smooth" : "nearest");
        for (const int bits : kFitDepths) {
            SCOPED_TRACE(bits);
            const IconImage img = BuildFitted(picture.get(), 32, 32, bits, kNone, KeepChoices(smooth));
            ASSERT_NE(img.imageBytes, nullptr);
            for (int y = 0; y < 32; ++y) {
                if (y >= 8 && y < 24) continue;
                for (int x = 0; x < 32; ++x) ExpectMargin(img, x, y);
            }
            // The picture rows are the picture built alone at 32x16.
            BuildChoices alone;
            alone.smoothScaling = smooth;
            const IconImage fitted = BuildFitted(picture.get(), 32, 16, bits, kNone, alone);
            ASSERT_NE(fitted.imageBytes, nullptr);
            ExpectHolds(img, 0, 8, fitted);
            if (bits >= 24) {
                for (int y = 8; y < 24; ++y)
                    for (int x = 0; x < 32; ++x) {
                        ASSERT_EQ(BuiltColor(img, x, y), BlockColour(x, y - 8)) << x << "," << y;
                        ASSERT_FALSE(MaskBit(img, x, y)) << x << "," << y;
                        if (bits == 32) {
                            ASSERT_EQ(BuiltAlpha(img, x, y), 255) << x << "," << y;
                        }
                    }
            }
            // The platform reads the file back as built.
            const std::wstring path = folder / (L"wide" + std::to_wstring(bits) + (smooth ? L"s.ico" : L"n.ico"));
            ASSERT_EQ(WriteIconFile(path.c_str(), {&img, 1}), L"");
            ExpectLoadedAsBuilt(path, img);
        }
    }
}

TEST(KeepProportions, AnOddSparePixelGoesToTheRightOrTheBottom) {
    // A gradient, so that a picture one pixel off shows.
    auto gradient = [](int x, int y) { return RGB(7 * x + 10, 9 * y + 20, 90); };
    const gm::Bitmap wide = MakePicture(30, 20, gradient);
    const gm::Bitmap tall = MakePicture(20, 30, gradient);
    for (const bool smooth : {false, true}) {
        SCOPED_TRACE(smooth ? "smooth" : "nearest");
        BuildChoices alone;
        alone.smoothScaling = smooth;
        for (const int bits : {24, 32}) {
            SCOPED_TRACE(bits);
            // 3:2 in 16x16: rows 2 to 12, two spare rows above and three below.
            const IconImage across = BuildFitted(wide.get(), 16, 16, bits, kNone, KeepChoices(smooth));
            ASSERT_NE(across.imageBytes, nullptr);
            for (int y : {0, 1, 13, 14, 15})
                for (int x = 0; x < 16; ++x) ExpectMargin(across, x, y);
            ExpectHolds(across, 0, 2, BuildFitted(wide.get(), 16, 11, bits, kNone, alone));
            // 2:3: columns 2 to 12, two spare on the left and three on the right.
            const IconImage down = BuildFitted(tall.get(), 16, 16, bits, kNone, KeepChoices(smooth));
            ASSERT_NE(down.imageBytes, nullptr);
            for (int y = 0; y < 16; ++y)
                for (int x : {0, 1, 13, 14, 15}) ExpectMargin(down, x, y);
            ExpectHolds(down, 2, 0, BuildFitted(tall.get(), 11, 16, bits, kNone, alone));
        }
    }
}

TEST(KeepProportions, APictureOfTheImagesOwnProportionsGivesTheSameBytes) {
    // Magenta to become transparent, and alpha of the picture's own.
    auto drawn = [](int x, int y) -> uint32_t {
        if (x > 20 && x < 30 && y > 10 && y < 20) return 0xFFFF00FFu;
        if (x < 6) return 0x20000000u | static_cast<uint32_t>(x * 40) << 8;
        return 0xFF000000u | static_cast<uint32_t>(x * 4) << 16 | static_cast<uint32_t>(y * 3) << 8 | 0x50u;
    };
    const gm::Bitmap square = MakeAlphaPicture(60, 60, drawn);
    const gm::Bitmap wide = MakeAlphaPicture(60, 30, drawn);
    const IconFormat squareFormats[] = {{16, 16, 1},  {20, 20, 4},  {32, 32, 8},    {24, 24, 16},
                                        {48, 48, 24}, {32, 32, 32}, {256, 256, 32}, {7, 7, 32}};
    const IconFormat wideFormats[] = {{30, 15, 24}, {64, 32, 32}, {20, 10, 8}, {120, 60, 4}};
    const struct {
        HBITMAP picture;
        std::vector<IconFormat> formats;
    } pictures[] = {{square.get(), {std::begin(squareFormats), std::end(squareFormats)}},
                    {wide.get(), {std::begin(wideFormats), std::end(wideFormats)}}};
    for (const auto &p : pictures) {
        for (const bool smooth : {false, true})
            for (const bool png256 : {false, true})
                for (const COLORREF transparent : {RGB(255, 0, 255), kNone}) {
                    SCOPED_TRACE(::testing::Message() << p.formats.front().width << "x" << p.formats.front().height
                                                      << (smooth ? " smooth" : " nearest") << (png256 ? " png" : "")
                                                      << " transparent " << transparent);
                    BuildChoices choices = KeepChoices(smooth, png256);
                    const BuiltImages kept = BuildImages(p.picture, p.formats, transparent, choices);
                    choices.keepProportions = false;
                    const BuiltImages stretched = BuildImages(p.picture, p.formats, transparent, choices);
                    ASSERT_TRUE(kept.ok());
                    ASSERT_TRUE(stretched.ok());
                    for (size_t i = 0; i < p.formats.size(); ++i)
                        EXPECT_EQ(BytesOf(kept.images[i]), BytesOf(stretched.images[i])) << i;
                }
    }
}

TEST(KeepProportions, MarginsJoinTheTransparentColourAndThePicturesOwnAlpha) {
    // 64x32, red, with a magenta square and a band of alpha 0 on even pixels, so
    // that halving keeps every edge: in 32x32 the magenta is x 8-15, y 12-19 and
    // the band x 20-27 of the picture rows 8-23.
    const gm::Bitmap picture = MakeAlphaPicture(64, 32, [](int x, int y) -> uint32_t {
        if (x >= 40 && x < 56) return 0x00000000u;
        if (x >= 16 && x < 32 && y >= 8 && y < 24) return 0xFFFF00FFu;
        return 0xFFFF0000u;
    });
    for (const bool smooth : {false, true}) {
        SCOPED_TRACE(smooth ? "smooth" : "nearest");
        for (const int bits : {8, 24, 32}) {
            SCOPED_TRACE(bits);
            const IconImage img = BuildFitted(picture.get(), 32, 32, bits, RGB(255, 0, 255), KeepChoices(smooth));
            ASSERT_NE(img.imageBytes, nullptr);
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x) {
                    const bool margin = y < 8 || y >= 24;
                    const bool magenta = x >= 8 && x < 16 && y >= 12 && y < 20;
                    const bool clear = x >= 20 && x < 28;
                    if (margin || magenta || clear) {
                        ExpectMargin(img, x, y);
                        continue;
                    }
                    ASSERT_FALSE(MaskBit(img, x, y)) << x << "," << y;
                    ASSERT_EQ(BuiltColor(img, x, y), RGB(255, 0, 0)) << x << "," << y;
                }
        }
    }
}

TEST(KeepProportions, APngFor256KeepsTheMarginsAlphaAsThePlatformReadsIt) {
    // 2:1 at 512x256: 256x256 holds it in rows 64 to 191; green on the left, blue on the right.
    const gm::Bitmap picture = MakePicture(512, 256,
                                           [](int x, int) { return x < 256 ? RGB(0, 160, 0) : RGB(0, 0, 255); });
    const IconFormat format{256, 256, 32};
    for (const bool smooth : {false, true}) {
        SCOPED_TRACE(smooth ? "smooth" : "nearest");
        const BuiltImages built = BuildImages(picture.get(), {&format, 1}, kNone, KeepChoices(smooth, true));
        ASSERT_TRUE(built.ok());
        const IconImage &png = built.images[0];
        ASSERT_TRUE(moduleicon::IsPngImage(png.imageBytes, png.imageSize));
        TempFolder folder;
        const std::wstring path = folder / L"kept.ico";
        ASSERT_EQ(WriteIconFile(path.c_str(), {&png, 1}), L"");
        const std::vector<uint32_t> px = LoadedIconColours(path, 256);
        ASSERT_EQ(px.size(), 256u * 256u) << "the platform's loader read no 256 image";
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                const uint32_t got = px[static_cast<size_t>(y) * 256 + x];
                if (y < 64 || y >= 192) {
                    ASSERT_EQ(got >> 24, 0u) << x << "," << y;
                } else {
                    ASSERT_EQ(got, x < 128 ? 0xFF00A000u : 0xFF0000FFu) << x << "," << y;
                }
            }
    }
}
