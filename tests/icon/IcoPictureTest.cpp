// An icon file opened as a picture: which image is taken, and its pixels and
// transparency, against icon files and images put together here byte by byte.
#include "icon/IcoPicture.h"
#include "icon/IconTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

void Put16(std::vector<uint8_t> &out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t> &out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// A bitmap icon image: header, colour table, XOR rows and AND rows as given (bottom row first).
std::vector<uint8_t> BitmapImage(int32_t width, int32_t height, uint16_t bits, const std::vector<uint8_t> &table,
                                 const std::vector<uint8_t> &xorRows, const std::vector<uint8_t> &andRows) {
    std::vector<uint8_t> image;
    Put32(image, 40);
    Put32(image, static_cast<uint32_t>(width));
    Put32(image, static_cast<uint32_t>(2 * height));
    Put16(image, 1);
    Put16(image, bits);
    for (int i = 0; i < 6; ++i) Put32(image, 0);
    image.insert(image.end(), table.begin(), table.end());
    image.insert(image.end(), xorRows.begin(), xorRows.end());
    image.insert(image.end(), andRows.begin(), andRows.end());
    return image;
}

// A width x height image of one palette index at a depth, AND mask clear.
std::vector<uint8_t> PlainImage(int32_t side, uint16_t bits) {
    const size_t xorStride = (size_t(side) * bits + 31) / 32 * 4, andStride = (size_t(side) + 31) / 32 * 4;
    const std::vector<uint8_t> table(bits <= 8 ? 4u << bits : 0, 0x40);
    return BitmapImage(side, side, bits, table, std::vector<uint8_t>(xorStride * side, 0),
                       std::vector<uint8_t>(andStride * side, 0));
}

// An icon file of these images; the directory's own sizes are left 0, as readers must not trust them.
std::vector<uint8_t> IcoFile(const std::vector<std::vector<uint8_t>> &images) {
    std::vector<uint8_t> file;
    Put16(file, 0);
    Put16(file, 1);
    Put16(file, static_cast<uint32_t>(images.size()));
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
    for (const auto &image : images) {
        for (int i = 0; i < 8; ++i) file.push_back(0);
        Put32(file, static_cast<uint32_t>(image.size()));
        Put32(file, offset);
        offset += static_cast<uint32_t>(image.size());
    }
    for (const auto &image : images) file.insert(file.end(), image.begin(), image.end());
    return file;
}

uint32_t OffsetOfImage(const std::vector<std::vector<uint8_t>> &images, size_t index) {
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
    for (size_t i = 0; i < index; ++i) offset += static_cast<uint32_t>(images[i].size());
    return offset;
}

} // namespace

TEST(IcoPicture, TheLargestImageIsTakenAndOfTwoTheSameSizeTheDeeper) {
    const std::vector<std::vector<uint8_t>> images = {PlainImage(16, 32), PlainImage(32, 8), PlainImage(32, 4),
                                                      PlainImage(24, 24)};
    const std::vector<uint8_t> file = IcoFile(images);
    const auto chosen = icopicture::LargestImage(file.data(), file.size());
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->offset, OffsetOfImage(images, 1));
    EXPECT_EQ(chosen->size, images[1].size());
}

TEST(IcoPicture, ImagesThatCannotBeReadAreSkippedAndAFileOfNoneGivesNothing) {
    std::vector<std::vector<uint8_t>> images = {PlainImage(16, 8), PlainImage(48, 8)};
    std::vector<uint8_t> file = IcoFile(images);
    // The larger image's rows cut short: the smaller one is taken.
    images[1].resize(images[1].size() - 10);
    std::vector<uint8_t> cut = IcoFile(images);
    cut.resize(cut.size());
    const auto chosen = icopicture::LargestImage(cut.data(), cut.size());
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->offset, OffsetOfImage(images, 0));

    // An entry reaching past the end of the file.
    std::vector<uint8_t> beyond = file;
    beyond.resize(beyond.size() - 1);
    const auto kept = icopicture::LargestImage(beyond.data(), beyond.size());
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->offset, OffsetOfImage(images, 0));

    const std::vector<uint8_t> notIcons[] = {{}, {0, 0, 1, 0, 0, 0}, {0, 0, 2, 0, 1, 0}, IcoFile({{1, 2, 3}})};
    for (const auto &bytes : notIcons) EXPECT_FALSE(icopicture::LargestImage(bytes.data(), bytes.size()));
    EXPECT_FALSE(icopicture::IsIcoFile(nullptr, 0));
}

