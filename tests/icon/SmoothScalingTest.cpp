// Smooth scaling and PNG-stored 256x256 images. Expected values come from the
// sRGB formula computed here, from hand-worked area averages, and from the
// platform's own icon loader and PNG decoder reading our bytes back.
#include "icon/AreaScale.h"
#include "icon/IconBuild.h"
#include "icon/IconTestSupport.h"
#include "icon/ModuleIconFormat.h"
#include "support/IconModule.h"

#include <gtest/gtest.h>


#include <cmath>
#include <vector>

using namespace icontest;

namespace {

// The sRGB transfer curve, written out here from its definition.
double Linear(int code) {
    const double v = code / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}
int Code(double linear) {
    const double v = linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
    return static_cast<int>(std::lround(v * 255));
}

BuildChoices Smooth() {
    BuildChoices choices;
    choices.smoothScaling = true;
    return choices;
}

IconImage BuildOne(HBITMAP picture, int w, int h, int bits, COLORREF transparent, BuildChoices choices = Smooth()) {
    const IconFormat format{w, h, bits};
    BuiltImages built = BuildImages(picture, {&format, 1}, transparent, choices);
    EXPECT_TRUE(built.ok());
    if (!built.ok()) return IconImage();
    return std::move(built.images.front());
}

uint16_t Word(const std::vector<uint8_t> &b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }
uint32_t Dword(const std::vector<uint8_t> &b, size_t at) { return Word(b, at) | uint32_t{Word(b, at + 2)} << 16; }

} // namespace

TEST(SmoothScaling, AveragesInLinearLight) {
    // Black and white squares average to half the light: 188, not 128.
    const gm::Bitmap checker = MakePicture(8, 8, [](int x, int y) { return (x + y) % 2 ? RGB(255, 255, 255) : 0; });
    ASSERT_EQ(Code(0.5), 188);
    for (int bits : {24, 32}) {
        const IconImage img = BuildOne(checker.get(), 1, 1, bits, kNone);
        ASSERT_NE(img.imageBytes, nullptr);
        EXPECT_EQ(BuiltColor(img, 0, 0), RGB(188, 188, 188)) << bits;
        EXPECT_FALSE(MaskBit(img, 0, 0));
        if (bits == 32) {
            EXPECT_EQ(BuiltAlpha(img, 0, 0), 255);
        }
    }
    // The default build still takes one pixel.
    const IconImage nearest = BuildOne(checker.get(), 1, 1, 24, kNone, BuildChoices{});
    const COLORREF c = BuiltColor(nearest, 0, 0);
    EXPECT_TRUE(c == RGB(0, 0, 0) || c == RGB(255, 255, 255));
}

TEST(SmoothScaling, HandWorkedAreaAverages) {
    // 3 columns onto 2: column 0 covers source [0, 1.5) and column 1 [1.5, 3),
    // so the middle pixel counts half in each.
    const COLORREF a = RGB(200, 40, 0), b = RGB(0, 120, 255), c = RGB(90, 90, 90);
    const gm::Bitmap picture = MakePicture(3, 1, [&](int x, int) { return x == 0 ? a : x == 1 ? b : c; });
    const IconImage img = BuildOne(picture.get(), 2, 1, 24, kNone);
    ASSERT_NE(img.imageBytes, nullptr);
    auto mix = [](COLORREF full, COLORREF half) {
        auto ch = [](int f, int h) { return Code((Linear(f) + 0.5 * Linear(h)) / 1.5); };
        return RGB(ch(GetRValue(full), GetRValue(half)), ch(GetGValue(full), GetGValue(half)),
                   ch(GetBValue(full), GetBValue(half)));
    };
    EXPECT_EQ(BuiltColor(img, 0, 0), mix(a, b));
    EXPECT_EQ(BuiltColor(img, 1, 0), mix(c, b));

    // 5 rows onto 2 (2.5 rows each), one column: weights 1, 1, 0.5 | 0.5, 1, 1.
    const int codes[5] = {0, 255, 100, 30, 220};
    const gm::Bitmap tall = MakePicture(1, 5, [&](int, int y) { return RGB(codes[y], codes[y], codes[y]); });
    const IconImage two = BuildOne(tall.get(), 1, 2, 24, kNone);
    const int top = Code((Linear(codes[0]) + Linear(codes[1]) + 0.5 * Linear(codes[2])) / 2.5);
    const int bottom = Code((0.5 * Linear(codes[2]) + Linear(codes[3]) + Linear(codes[4])) / 2.5);
    EXPECT_EQ(BuiltColor(two, 0, 0), RGB(top, top, top));
    EXPECT_EQ(BuiltColor(two, 0, 1), RGB(bottom, bottom, bottom));
}

