// The byte-level reader of module icon resources on its own: group directories
// and image headers, bitmap and PNG, and every size that must be refused.
#include "icon/ModuleIconFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace moduleicon;

namespace {

void Put16(std::vector<uint8_t> &b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(std::vector<uint8_t> &b, size_t at, uint32_t v) {
    Put16(b, at, static_cast<uint16_t>(v));
    Put16(b, at + 2, static_cast<uint16_t>(v >> 16));
}
void PutBE32(std::vector<uint8_t> &b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// A group resource declaring count entries, holding the entries for ids.
std::vector<uint8_t> Group(uint16_t count, const std::vector<uint16_t> &ids) {
    std::vector<uint8_t> b(6 + 14 * ids.size());
    Put16(b, 2, 1);
    Put16(b, 4, count);
    for (size_t i = 0; i < ids.size(); ++i) {
        Put16(b, 6 + 14 * i + 4, 1);
        Put16(b, 6 + 14 * i + 12, ids[i]);
    }
    return b;
}

struct Header {
    uint32_t size = 40;
    int32_t width = 16, height2 = 32;
    uint16_t planes = 1, bits = 4;
    uint32_t clrUsed = 0;
};

// A bitmap image of total bytes whose header says h.
std::vector<uint8_t> Bitmap(const Header &h, size_t total) {
    std::vector<uint8_t> b(total < 40 ? 40 : total);
    Put32(b, 0, h.size);
    Put32(b, 4, static_cast<uint32_t>(h.width));
    Put32(b, 8, static_cast<uint32_t>(h.height2));
    Put16(b, 12, h.planes);
    Put16(b, 14, h.bits);
    Put32(b, 20, 12345); // biSizeImage: whatever the module says, it is not used
    Put32(b, 32, h.clrUsed);
    b.resize(total);
    return b;
}

// The start of a PNG file: signature and IHDR chunk, then padding.
std::vector<uint8_t> Png(uint32_t width, uint32_t height, size_t total = 64, uint32_t ihdrLength = 13) {
    std::vector<uint8_t> b(total < 33 ? 33 : total);
    std::memcpy(b.data(), "\x89PNG\r\n\x1a\n", 8);
    PutBE32(b, 8, ihdrLength);
    std::memcpy(b.data() + 12, "IHDR", 4);
    PutBE32(b, 16, width);
    PutBE32(b, 20, height);
    b[24] = 8;
    b[25] = 6;
    b.resize(total);
    return b;
}

} // namespace

TEST(ModuleIconFormat, GroupGivesItsIconIdsInEntryOrder) {
    const auto group = Group(3, {7, 2, 65535});
    const auto ids = GroupIconIds(group.data(), group.size());
    ASSERT_TRUE(ids);
    EXPECT_EQ(*ids, (std::vector<uint16_t>{7, 2, 65535}));

    // Bytes behind the last entry are not part of the count and do no harm.
    auto longer = group;
    longer.resize(longer.size() + 5, 0xEE);
    EXPECT_EQ(GroupIconIds(longer.data(), longer.size()), ids);

    const auto empty = Group(0, {});
    const auto none = GroupIconIds(empty.data(), empty.size());
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
}

TEST(ModuleIconFormat, GroupWhoseCountDoesNotFitIsRefused) {
    const auto fiveDeclaredOneHeld = Group(5, {1});
    EXPECT_FALSE(GroupIconIds(fiveDeclaredOneHeld.data(), fiveDeclaredOneHeld.size()));
    const auto twoHeld = Group(2, {1, 2});
    EXPECT_FALSE(GroupIconIds(twoHeld.data(), twoHeld.size() - 1)); // the last id cut by one byte
    const auto maxCount = Group(65535, {});
    EXPECT_FALSE(GroupIconIds(maxCount.data(), maxCount.size()));
    for (size_t size = 0; size < 6; ++size) EXPECT_FALSE(GroupIconIds(twoHeld.data(), size)) << size;
    EXPECT_FALSE(GroupIconIds(nullptr, 100));
}

TEST(ModuleIconFormat, BitmapPartsFollowTheHeader) {
    struct Case {
        const char *what;
        Header h;
        size_t total;
        int32_t width, height, bits;
        uint32_t xorOffset, andOffset;
    };
    // Offsets worked out by hand: header + 4 x table entries, then padded rows.
    const Case cases[] = {
        {"16x16 4-bit", {40, 16, 32, 1, 4, 0}, 40 + 64 + 8 * 16 + 4 * 16, 16, 16, 4, 104, 232},
        {"32x32 8-bit", {40, 32, 64, 1, 8, 0}, 40 + 1024 + 32 * 32 + 4 * 32, 32, 32, 8, 1064, 2088},
        {"16x16 1-bit", {40, 16, 32, 1, 1, 0}, 40 + 8 + 4 * 16 + 4 * 16, 16, 16, 1, 48, 112},
        {"24x24 24-bit", {40, 24, 48, 1, 24, 0}, 40 + 72 * 24 + 4 * 24, 24, 24, 24, 40, 1768},
        {"48x48 32-bit", {40, 48, 96, 1, 32, 0}, 40 + 192 * 48 + 8 * 48, 48, 48, 32, 40, 9256},
        {"8-bit with 3 colours used", {40, 4, 8, 1, 8, 3}, 40 + 12 + 4 * 4 + 4 * 4, 4, 4, 8, 52, 68},
        {"a longer header", {108, 16, 32, 1, 32, 0}, 108 + 64 * 16 + 4 * 16, 16, 16, 32, 108, 1132},
        {"odd biHeight rounds down", {40, 16, 33, 1, 4, 0}, 40 + 64 + 8 * 16 + 4 * 16, 16, 16, 4, 104, 232},
        {"planes times bit count", {40, 8, 16, 2, 4, 0}, 40 + 64 + 8 * 8 + 4 * 8, 8, 8, 8, 104, 168},
        {"bytes behind the AND rows", {40, 16, 32, 1, 4, 0}, 500, 16, 16, 4, 104, 232},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto bytes = Bitmap(c.h, c.total);
        const auto parts = LocateImageParts(bytes.data(), bytes.size());
        ASSERT_TRUE(parts);
        EXPECT_EQ(parts->form, ImageForm::Bitmap);
        EXPECT_EQ(parts->width, c.width);
        EXPECT_EQ(parts->height, c.height);
        EXPECT_EQ(parts->colorBits, c.bits);
        EXPECT_EQ(parts->xorOffset, c.xorOffset);
        EXPECT_EQ(parts->andOffset, c.andOffset);
    }
}

TEST(ModuleIconFormat, BitmapThatDoesNotAddUpCannotBeRead) {
    const size_t good = 40 + 64 + 8 * 16 + 4 * 16; // 16x16 4-bit
    struct Case {
        const char *what;
        Header h;
        size_t total;
    };
    const Case cases[] = {
        {"shorter than its header", {}, 39},
        {"AND rows cut by one byte", {}, good - 1},
        {"XOR rows cut", {}, 40 + 64 + 10},
        {"biSize below 40", {39, 16, 32, 1, 4, 0}, good},
        {"biSize 0", {0, 16, 32, 1, 4, 0}, good},
        {"biSize beyond the bytes", {0xFFFFFFFF, 16, 32, 1, 4, 0}, good},
        {"zero width", {40, 0, 32, 1, 4, 0}, good},
        {"negative width", {40, -16, 32, 1, 4, 0}, good},
        {"biHeight 1: no picture rows", {40, 16, 1, 1, 4, 0}, good},
        {"negative height", {40, 16, -32, 1, 4, 0}, good},
        {"no planes", {40, 16, 32, 0, 4, 0}, good},
        {"no bits", {40, 16, 32, 1, 0, 0}, good},
        {"more than 32 bits", {40, 16, 32, 2, 32, 0}, 100000},
        {"65535 x 65535 bits", {40, 1, 2, 65535, 65535, 0}, 100000},
        {"colour table past the end", {40, 16, 32, 1, 4, 1000}, good},
        {"colour table count that would wrap", {40, 1, 2, 1, 8, 0x40000001}, good},
        {"rows that overflow 32 bits", {40, 0x7FFFFFFF, 0x7FFFFFFE, 1, 32, 0}, good},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto bytes = Bitmap(c.h, c.total);
        EXPECT_FALSE(LocateImageParts(bytes.data(), bytes.size()));
    }
    EXPECT_FALSE(LocateImageParts(nullptr, good));
}

TEST(ModuleIconFormat, PngImageTakesItsSizeFromIhdrAt32Bits) {
    const auto png = Png(256, 256, 3000);
    EXPECT_TRUE(IsPngImage(png.data(), png.size()));
    const auto parts = LocateImageParts(png.data(), png.size());
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->form, ImageForm::Png);
    EXPECT_EQ(parts->width, 256);
    EXPECT_EQ(parts->height, 256);
    EXPECT_EQ(parts->colorBits, 32);

    const auto wide = Png(300, 20);
    const auto wideParts = LocateImageParts(wide.data(), wide.size());
    ASSERT_TRUE(wideParts);
    EXPECT_EQ(wideParts->width, 300);
    EXPECT_EQ(wideParts->height, 20);
}

TEST(ModuleIconFormat, PngThatDoesNotAddUpCannotBeRead) {
    struct Case {
        const char *what;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"signature only", Png(16, 16, 8)},
        {"IHDR cut before its CRC", Png(16, 16, 32)},
        {"IHDR of the wrong length", Png(16, 16, 64, 12)},
        {"zero width", Png(0, 16)},
        {"zero height", Png(16, 0)},
        {"width beyond 2^31 - 1", Png(0x80000000u, 16)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(LocateImageParts(c.bytes.data(), c.bytes.size()));
    }
    auto notIhdr = Png(16, 16);
    std::memcpy(notIhdr.data() + 12, "IDAT", 4);
    EXPECT_FALSE(LocateImageParts(notIhdr.data(), notIhdr.size()));
    // Seven bytes of the signature are not a PNG, and are too short for a header.
    EXPECT_FALSE(IsPngImage(notIhdr.data(), 7));
}
