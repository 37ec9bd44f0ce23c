// Building icon images on the real GDI: layout, colour tables, scaling and mask.
#include "icon/IconTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace icontest;

namespace {

const int kDepths[] = {1, 4, 8, 16, 24, 32};

std::vector<COLORREF> StockDefaultColors(int count) {
    PALETTEENTRY e[256] = {};
    const UINT got = GetPaletteEntries(static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), 0, count, e);
    std::vector<COLORREF> out;
    for (UINT i = 0; i < got; ++i) out.push_back(RGB(e[i].peRed, e[i].peGreen, e[i].peBlue));
    return out;
}

std::vector<COLORREF> HalftoneColors() {
    gm::WindowDC screen;
    gm::Palette pal(CreateHalftonePalette(screen.get()));
    PALETTEENTRY e[256] = {};
    const UINT got = GetPaletteEntries(pal.get(), 0, 256, e);
    std::vector<COLORREF> out;
    for (UINT i = 0; i < got; ++i) out.push_back(RGB(e[i].peRed, e[i].peGreen, e[i].peBlue));
    return out;
}

// A packed DIB at an indexed depth with its own table and pixel index f(x, y).
PackedDib IndexedDib(int w, int h, int bits, const std::vector<RGBQUAD> &table, int (*indexAt)(int, int)) {
    const uint32_t stride = Stride(w, bits);
    PackedDib dib = PackedDib::Allocate(40 + 4 * table.size() + size_t{stride} * h);
    BITMAPINFOHEADER *hdr = dib.header();
    hdr->biSize = 40;
    hdr->biWidth = w;
    hdr->biHeight = h;
    hdr->biPlanes = 1;
    hdr->biBitCount = static_cast<WORD>(bits);
    std::memcpy(hdr + 1, table.data(), 4 * table.size());
    BYTE *rows = reinterpret_cast<BYTE *>(hdr + 1) + 4 * table.size();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            BYTE *row = rows + static_cast<size_t>(h - 1 - y) * stride;
            const int i = indexAt(x, y);
            if (bits == 8)
                row[x] = static_cast<BYTE>(i);
            else
                row[x / 2] |= static_cast<BYTE>(x % 2 ? i : i << 4);
        }
    return dib;
}

int IndexOfPacked(const PackedDib &dib, int x, int y) {
    const BITMAPINFOHEADER *hdr = dib.header();
    const int bits = hdr->biBitCount;
    const BYTE *rows = reinterpret_cast<const BYTE *>(hdr + 1) + 4 * (1 << bits);
    const BYTE *row = rows + static_cast<size_t>(hdr->biHeight - 1 - y) * Stride(hdr->biWidth, bits);
    return bits == 8 ? row[x] : (row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF;
}

} // namespace

TEST(MakeIconImage, LaysOutHeaderTableXorAndRows) {
    struct Case {
        int w, h, bits;
        uint32_t imageSize, xorOffset, andOffset;
    };
    const Case cases[] = {
        // 1 x 1: both strides are 4 at every depth.
        {1, 1, 1, 56, 48, 52},        {1, 1, 4, 112, 104, 108},  {1, 1, 8, 1072, 1064, 1068},
        {1, 1, 16, 48, 40, 44},       {1, 1, 24, 48, 40, 44},    {1, 1, 32, 48, 40, 44},
        {32, 32, 24, 3240, 40, 3112}, {16, 16, 1, 176, 48, 112}, {48, 48, 8, 3752, 1064, 3368},
    };
    const gm::Bitmap picture = MakeSolidPicture(5, 3, RGB(10, 200, 30));
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << "x" << c.bits);
        const IconImage img = Build(picture.get(), c.w, c.h, c.bits);
        ASSERT_NE(img.imageBytes, nullptr);
        EXPECT_EQ(img.imageSize, c.imageSize);
        EXPECT_EQ(img.width, c.w);
        EXPECT_EQ(img.height, c.h);
        EXPECT_EQ(img.colorBits, c.bits);
        EXPECT_EQ(reinterpret_cast<BYTE *>(img.header), img.imageBytes);
        EXPECT_EQ(img.xorBits - img.imageBytes, c.xorOffset);
        EXPECT_EQ(img.andBits - img.imageBytes, c.andOffset);
        const BITMAPINFOHEADER &h = *img.header;
        EXPECT_EQ(h.biSize, 40u);
        EXPECT_EQ(h.biWidth, c.w);
        EXPECT_EQ(h.biHeight, 2 * c.h);
        EXPECT_EQ(h.biPlanes, 1);
        EXPECT_EQ(h.biBitCount, c.bits);
        EXPECT_EQ(h.biCompression, static_cast<DWORD>(BI_RGB));
        EXPECT_EQ(h.biSizeImage, 0u);
        EXPECT_EQ(h.biClrUsed, 0u);
        EXPECT_EQ(h.biClrImportant, 0u);
    }
}