TEST(SmoothScaling, ALargePictureAveragesAcrossItsHalves) {
    // A million pixels and more are read in two halves at once: the middle row
    // of 3 covers rows 341.3 to 682.7, half red (top) and half blue (bottom).
    const gm::Bitmap picture = MakePicture(1024, 1024,
                                           [](int, int y) { return y < 512 ? RGB(255, 0, 0) : RGB(0, 0, 255); });
    const IconImage img = BuildOne(picture.get(), 3, 3, 24, kNone);
    ASSERT_NE(img.imageBytes, nullptr);
    const int half = Code(0.5);
    for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(BuiltColor(img, x, 0), RGB(255, 0, 0)) << x;
        EXPECT_EQ(BuiltColor(img, x, 1), RGB(half, 0, half)) << x;
        EXPECT_EQ(BuiltColor(img, x, 2), RGB(0, 0, 255)) << x;
    }
}

TEST(SmoothScaling, TransparentNeighboursAddNoColour) {
    // Red, then a transparent pixel (by alpha or by the transparent colour), then
    // red: column 0 of 2 covers red and half the transparent pixel, so its
    // alpha is 1 / 1.5 of full and its colour stays pure red.
    const gm::Bitmap byAlpha = MakeAlphaPicture(3, 1, [](int x, int) { return x == 1 ? 0x00000000u : 0xFFFF0000u; });
    const gm::Bitmap byColour = MakePicture(3, 1,
                                            [](int x, int) { return x == 1 ? RGB(255, 0, 255) : RGB(255, 0, 0); });
    struct Case {
        const char *name;
        HBITMAP picture;
        COLORREF transparent;
    } cases[] = {{"alpha", byAlpha.get(), kNone}, {"transparent colour", byColour.get(), RGB(255, 0, 255)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const IconImage img = BuildOne(c.picture, 2, 1, 32, c.transparent);
        ASSERT_NE(img.imageBytes, nullptr);
        for (int x = 0; x < 2; ++x) {
            EXPECT_EQ(BuiltColor(img, x, 0), RGB(255, 0, 0)) << x;
            EXPECT_EQ(BuiltAlpha(img, x, 0), 170) << x; // round(255 / 1.5)
            EXPECT_FALSE(MaskBit(img, x, 0)) << x;
        }
        // Onto one pixel: 2 of 3 covered, still red; below half covered it is masked.
        const IconImage one = BuildOne(c.picture, 1, 1, 32, c.transparent);
        EXPECT_EQ(BuiltColor(one, 0, 0), RGB(255, 0, 0));
        EXPECT_EQ(BuiltAlpha(one, 0, 0), 170);
    }
}

TEST(SmoothScaling, AlphaWeightsTheColoursItAverages) {
    // Six pixels onto two, three each. Left: opaque red, green at alpha 128 and
    // white at alpha 0; right: white at alpha 0 and two opaque reds. White is
    // what an unweighted sum would show: it adds to every channel.
    constexpr uint32_t kRed = 0xFFFF0000u, kHalfGreen = 0x8000FF00u, kClearWhite = 0x00FFFFFFu;
    const uint32_t row[6] = {kRed, kHalfGreen, kClearWhite, kClearWhite, kRed, kRed};
    const gm::Bitmap picture = MakeAlphaPicture(6, 1, [&](int x, int) { return row[x]; });

    // Worked by hand in linear light, each colour weighted by its alpha and the
    // sum divided by the alpha covered: left red = 1 / (1 + a), green = a / (1 + a)
    // with a = 128 / 255; alpha = (1 + a + 0) / 3 of 255 = 127.7.
    const double a = 128.0 / 255.0;
    const COLORREF left = RGB(Code(Linear(255) / (1 + a)), Code(Linear(255) * a / (1 + a)), 0);
    ASSERT_EQ(left, RGB(213, 156, 0));
    for (int bits : {24, 32}) {
        SCOPED_TRACE(bits);
        const IconImage img = BuildOne(picture.get(), 2, 1, bits, kNone);
        ASSERT_NE(img.imageBytes, nullptr);
        EXPECT_EQ(BuiltColor(img, 0, 0), left);
        EXPECT_EQ(BuiltColor(img, 1, 0), RGB(255, 0, 0)) << "the transparent white adds nothing";
        EXPECT_FALSE(MaskBit(img, 0, 0));
        EXPECT_FALSE(MaskBit(img, 1, 0));
        if (bits == 32) {
            EXPECT_EQ(BuiltAlpha(img, 0, 0), 128);
            EXPECT_EQ(BuiltAlpha(img, 1, 0), 170); // 2 / 3 of 255
        }
    }
}

TEST(SmoothScaling, DiscEdgesAreRedWithPartialAlphaNeverDarkOrMagenta) {
    // A red disc on a transparent background, 64 pixels onto 16 and 24 (a
    // non-integer ratio): every edge pixel is pure red with alpha between.
    auto inside = [](int x, int y) { return (x - 31.5) * (x - 31.5) + (y - 31.5) * (y - 31.5) < 26.0 * 26.0; };
    const gm::Bitmap byAlpha = MakeAlphaPicture(64, 64, [&](int x, int y) { return inside(x, y) ? 0xFFFF0000u : 0u; });
    const gm::Bitmap byColour = MakePicture(64, 64, [&](int x, int y) {
        return inside(x, y) ? RGB(255, 0, 0) : RGB(255, 0, 255);
    });
    for (HBITMAP picture : {byAlpha.get(), byColour.get()})
        for (int size : {16, 24}) {
            const IconImage img = BuildOne(picture, size, size, 32, RGB(255, 0, 255));
            ASSERT_NE(img.imageBytes, nullptr);
            int partial = 0;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x) {
                    const BYTE alpha = BuiltAlpha(img, x, y);
                    if (alpha == 0) {
                        EXPECT_EQ(BuiltColor(img, x, y), RGB(0, 0, 0));
                        EXPECT_TRUE(MaskBit(img, x, y));
                        continue;
                    }
                    EXPECT_EQ(BuiltColor(img, x, y), RGB(255, 0, 0)) << size << ": " << x << "," << y;
                    EXPECT_EQ(MaskBit(img, x, y), alpha < 128) << x << "," << y;
                    if (alpha < 255) ++partial;
                }
            EXPECT_GT(partial, size) << "the edge is soft";
        }
}