TEST(IcoPicture, PixelsComeTopDownWithTheMaskOrTheirOwnAlpha) {
    // 2 x 2 at 8 bits: indices 1 2 (top row), 3 0 (bottom row); the AND mask
    // sets the top right pixel.
    std::vector<uint8_t> table(4 * 256, 0);
    const uint8_t colors[4][3] = {{0, 0, 0}, {10, 20, 30}, {40, 50, 60}, {70, 80, 90}}; // blue, green, red
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 3; ++c) table[4 * i + c] = colors[i][c];
    const std::vector<uint8_t> xorRows = {3, 0, 0, 0, /* top: */ 1, 2, 0, 0};
    const std::vector<uint8_t> andRows = {0, 0, 0, 0, /* top: */ 0x40, 0, 0, 0};
    const std::vector<uint8_t> paletted = BitmapImage(2, 2, 8, table, xorRows, andRows);
    const auto picture = icopicture::BitmapImageToBgra(paletted.data(), paletted.size());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 2);
    EXPECT_EQ(picture->height, 2);
    EXPECT_EQ(picture->pixels, (std::vector<uint8_t>{10, 20, 30, 255, 40, 50, 60, 0, 70, 80, 90, 255, 0, 0, 0, 255}));

    // At 32 bits the image's own alpha, whatever the mask says.
    const std::vector<uint8_t> argb = {1, 2, 3, 128, 4, 5, 6, 0, /* top: */ 7, 8, 9, 255, 10, 11, 12, 64};
    const std::vector<uint8_t> withAlpha = BitmapImage(2, 2, 32, {}, argb, std::vector<uint8_t>(8, 0xC0));
    const auto own = icopicture::BitmapImageToBgra(withAlpha.data(), withAlpha.size());
    ASSERT_TRUE(own);
    EXPECT_EQ(own->pixels, (std::vector<uint8_t>{7, 8, 9, 255, 10, 11, 12, 64, 1, 2, 3, 128, 4, 5, 6, 0}));

    // A 32-bit image of the old kind (every alpha 0) takes the mask.
    std::vector<uint8_t> noAlpha = argb;
    for (size_t i = 3; i < noAlpha.size(); i += 4) noAlpha[i] = 0;
    const std::vector<uint8_t> old = BitmapImage(2, 2, 32, {}, noAlpha, {0x80, 0, 0, 0, 0, 0, 0, 0});
    const auto masked = icopicture::BitmapImageToBgra(old.data(), old.size());
    ASSERT_TRUE(masked);
    EXPECT_EQ(masked->pixels, (std::vector<uint8_t>{7, 8, 9, 255, 10, 11, 12, 255, 1, 2, 3, 0, 4, 5, 6, 255}));

    // A PNG image is not a bitmap.
    const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_FALSE(icopicture::BitmapImageToBgra(png.data(), png.size()));
}

namespace {

// The pixel p (row by row from the top) of a picture at a depth: its own
// colour as far as the depth allows. Palette indices step through the table
// so that neighbours differ in every bit; the table's colours are none of them
// black or white, so the platform keeps even a 1-bit image in colour.
uint32_t IndexOf(int p, uint16_t bits) {
    if (bits == 1) return (0x2D1B6C5Au >> (p % 32)) & 1u;
    return static_cast<uint32_t>(p * 7) % (1u << bits);
}
// Blue, green, red of table entry i: blue alone tells them apart.
std::vector<uint8_t> TableOf(uint16_t bits) {
    std::vector<uint8_t> table;
    for (uint32_t i = 0; i < (1u << bits); ++i)
        table.insert(table.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                                   static_cast<uint8_t>(i * 7 + 40), 0});
    return table;
}
bool Masked(int p) { return p % 3 == 0; }

// The bytes of pixel p at 16, 24 or 32 bits: blue and green tell them apart.
void PutDirectPixel(std::vector<uint8_t> &row, int p, uint16_t bits, bool alpha) {
    if (bits == 16) {
        const uint32_t v = (p & 31u) | (static_cast<uint32_t>(p >> 5) << 5) | ((p * 7u & 31u) << 10);
        Put16(row, v);
        return;
    }
    row.insert(row.end(), {static_cast<uint8_t>(255 - p), static_cast<uint8_t>(p * 5 + 3), static_cast<uint8_t>(p * 3)});
    if (bits == 32) row.push_back(alpha ? static_cast<uint8_t>(p * 2 + 1) : 0);
}

