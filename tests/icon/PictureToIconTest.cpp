// Pictures of every kind built at every depth, with and without the
// transparent colour, checked against an oracle of the test's own: every built
// pixel is the conversion of one source pixel under it (nearest of black and
// white at 1 bit, nearest table entry at 4 and 8, high 5 bits at 16, the colour
// itself at 24 and 32), transparent (mask 1, black, alpha 0) exactly when that
// pixel's alpha is below 128 or its conversion is the transparent colour, and
// the platform's icon loader reads each file back with the same pixels.
#include "icon/IconTestSupport.h"

#include "classlib/GdiplusRuntime.h"
#include "picture/Image.h"
#include "support/PictureBytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace icontest;

namespace {

using ArgbAt = std::function<uint32_t(int, int)>;

// 48 colours: magenta, light and dark greys, and a spread of others.
std::vector<uint32_t> BlockColors() {
    std::vector<uint32_t> colors = {0xFF00FF, 0xFFFFFF, 0x000000, 0xF0F0E0, 0x202830, 0xC8C8C8, 0x404040, 0xFFFF80};
    for (uint32_t i = 0; colors.size() < 48; ++i)
        colors.push_back(((i * 97 + 13) % 256) << 16 | ((i * 53 + 200) % 256) << 8 | ((i * 31 + 77) % 256));
    return colors;
}

// 7 x 5 blocks: neither the picture's sizes nor the targets' divide evenly.
uint32_t Blocks(int x, int y) {
    static const std::vector<uint32_t> colors = BlockColors();
    return 0xFF000000 | colors[static_cast<size_t>((x / 7 + 7 * (y / 5)) % 48)];
}

// Fully transparent on the left, soft alpha in the middle, opaque blocks on the right.
uint32_t AlphaBands(int x, int y) {
    if (x < 8) return 0x00000000;
    if (x < 12) return 0xC8FF8000; // alpha 200: opaque in the mask, kept at 32 bits
    if (x < 16) return 0x64008000; // alpha 100: transparent
    if (x < 20) return 0x80102030; // alpha 128: the first opaque value
    return Blocks(x, y);
}

const std::vector<uint32_t> kPalette = {0x00FFFFFF, 0xFFFF00FF, 0xFF102030, 0xFFF8F8F0,
                                        0x5AFF0000, 0xFF00C000, 0xFF3050FF, 0xFFFFFF00};
int PaletteIndex(int x, int y) { return (x / 4 + y / 3) % 8; }
uint32_t PaletteArgb(int x, int y) { return kPalette[static_cast<size_t>(PaletteIndex(x, y))]; }
// A GIF keeps no alpha: index 0 is its transparent one, the rest are opaque.
uint32_t GifArgb(int x, int y) {
    const int i = PaletteIndex(x, y);
    return i == 0 ? 0x00000000 : 0xFF000000 | kPalette[static_cast<size_t>(i)];
}

uint32_t BmpAlpha(int x, int y) { return ((x * 13 + y * 7) % 256) << 24 | (Blocks(x, y) & 0xFFFFFF); }

struct Picture {
    const char *name;
    int width, height;
    ArgbAt argb;
    bool transparency; // the picture's own: its alpha counts
    // Written as a file and loaded as the window loads it; empty: a 32-bit DIB section with fourth bytes 0.
    std::wstring file;
    picturebytes::Bytes bytes;
};

std::vector<Picture> Pictures() {
    using namespace picturebytes;
    auto opaque = [](ArgbAt f) { return [f](int x, int y) { return f(x, y) & 0xFFFFFF; }; };
    return {
        {"blocks section", 50, 38, Blocks, false, L"", {}},
        {"32-bit BMP without alpha", 50, 38, Blocks, false, L"blocks.bmp", Bmp32(50, 38, opaque(Blocks))},
        {"PNG with alpha", 41, 30, AlphaBands, true, L"alpha.png", RgbaPng(41, 30, AlphaBands)},
        {"PNG with palette transparency", 33, 21, PaletteArgb, true, L"palette.png",
         PalettePng(33, 21, kPalette, PaletteIndex)},
        {"GIF with a transparent index", 37, 23, GifArgb, true, L"index.gif", Gif(37, 23, kPalette, 0, PaletteIndex)},
        {"32-bit BMP with alpha", 30, 20, BmpAlpha, true, L"alpha.bmp", Bmp32(30, 20, BmpAlpha)},
    };
}

// Table entries nearest to a colour: all of them when several are equally near.
std::vector<COLORREF> NearestEntries(const std::vector<COLORREF> &table, COLORREF c) {
    auto distance = [c](COLORREF t) {
        const int dr = GetRValue(t) - GetRValue(c), dg = GetGValue(t) - GetGValue(c), db = GetBValue(t) - GetBValue(c);
        return dr * dr + dg * dg + db * db;
    };
    int best = INT32_MAX;
    for (COLORREF t : table) best = std::min(best, distance(t));
    std::vector<COLORREF> out;
    for (COLORREF t : table)
        if (distance(t) == best) out.push_back(t);
    return out;
}

int Widen5(int v) { return (v << 3) | (v >> 2); }

// Whether a built colour is the transparent colour. A 16-bit pixel is when its
// 5-bit channels widened by repeating their high bits give that colour exactly.
bool IsTransparentColor(COLORREF built, int bits, COLORREF transparent) {
    if (transparent == kNone) return false;
    if (bits != 16) return built == transparent;
    return RGB(Widen5(GetRValue(built) >> 3), Widen5(GetGValue(built) >> 3), Widen5(GetBValue(built) >> 3)) ==
           transparent;
}

struct Expected {
    COLORREF color;
    bool mask;
    int alpha; // of a 32-bit pixel
};

// What one source pixel may become.
std::vector<Expected> Conversions(uint32_t argb, bool transparency, const IconImage &img, COLORREF transparent) {
    const COLORREF c = AsColorRef(argb);
    const int alpha = transparency ? static_cast<int>(argb >> 24) : 255;
    std::vector<COLORREF> colors;
    switch (img.colorBits) {
    case 1: {
        const int toBlack = GetRValue(c) * GetRValue(c) + GetGValue(c) * GetGValue(c) + GetBValue(c) * GetBValue(c);
        const int toWhite = (255 - GetRValue(c)) * (255 - GetRValue(c)) + (255 - GetGValue(c)) * (255 - GetGValue(c)) +
                            (255 - GetBValue(c)) * (255 - GetBValue(c));
        colors = {toWhite < toBlack ? RGB(255, 255, 255) : RGB(0, 0, 0)};
        break;
    }
    case 4:
    case 8: colors = NearestEntries(TableColors(img), c); break;
    case 16: colors = {c & 0xF8F8F8}; break;
    default: colors = {c}; break;
    }
    std::vector<Expected> out;
    for (COLORREF built : colors) {
        if (alpha < 128 || IsTransparentColor(built, img.colorBits, transparent))
            out.push_back({RGB(0, 0, 0), true, 0});
        else
            out.push_back({built, false, alpha});
    }
    return out;
}

// Source pixels under target pixel i of n when m are mapped onto n.
std::pair<int, int> Footprint(int i, int n, int m) {
    const int lo = static_cast<int>(int64_t{i} * m / n);
    const int hi = static_cast<int>((int64_t{i + 1} * m + n - 1) / n) - 1;
    return {lo, std::max(lo, std::min(hi, m - 1))};
}

bool Matches(const IconImage &img, int x, int y, const Expected &e) {
    const COLORREF built = BuiltColor(img, x, y);
    const bool sameColor = img.colorBits == 16 ? SameIn5Bits(built, e.color) : built == e.color;
    return sameColor && MaskBit(img, x, y) == e.mask && (img.colorBits != 32 || BuiltAlpha(img, x, y) == e.alpha);
}

// Every pixel of img against the conversions of the source pixels under it;
// the number of transparent pixels.
int ExpectEveryPixelFromItsSource(const Picture &p, const IconImage &img, COLORREF transparent) {
    int masked = 0;
    for (int y = 0; y < img.height; ++y) {
        const auto rows = Footprint(y, img.height, p.height);
        for (int x = 0; x < img.width; ++x) {
            const auto columns = Footprint(x, img.width, p.width);
            bool found = false;
            for (int sy = rows.first; sy <= rows.second && !found; ++sy)
                for (int sx = columns.first; sx <= columns.second && !found; ++sx)
                    for (const Expected &e : Conversions(p.argb(sx, sy), p.transparency, img, transparent))
                        found = found || Matches(img, x, y, e);
            if (!found) {
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << BuiltColor(img, x, y) << " mask "
                              << MaskBit(img, x, y) << ": the conversion of no source pixel under it";
                return masked;
            }
            masked += MaskBit(img, x, y);
        }
    }
    return masked;
}

std::set<COLORREF> ColorsOf(const IconImage &img) {
    std::set<COLORREF> colors;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) colors.insert(BuiltColor(img, x, y));
    return colors;
}

} // namespace