TEST(SmoothScaling, DitheringKeepsTheAverageOfAFlatRegion) {
    // A flat colour built at each dithered depth: the image's mean colour is
    // the colour (error diffusion loses nothing inside an opaque region), while
    // at 1 bit no single pixel can be it.
    const COLORREF flat = RGB(100, 150, 60);
    const gm::Bitmap picture = MakeSolidPicture(48, 48, flat);
    for (int bits : {1, 4, 8, 16}) {
        SCOPED_TRACE(bits);
        const IconImage img = BuildOne(picture.get(), 48, 48, bits, kNone);
        ASSERT_NE(img.imageBytes, nullptr);
        double sum[3] = {};
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x) {
                COLORREF c = BuiltColor(img, x, y);
                if (bits == 16) { // widened as the platform reads them back
                    auto widen = [](int v) { return (v & 0xF8) | (v >> 5); };
                    c = RGB(widen(GetRValue(c)), widen(GetGValue(c)), widen(GetBValue(c)));
                }
                sum[0] += GetRValue(c);
                sum[1] += GetGValue(c);
                sum[2] += GetBValue(c);
            }
        if (bits == 1) {
            // Grey level of the colour: the share of white pixels.
            EXPECT_NEAR(sum[0] / (48 * 48), (GetRValue(flat) + GetGValue(flat) + GetBValue(flat)) / 3.0, 12);
            continue;
        }
        EXPECT_NEAR(sum[0] / (48 * 48), GetRValue(flat), 3);
        EXPECT_NEAR(sum[1] / (48 * 48), GetGValue(flat), 3);
        EXPECT_NEAR(sum[2] / (48 * 48), GetBValue(flat), 3);
        EXPECT_TRUE(MaskAllOpaque(img));
    }
}

// Flat 8 x 4 patches dithered by hand: Floyd-Steinberg (7/16 of the error to the
// next pixel, 3/16, 5/16 and 1/16 to the three below), even rows left to right
// and odd rows right to left. Level codes, top row first.
using Codes = std::vector<std::vector<int>>;