TEST(MakeIconImage, NullBitmapLeavesTheRecordAsItWas) {
    const gm::Bitmap picture = MakeSolidPicture(4, 4, RGB(1, 2, 3));
    IconImage img = Build(picture.get(), 8, 8, 24);
    ASSERT_NE(img.imageBytes, nullptr);
    BYTE *before = img.imageBytes;
    EXPECT_FALSE(CIconEngine().MakeIconImage(nullptr, kNone, img));
    EXPECT_EQ(img.imageBytes, before);
    EXPECT_EQ(img.imageSize, 264u);
}

TEST(MakeIconImage, CallingAgainReplacesTheImage) {
    const gm::Bitmap picture = MakeSolidPicture(4, 4, RGB(200, 0, 0));
    IconImage img = Build(picture.get(), 16, 16, 1);
    ASSERT_EQ(img.imageSize, 176u);
    img.width = img.height = 32;
    img.colorBits = 24;
    ASSERT_TRUE(CIconEngine().MakeIconImage(picture.get(), kNone, img));
    EXPECT_EQ(img.imageSize, 3240u);
    EXPECT_EQ(img.header->biBitCount, 24);
    EXPECT_EQ(BuiltColor(img, 31, 31), RGB(200, 0, 0));
}

TEST(MakeIconImage, RefusesSizesThatDoNotFitWithoutAllocating) {
    struct Case {
        int w, h, bits;
    };
    std::vector<Case> cases = {
        {70000, 70000, 32},  // more than 4 GB of image bytes
        {25000, 25000, 32},  // under 4 GB, but more than one DIB section can hold
        {0x7FFFFFFF, 1, 32}, // one row alone is more than 4 GB
        {1, 0x40000000, 1},  // twice the height does not fit the header
        {0, 16, 24},         {16, 0, 24}, {16, 16, 2},
    };
    if (sizeof(void *) == 4) cases.push_back({23000, 23000, 32}); // fits 32 bits, not a 32-bit process
    const gm::Bitmap picture = MakeSolidPicture(4, 4, RGB(1, 2, 3));
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << "x" << c.bits);
        IconImage img = Build(picture.get(), 4, 4, 24);
        ASSERT_NE(img.imageBytes, nullptr);
        img.width = c.w;
        img.height = c.h;
        img.colorBits = c.bits;
        const long handles = gm::LiveHandles();
        EXPECT_FALSE(CIconEngine().MakeIconImage(picture.get(), RGB(255, 0, 255), img));
        EXPECT_EQ(img.imageBytes, nullptr);
        EXPECT_EQ(img.imageSize, 0u);
        EXPECT_EQ(img.header, nullptr);
        EXPECT_EQ(gm::LiveHandles(), handles);
    }
}

// The picture is read at the screen's depth, so on any screen deeper than
// 8 bits even an indexed picture gets the platform's table, not its own.
TEST(MakeIconImage, TargetTableOfEachDepth) {
    ASSERT_GT(ScreenDepth(), 8) << "needs a screen of more than 8 bits";
    struct Case {
        int bits;
        std::vector<COLORREF> table;
    };
    const Case cases[] = {
        {1, {RGB(0, 0, 0), RGB(255, 255, 255)}},
        {4, StockDefaultColors(16)},
        {8, HalftoneColors()},
        {16, {}},
        {24, {}},
        {32, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits");
        // An indexed picture of the same depth with a table of its own.
        const int pictureBits = c.bits <= 8 ? c.bits : 8;
        const int entries = 1 << pictureBits;
        std::vector<BYTE> info(40 + 4 * entries);
        auto *hdr = reinterpret_cast<BITMAPINFOHEADER *>(info.data());
        *hdr = {40, 6, 6, 1, static_cast<WORD>(pictureBits), BI_RGB, 0, 0, 0, 0, 0};
        auto *own = reinterpret_cast<RGBQUAD *>(hdr + 1);
        for (int i = 0; i < entries; ++i) own[i] = RGBQUAD{BYTE(i * 7 + 3), BYTE(255 - i), BYTE(i * 13 + 1), 0};
        void *bits = nullptr;
        gm::Bitmap picture(
            CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO *>(info.data()), DIB_RGB_COLORS, &bits, nullptr, 0));
        ASSERT_TRUE(picture);

        const IconImage img = Build(picture.get(), 6, 6, c.bits);
        ASSERT_NE(img.imageBytes, nullptr);
        EXPECT_EQ(TableColors(img), c.table);
        EXPECT_EQ(img.xorBits - img.imageBytes, static_cast<ptrdiff_t>(40 + 4 * c.table.size()));
    }
}