TEST(PictureToIcon, EveryPixelIsTheConversionOfOneSourcePixelAndReadsBackSo) {
    GdiplusRuntime gdiplus;
    ASSERT_TRUE(gdiplus.ok());
    TempFolder folder;
    const int kDepths[] = {1, 4, 8, 16, 24, 32};
    int serial = 0;
    for (const Picture &p : Pictures()) {
        SCOPED_TRACE(p.name);
        CImage loaded;
        gm::Bitmap section;
        HBITMAP bitmap;
        if (p.file.empty()) {
            section = MakePicture(p.width, p.height, [&](int x, int y) { return AsColorRef(p.argb(x, y)); });
            bitmap = section.get();
        } else {
            ASSERT_TRUE(WriteWholeFile(folder / p.file, p.bytes));
            ASSERT_EQ(loaded.Load((folder / p.file).c_str()), S_OK);
            ASSERT_EQ(loaded.HasAlpha(), p.transparency);
            bitmap = loaded.GetHandle();
        }
        const IconSource source = CIconEngine().ReadSource(bitmap);
        ASSERT_TRUE(source);
        EXPECT_EQ(source.hasAlpha(), p.transparency);

        const struct { int w, h; } sizes[] = {{16, 16}, {23, 17}, {2 * p.width + 3, 2 * p.height + 1}};
        for (COLORREF transparent : {kNone, RGB(255, 0, 255)}) {
            for (int bits : kDepths) {
                for (const auto &size : sizes) {
                    SCOPED_TRACE(testing::Message()
                                 << size.w << "x" << size.h << "x" << bits
                                 << (transparent == kNone ? ", none transparent" : ", magenta transparent"));
                    IconImage img(size.w, size.h, bits);
                    ASSERT_TRUE(CIconEngine().MakeIconImage(source, transparent, img));
                    const int masked = ExpectEveryPixelFromItsSource(p, img, transparent);
                    // The picture's own transparency shows at every depth, with or without the colour.
                    if (p.transparency) {
                        EXPECT_GT(masked, 0);
                    } else if (transparent == kNone) {
                        EXPECT_EQ(masked, 0);
                    }
                    // Light and dark blocks stay apart at 1 bit.
                    if (bits == 1) {
                        EXPECT_EQ(ColorsOf(img).size(), 2u);
                    }

                    // Reading through the bitmap gives the same bytes as the source read once.
                    IconImage again(size.w, size.h, bits);
                    ASSERT_TRUE(CIconEngine().MakeIconImage(bitmap, transparent, again));
                    ASSERT_EQ(again.imageSize, img.imageSize);
                    EXPECT_EQ(std::memcmp(again.imageBytes, img.imageBytes, img.imageSize), 0);

                    IconResource set;
                    set.imageCount = 1;
                    set.images = &img;
                    const std::wstring path = folder / (L"image" + std::to_wstring(++serial) + L".ico");
                    ASSERT_TRUE(CIconEngine().SaveIconFile(path.c_str(), set));
                    ExpectLoadedAsBuilt(path, img);
                }
            }
        }
    }
}