TEST(SmoothScaling, DitheringAt16BitsDiffusesAlongSerpentineRows) {
    // Red 95 lies between the 5-bit levels 11 (widened to 90) and 12 (99); blue
    // 94 as well, nearer the other one; green 99 is level 12 itself and never
    // moves. Red's top row: 95 takes 99, error -4, so 7/16 of it makes the next
    // 93.25, which takes 90 (error +3.25); then 96.42 takes 99 (error -2.58);
    // then 93.87 takes 90, and so on, the rows below also taking their share.
    // Were every row run left to right, red's row 1 would be 11 12 11 12 12 11 12 12.
    const Codes red = {{12, 11, 12, 11, 12, 11, 12, 11},
                       {12, 11, 12, 11, 12, 12, 11, 12},
                       {11, 12, 12, 11, 12, 11, 12, 11},
                       {12, 12, 11, 12, 11, 12, 11, 12}};
    const Codes blue = {{11, 12, 11, 12, 11, 12, 11, 12},
                        {11, 12, 11, 12, 11, 11, 12, 11},
                        {12, 11, 11, 12, 11, 12, 11, 12},
                        {11, 11, 12, 11, 12, 11, 12, 11}};
    const gm::Bitmap picture = MakeSolidPicture(8, 4, RGB(95, 99, 94));
    const IconImage img = BuildOne(picture.get(), 8, 4, 16, kNone);
    ASSERT_NE(img.imageBytes, nullptr);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            const COLORREF c = BuiltColor(img, x, y); // 5-bit codes shifted left by 3
            EXPECT_EQ(GetRValue(c) >> 3, red[y][x]) << x << "," << y;
            EXPECT_EQ(GetGValue(c) >> 3, 12) << x << "," << y;
            EXPECT_EQ(GetBValue(c) >> 3, blue[y][x]) << x << "," << y;
        }
    EXPECT_TRUE(MaskAllOpaque(img));
}

TEST(SmoothScaling, DitheringAt8BitsTakesTheNearestEntriesInTurn) {
    // A table of reds 31 apart (0, 31, ..., 248) with green 40 and blue 200, and
    // a patch of red 170: between entries 5 (155) and 6 (186), a half step short
    // of the middle. 170 takes 155 (error +15), the next 176.56 takes 186 (error
    // -9.44), the next 165.87 takes 155, ...: a checkerboard, every row's first
    // pixel taking the other entry than the row above.
    std::vector<iconpixels::Quad> table;
    for (int i = 0; i < 9; ++i) table.push_back({200, 40, static_cast<uint8_t>(31 * i), 0});
    constexpr uint32_t kWidth = 8, kHeight = 4;
    iconpixels::AveragedImage patch;
    patch.size = {kWidth, kHeight};
    patch.pixels.assign(kWidth * kHeight, iconpixels::Rgba{170, 40, 200, 255});
    std::vector<uint8_t> rows(kWidth * kHeight), andRows(4 * kHeight, 0xAA);
    iconpixels::TargetPixels target;
    target.rows = rows.data();
    target.stride = kWidth;
    target.width = kWidth;
    target.height = kHeight;
    target.bitCount = 8;
    target.table = table.data();
    target.tableEntries = static_cast<uint32_t>(table.size());
    iconpixels::PutAveragedPixels(patch, target, andRows.data(), 4);

    const Codes expected = {{5, 6, 5, 6, 5, 6, 5, 6},
                            {6, 5, 6, 5, 6, 5, 6, 5},
                            {5, 6, 5, 6, 5, 6, 5, 6},
                            {6, 5, 6, 5, 6, 5, 6, 5}};
    for (uint32_t y = 0; y < kHeight; ++y) {
        const uint8_t *row = rows.data() + (kHeight - 1 - y) * kWidth; // bottom-up
        EXPECT_EQ(std::vector<int>(row, row + kWidth), expected[y]) << "row " << y;
    }
    EXPECT_EQ(andRows, std::vector<uint8_t>(4 * kHeight, 0)) << "every pixel opaque";
}