TEST(ResampleDib, KeepsTheSourcesOwnTableWhenDepthsMatch) {
    for (int bits : {4, 8}) {
        SCOPED_TRACE(testing::Message() << bits << " bits");
        const int entries = 1 << bits;
        std::vector<RGBQUAD> table(entries);
        for (int i = 0; i < entries; ++i) table[i] = RGBQUAD{BYTE(255 - i), BYTE(i * 5 + 2), BYTE(i), 0};
        const int w = 16, h = 16;
        auto indexAt = bits == 8 ? +[](int x, int y) { return (x * 16 + y) & 255; }
                                 : +[](int x, int y) { return (x + 3 * y) & 15; };
        const PackedDib source = IndexedDib(w, h, bits, table, indexAt);
        ASSERT_TRUE(source);

        CIconEngine engine;
        const PackedDib target = engine.ResampleDib(IconSource::Borrow(source), w, h, bits).dib;
        ASSERT_TRUE(target);
        const auto *targetTable = reinterpret_cast<const RGBQUAD *>(target.header() + 1);
        for (int i = 0; i < entries; ++i) ASSERT_EQ(FromQuad(targetTable[i]), FromQuad(table[i])) << "entry " << i;
        // Same table, same size: every index comes through unchanged.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) ASSERT_EQ(IndexOfPacked(target, x, y), indexAt(x, y)) << x << "," << y;
    }
}

TEST(MakeIconImage, SameSizeCopiesEveryPixel) {
    auto colorAt = [](int x, int y) { return RGB(x * 37 % 256, y * 59 % 256, (x * y * 11 + 5) % 256); };
    const gm::Bitmap picture = MakePicture(7, 5, colorAt);
    for (int bits : {24, 32}) {
        const IconImage img = Build(picture.get(), 7, 5, bits);
        ASSERT_NE(img.imageBytes, nullptr);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                EXPECT_EQ(BuiltColor(img, x, y), colorAt(x, y)) << bits << ": " << x << "," << y;
    }
}

TEST(MakeIconImage, EnlargingRepeatsPixelsWithoutKeepingTheAspect) {
    auto colorAt = [](int x, int y) { return RGB(40 + 100 * x, 30 + 70 * y, 99); };
    const gm::Bitmap picture = MakePicture(2, 3, colorAt);
    const IconImage img = Build(picture.get(), 6, 12, 24); // 3 times wider, 4 times higher
    ASSERT_NE(img.imageBytes, nullptr);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(BuiltColor(img, x, y), colorAt(x / 3, y / 4)) << x << "," << y;
}

TEST(MakeIconImage, ReducingDropsWholeRowsAndColumns) {
    // Red tells the source column, green the source row.
    const gm::Bitmap picture = MakePicture(8, 8, [](int x, int y) { return RGB(30 * x, 30 * y, 77); });
    const IconImage img = Build(picture.get(), 4, 2, 24);
    ASSERT_NE(img.imageBytes, nullptr);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            const COLORREF c = BuiltColor(img, x, y);
            SCOPED_TRACE(testing::Message() << x << "," << y);
            // No averaging: every pixel is one of the source's pixels ...
            ASSERT_EQ(GetRValue(c) % 30, 0);
            ASSERT_EQ(GetGValue(c) % 30, 0);
            ASSERT_EQ(GetBValue(c), 77);
            const int column = GetRValue(c) / 30, row = GetGValue(c) / 30;
            EXPECT_GE(column, 2 * x);
            EXPECT_LE(column, 2 * x + 1);
            EXPECT_GE(row, 4 * y);
            EXPECT_LE(row, 4 * y + 3);
            // ... taken from one source column per target column and one row per row.
            EXPECT_EQ(GetRValue(c), GetRValue(BuiltColor(img, x, 0)));
            EXPECT_EQ(GetGValue(c), GetGValue(BuiltColor(img, 0, y)));
        }
}