// A width x height icon image at a depth, each pixel as above, rows padded to
// four bytes and stored bottom-up, the AND mask set at every third pixel.
std::vector<uint8_t> DepthImage(int32_t width, int32_t height, uint16_t bits, bool alpha) {
    std::vector<uint8_t> xorRows, andRows;
    for (int32_t y = height - 1; y >= 0; --y) {
        std::vector<uint8_t> row, mask((width + 31) / 32 * 4, 0);
        uint32_t pending = 0;
        int filled = 0;
        for (int32_t x = 0; x < width; ++x) {
            const int p = y * width + x;
            if (Masked(p)) mask[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
            if (bits > 8) {
                PutDirectPixel(row, p, bits, alpha);
                continue;
            }
            // Paletted pixels fill each byte from its high bits down.
            pending = pending << bits | IndexOf(p, bits);
            filled += bits;
            if (filled == 8) {
                row.push_back(static_cast<uint8_t>(pending));
                pending = 0;
                filled = 0;
            }
        }
        if (filled) row.push_back(static_cast<uint8_t>(pending << (8 - filled)));
        row.resize((row.size() + 3) / 4 * 4, 0);
        xorRows.insert(xorRows.end(), row.begin(), row.end());
        andRows.insert(andRows.end(), mask.begin(), mask.end());
    }
    return BitmapImage(width, height, bits, bits <= 8 ? TableOf(bits) : std::vector<uint8_t>{}, xorRows, andRows);
}

} // namespace

// Every depth an icon image can have, at an odd width, read as the platform
// reads the same file: LoadImage, then GetDIBits of its colour and mask.
TEST(IcoPicture, EveryDepthReadsAsThePlatformReadsIt) {
    const struct {
        uint16_t bits;
        int32_t width, height;
        bool alpha; // 32 bits: an alpha channel of its own, or all 0 (the mask counts)
    } cases[] = {{1, 13, 3, false},  {4, 5, 3, false},  {8, 15, 9, false}, {16, 15, 9, false},
                 {24, 15, 9, false}, {32, 15, 9, true}, {32, 15, 9, false}};
    icontest::TempFolder folder;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits" + (c.bits == 32 && !c.alpha ? ", alpha all 0" : ""));
        const std::vector<uint8_t> file = IcoFile({DepthImage(c.width, c.height, c.bits, c.alpha)});
        const std::wstring path = folder / (std::to_wstring(c.bits) + (c.alpha ? L"a" : L"") + L".ico");
        {
            std::ofstream out(std::filesystem::path(path), std::ios::binary);
            out.write(reinterpret_cast<const char *>(file.data()), static_cast<std::streamsize>(file.size()));
            ASSERT_TRUE(out);
        }

        const auto span = icopicture::LargestImage(file.data(), file.size());
        ASSERT_TRUE(span);
        const auto ours = icopicture::BitmapImageToBgra(file.data() + span->offset, span->size);
        ASSERT_TRUE(ours);
        ASSERT_EQ(ours->width, c.width);
        ASSERT_EQ(ours->height, c.height);

        gm::Icon icon(static_cast<HICON>(
            LoadImageW(nullptr, path.c_str(), IMAGE_ICON, c.width, c.height, LR_LOADFROMFILE)));
        ASSERT_TRUE(icon);
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon.get(), &info));
        const gm::Bitmap color(info.hbmColor), mask(info.hbmMask);
        ASSERT_TRUE(color) << "a colour image, not a monochrome one";
        const std::vector<uint32_t> colors = icontest::ReadPixels(color.get(), c.width, c.height);
        const std::vector<uint32_t> masks = icontest::ReadPixels(mask.get(), c.width, c.height);
        ASSERT_FALSE(colors.empty());
        ASSERT_FALSE(masks.empty());
        int differing = 0;
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x) {
                const size_t at = static_cast<size_t>(y) * c.width + x;
                const uint8_t *px = ours->pixels.data() + 4 * at;
                const uint32_t bgr = uint32_t{px[2]} << 16 | uint32_t{px[1]} << 8 | px[0];
                const bool maskSet = (masks[at] & 0xFFFFFF) == 0xFFFFFF;
                const uint8_t alpha = c.alpha ? static_cast<uint8_t>(colors[at] >> 24) : (maskSet ? 0 : 255);
                if (bgr != (colors[at] & 0xFFFFFF) || px[3] != alpha) {
                    if (++differing <= 4)
                        ADD_FAILURE() << "pixel " << x << "," << y << ": ours 0x" << std::hex << (uint32_t{px[3]} << 24 | bgr)
                                      << ", the platform's 0x" << (uint32_t{alpha} << 24 | (colors[at] & 0xFFFFFF));
                }
            }
        EXPECT_EQ(differing, 0) << "pixels read otherwise than the platform reads them";
    }
}