TEST(SmoothScaling, EnlargingStillRepeatsPixels) {
    const gm::Bitmap picture = MakePicture(2, 2, [](int x, int y) { return x == y ? RGB(255, 0, 0) : RGB(0, 0, 255); });
    const IconImage smooth = BuildOne(picture.get(), 16, 16, 24, kNone);
    const IconImage nearest = BuildOne(picture.get(), 16, 16, 24, kNone, BuildChoices{});
    ASSERT_NE(smooth.imageBytes, nullptr);
    ASSERT_NE(nearest.imageBytes, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(smooth.imageBytes, smooth.imageBytes + smooth.imageSize),
              std::vector<uint8_t>(nearest.imageBytes, nearest.imageBytes + nearest.imageSize));
    EXPECT_EQ(BuiltColor(smooth, 7, 7), RGB(255, 0, 0));
    EXPECT_EQ(BuiltColor(smooth, 8, 7), RGB(0, 0, 255));
}

TEST(SmoothScaling, AFormatThatCannotBeBuiltFailsBeforeAnyWork) {
    const gm::Bitmap picture = MakeSolidPicture(8, 8, RGB(1, 2, 3));
    const IconFormat formats[] = {{16, 16, 24}, {40000, 40000, 32}};
    const BuiltImages built = BuildImages(picture.get(), formats, kNone, Smooth());
    EXPECT_FALSE(built.ok());
    EXPECT_EQ(built.failure, BuildFailure::TooLarge);
    EXPECT_EQ(built.failedFormat, 1u);
    EXPECT_TRUE(built.images.empty());
}

TEST(PngFor256, StoredAsPngThatThePlatformAndTheModuleReaderRead) {
    // Red left half, blue right half with a transparent middle square.
    const gm::Bitmap picture = MakeAlphaPicture(300, 300, [](int x, int y) {
        if (x >= 100 && x < 200 && y >= 100 && y < 200) return 0u;
        return x < 150 ? 0xFFFF0000u : 0xFF0000FFu;
    });
    BuildChoices choices;
    choices.pngFor256 = true;
    const IconFormat formats[] = {{256, 256, 32}, {256, 256, 24}, {32, 32, 32}};
    for (bool smooth : {false, true}) {
        SCOPED_TRACE(smooth);
        choices.smoothScaling = smooth;
        const BuiltImages built = BuildImages(picture.get(), formats, kNone, choices);
        ASSERT_TRUE(built.ok());
        const IconImage &png = built.images[0];
        // Only 32-bit 256x256 images become PNG.
        ASSERT_TRUE(moduleicon::IsPngImage(png.imageBytes, png.imageSize));
        EXPECT_EQ(png.header, nullptr);
        EXPECT_FALSE(moduleicon::IsPngImage(built.images[1].imageBytes, built.images[1].imageSize));
        EXPECT_FALSE(moduleicon::IsPngImage(built.images[2].imageBytes, built.images[2].imageSize));
        const auto parts = moduleicon::LocateImageParts(png.imageBytes, png.imageSize);
        ASSERT_TRUE(parts);
        EXPECT_EQ(parts->form, moduleicon::ImageForm::Png);
        EXPECT_EQ(parts->width, 256);
        EXPECT_EQ(parts->height, 256);

        // The directory entry says 0 for 256, 1 plane, 32 bits and the PNG's size.
        TempFolder folder;
        const std::wstring path = folder / L"png.ico";
        ASSERT_EQ(WriteIconFile(path.c_str(), {&built.images[0], 1}), L"");
        const std::vector<uint8_t> file = ReadWholeFile(path);
        ASSERT_EQ(file.size(), 6 + 16 + png.imageSize);
        EXPECT_EQ(file[6], 0);
        EXPECT_EQ(file[7], 0);
        EXPECT_EQ(file[8], 0);
        EXPECT_EQ(Word(file, 10), 1);
        EXPECT_EQ(Word(file, 12), 32);
        EXPECT_EQ(Dword(file, 14), png.imageSize);
        EXPECT_EQ(Dword(file, 18), 22u);

        // The platform's loader reads the pixels and their alpha back.
        const std::vector<uint32_t> px = LoadedIconColours(path, 256);
        ASSERT_EQ(px.size(), 256u * 256u) << "the platform's loader read no 256 image";
        EXPECT_EQ(px[10 * 256 + 10], 0xFFFF0000u);
        EXPECT_EQ(px[10 * 256 + 245], 0xFF0000FFu);
        EXPECT_EQ(px[128 * 256 + 128] >> 24, 0u) << "the middle stays transparent";
    }
    // The module reader takes the image back as a module stores it: the .ico's
    // image put into a copy of the test module as an icon group of its own.
    const BuiltImages built = BuildImages(picture.get(), {&formats[0], 1}, kNone, choices);
    ASSERT_TRUE(built.ok());
    const IconImage &png = built.images[0];
    TempFolder folder;
    const std::wstring module = folder / L"withpng.dll";
    ASSERT_TRUE(CopyFileW(gmtest::TestIconModulePath().c_str(), module.c_str(), FALSE));
    // GRPICONDIR: reserved, type 1, count 1; one entry whose last field is the image's id.
    std::vector<uint8_t> group = {0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 32, 0};
    for (int i = 0; i < 4; ++i) group.push_back(static_cast<uint8_t>(png.imageSize >> (8 * i)));
    group.insert(group.end(), {0x21, 0x03}); // image id 801
    HANDLE update = BeginUpdateResourceW(module.c_str(), FALSE);
    ASSERT_NE(update, nullptr);
    const WORD lang = MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);
    ASSERT_TRUE(UpdateResourceW(update, RT_ICON, MAKEINTRESOURCEW(801), lang, png.imageBytes, png.imageSize));
    ASSERT_TRUE(
        UpdateResourceW(update, RT_GROUP_ICON, L"PNG256", lang, group.data(), static_cast<DWORD>(group.size())));
    ASSERT_TRUE(EndUpdateResourceW(update, FALSE));
    const auto taken = CIconEngine().LoadIconGroup(L"PNG256", module.c_str());
    ASSERT_NE(taken, nullptr);
    ASSERT_EQ(taken->images.size(), 1u);
    const IconImage &back = taken->images[0];
    EXPECT_EQ(back.width, 256);
    EXPECT_EQ(back.height, 256);
    EXPECT_EQ(back.colorBits, 32);
    ASSERT_EQ(back.imageSize, png.imageSize);
    EXPECT_EQ(std::vector<uint8_t>(back.imageBytes, back.imageBytes + back.imageSize),
              std::vector<uint8_t>(png.imageBytes, png.imageBytes + png.imageSize));

    // Without the choice the 256x256 image is a bitmap, as always.
    choices = BuildChoices{};
    const BuiltImages plain = BuildImages(picture.get(), formats, kNone, choices);
    ASSERT_TRUE(plain.ok());
    EXPECT_NE(plain.images[0].header, nullptr);
    EXPECT_FALSE(moduleicon::IsPngImage(plain.images[0].imageBytes, plain.images[0].imageSize));
}