TEST(PictureToIcon, MagentaIsTransparentAtEveryDepthWhoseTableHoldsIt) {
    const gm::Bitmap picture = MakePicture(50, 38, [](int x, int y) { return AsColorRef(Blocks(x, y)); });
    for (int bits : {8, 16, 24, 32}) {
        SCOPED_TRACE(testing::Message() << bits << " bits");
        const IconImage img = Build(picture.get(), 50, 38, bits, RGB(255, 0, 255));
        ASSERT_NE(img.imageBytes, nullptr);
        // The magenta block (top left, 7 x 5) and nothing of another colour.
        for (int y = 0; y < 38; ++y)
            for (int x = 0; x < 50; ++x)
                ASSERT_EQ(MaskBit(img, x, y), (Blocks(x, y) & 0xFFFFFF) == 0xFF00FF) << x << "," << y;
    }
}

TEST(PictureToIcon, FourBitImagesUseAllSixteenTableColours) {
    // A picture of the 4-bit table's own colours, one column each.
    const IconImage probe = Build(MakeSolidPicture(1, 1, 0).get(), 1, 1, 4);
    ASSERT_NE(probe.imageBytes, nullptr);
    const std::vector<COLORREF> table = TableColors(probe);
    ASSERT_EQ(table.size(), 16u);
    const gm::Bitmap picture = MakePicture(16, 4, [&](int x, int) { return table[static_cast<size_t>(x)]; });
    for (COLORREF transparent : {kNone, RGB(255, 0, 255)}) {
        const IconImage img = Build(picture.get(), 32, 8, 4, transparent);
        ASSERT_NE(img.imageBytes, nullptr);
        EXPECT_EQ(ColorsOf(img), std::set<COLORREF>(table.begin(), table.end()));
    }
}