TEST(MakeIconImage, ReducingTakesThePixelUnderEachTargetPixelsCentre) {
    // Target pixel i of n covers source pixels i*m/n to (i+1)*m/n; its centre lies over source pixel
    // floor((i + 1/2) * m / n). Worked out by hand for each case.
    const struct Case {
        int from, to;
        std::vector<int> taken;
    } cases[] = {
        {3, 2, {0, 2}},
        {8, 4, {1, 3, 5, 7}},
        {5, 3, {0, 2, 4}},
        {7, 2, {1, 5}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        // Red tells the source column, green the source row.
        const gm::Bitmap picture = MakePicture(c.from, c.from, [](int x, int y) { return RGB(30 * x, 30 * y, 77); });
        for (int bits : {24, 32}) {
            const IconImage img = Build(picture.get(), c.to, c.to, bits);
            ASSERT_NE(img.imageBytes, nullptr);
            for (int y = 0; y < c.to; ++y)
                for (int x = 0; x < c.to; ++x)
                    EXPECT_EQ(BuiltColor(img, x, y), RGB(30 * c.taken[x], 30 * c.taken[y], 77))
                        << bits << " bits: " << x << "," << y;
        }
    }
}

TEST(MakeIconImage, ExactMatchBecomesTransparentAndBlack) {
    struct Case {
        int bits;
        COLORREF transparent, other;
        int w, h;
    };
    const Case cases[] = {
        {1, RGB(255, 255, 255), RGB(0, 0, 0), 8, 4},
        {4, RGB(0, 128, 0), RGB(192, 220, 192), 8, 4},
        {8, RGB(255, 0, 0), RGB(255, 255, 255), 8, 4},
        // 5-bit channels widen by repeating their high bits: 31 is 255.
        {16, RGB(0, 0, 0), RGB(200, 96, 40), 8, 4},
        {16, RGB(255, 0, 255), RGB(200, 96, 40), 8, 4},
        {24, RGB(255, 0, 255), RGB(12, 34, 56), 8, 4},
        {32, RGB(255, 0, 255), RGB(12, 34, 56), 8, 4},
        {24, RGB(255, 0, 255), RGB(12, 34, 56), 16, 12}, // enlarged
        {8, RGB(255, 0, 0), RGB(255, 255, 255), 4, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, " << c.w << "x" << c.h);
        // Left half transparent, right half another colour.
        const gm::Bitmap picture = MakePicture(8, 4, [&](int x, int) { return x < 4 ? c.transparent : c.other; });
        const long handles = gm::LiveHandles();
        const IconImage img = Build(picture.get(), c.w, c.h, c.bits, c.transparent);
        EXPECT_EQ(gm::LiveHandles(), handles);
        ASSERT_NE(img.imageBytes, nullptr);
        if (c.bits <= 8) {
            ASSERT_TRUE(InTable(TableColors(img), c.transparent));
            ASSERT_TRUE(InTable(TableColors(img), c.other));
        }
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const bool left = x < c.w / 2;
                EXPECT_EQ(MaskBit(img, x, y), left) << x << "," << y;
                const COLORREF want = left ? RGB(0, 0, 0) : c.other;
                if (c.bits == 16)
                    EXPECT_TRUE(SameIn5Bits(BuiltColor(img, x, y), want)) << x << "," << y;
                else
                    EXPECT_EQ(BuiltColor(img, x, y), want) << x << "," << y;
            }
    }
}

TEST(MakeIconImage, ColourOutsideAnIndexedTableNeverMatches) {
    struct Case {
        int bits;
        COLORREF transparent;
    };
    const Case cases[] = {{1, RGB(255, 0, 0)}, {4, RGB(255, 0, 255)}, {8, RGB(250, 5, 130)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits");
        const gm::Bitmap picture = MakeSolidPicture(8, 8, c.transparent);
        const IconImage img = Build(picture.get(), 8, 8, c.bits, c.transparent);
        ASSERT_NE(img.imageBytes, nullptr);
        ASSERT_FALSE(InTable(TableColors(img), c.transparent));
        EXPECT_TRUE(MaskAllOpaque(img));
    }
}

TEST(MakeIconImage, NoTransparentColourGivesAnOpaqueMask) {
    // Magenta and black pixels stay as they are when nothing is transparent.
    const gm::Bitmap picture = MakePicture(8, 8,
                                           [](int x, int y) { return (x + y) % 2 ? RGB(255, 0, 255) : RGB(0, 0, 0); });
    for (int bits : kDepths) {
        SCOPED_TRACE(testing::Message() << bits << " bits");
        const IconImage img = Build(picture.get(), 8, 8, bits, kNone);
        ASSERT_NE(img.imageBytes, nullptr);
        EXPECT_TRUE(MaskAllOpaque(img));
        if (bits >= 24) {
            EXPECT_EQ(BuiltColor(img, 1, 0), RGB(255, 0, 255));
            EXPECT_EQ(BuiltColor(img, 0, 0), RGB(0, 0, 0));
        }
    }
}