TEST(PngFor256, RowsAndPartialAlphaAsThePlatformsDecoderReadsThem) {
    // Every row differs from every other (green is the row, blue its mirror) and
    // alpha climbs from 128 at the top to 255 at the bottom; red is the column.
    // Read back straight as stored, a PNG upside down or of premultiplied
    // colours shows at once: at row 0, alpha 128 would halve every colour.
    auto pixelAt = [](int x, int y) {
        return static_cast<uint32_t>(128 + y / 2) << 24 | static_cast<uint32_t>(x) << 16 |
               static_cast<uint32_t>(y) << 8 | static_cast<uint32_t>(255 - y);
    };
    const gm::Bitmap picture = MakeAlphaPicture(256, 256, pixelAt);
    const IconFormat format{256, 256, 32};
    for (bool smooth : {false, true}) {
        SCOPED_TRACE(smooth ? "smooth" : "nearest");
        BuildChoices choices;
        choices.pngFor256 = true;
        choices.smoothScaling = smooth;
        const BuiltImages built = BuildImages(picture.get(), {&format, 1}, kNone, choices);
        ASSERT_TRUE(built.ok());
        const IconImage &png = built.images[0];
        ASSERT_TRUE(moduleicon::IsPngImage(png.imageBytes, png.imageSize));
        UINT width = 0, height = 0;
        const std::vector<uint32_t> px = DecodePng(png.imageBytes, png.imageSize, width, height);
        ASSERT_EQ(width, 256u);
        ASSERT_EQ(height, 256u);
        ASSERT_EQ(px.size(), 256u * 256u);
        int wrong = 0;
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                const uint32_t got = px[static_cast<size_t>(y) * 256 + x];
                if (got != pixelAt(x, y) && ++wrong <= 5)
                    ADD_FAILURE() << "(" << x << "," << y << "): 0x" << std::hex << got << ", want 0x" << pixelAt(x, y);
            }
        EXPECT_EQ(wrong, 0);
    }
}
