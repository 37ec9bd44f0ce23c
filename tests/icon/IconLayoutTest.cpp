// The byte-level rules on their own: strides, colour tables, image layout and
// the .ico directory, including the sizes that must be refused.
#include "icon/IconLayout.h"

#include <gtest/gtest.h>

#include <vector>

using namespace iconlayout;

TEST(IconLayout, ColorTableFollowsClrUsedThenBitCountAndKeeps16Bits) {
    struct Case {
        uint32_t clrUsed, bits, entries;
        uint16_t bytes;
    };
    const Case cases[] = {
        {0, 1, 2, 8},
        {0, 4, 16, 64},
        {0, 8, 256, 1024},
        {0, 16, 0, 0},
        {0, 24, 0, 0},
        {0, 32, 0, 0},
        {5, 8, 5, 20},
        {3, 24, 3, 12},
        {16384, 8, 16384, 0},           // 65536 bytes taken modulo 65536
        {0x40000001, 8, 0x40000001, 4}, // 4 x entries wraps, then 16 bits
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "clrUsed " << c.clrUsed << ", " << c.bits << " bits");
        EXPECT_EQ(ColorTableEntries(c.clrUsed, c.bits), c.entries);
        EXPECT_EQ(ColorTableBytes(c.clrUsed, c.bits), c.bytes);
    }
}

TEST(IconLayout, ScreenIsReadAtTheNextSupportedDepth) {
    const std::pair<int32_t, int32_t> cases[] = {{1, 1},   {2, 4},   {4, 4},   {8, 8},
                                                 {15, 24}, {16, 24}, {24, 24}, {32, 32}};
    for (auto [screen, read] : cases) EXPECT_EQ(ScreenReadDepth(screen), read) << screen;
}

TEST(IconLayout, ImageLayoutRefusesSizesWhoseBytesDoNotFit) {
    struct Case {
        int64_t w, h;
        int32_t bits;
    };
    const Case refused[] = {
        {0, 16, 24},          {16, 0, 24}, {-1, 16, 24},
        {16, 16, 2},          {16, 16, 0}, {70000, 70000, 32}, // image larger than 4 GB
        {25000, 25000, 32},                                    // fits 32 bits, but not one DIB section
        {0x7FFFFFFF, 1, 32},                                   // row larger than 4 GB
        {1, 0x40000000, 1},                                    // doubled height does not fit biHeight
        {0x80000000ll, 1, 1},
    };
    for (const Case &c : refused)
        EXPECT_FALSE(IconImageLayoutFor(c.w, c.h, c.bits)) << c.w << "x" << c.h << "x" << c.bits;

    // A large image that does fit keeps exact sizes.
    const auto big = IconImageLayoutFor(23000, 23000, 32);
    ASSERT_TRUE(big);
    EXPECT_EQ(big->xorStride, 92000u);
    EXPECT_EQ(big->andStride, 2876u);
    EXPECT_EQ(big->imageSize, 40u + 23000u * (92000u + 2876u));
}

TEST(IconLayout, PackedDibKeepsAFullTableForIndexedDepths) {
    struct Case {
        int64_t w, h;
        uint32_t bits, entries, pixelOffset, total;
    };
    const Case cases[] = {
        {3, 2, 1, 2, 48, 56},  {3, 2, 4, 16, 104, 112}, {3, 2, 8, 256, 1064, 1072},
        {3, 2, 24, 0, 40, 64}, {3, 2, 32, 0, 40, 64},
    };
    for (const Case &c : cases) {
        const auto l = PackedDibLayout(c.w, c.h, c.bits);
        ASSERT_TRUE(l) << c.bits;
        EXPECT_EQ(l->tableEntries, c.entries);
        EXPECT_EQ(l->pixelOffset, c.pixelOffset);
        EXPECT_EQ(l->totalBytes, c.total);
    }
    EXPECT_FALSE(PackedDibLayout(0, 5, 32));
    EXPECT_FALSE(PackedDibLayout(30000, 30000, 32));
}

TEST(IcoDirectory, HeaderIsReservedTypeCount) {
    EXPECT_EQ(IcoDirectoryHeader(0), (std::array<uint8_t, 6>{0, 0, 1, 0, 0, 0}));
    EXPECT_EQ(IcoDirectoryHeader(0x1234), (std::array<uint8_t, 6>{0, 0, 1, 0, 0x34, 0x12}));
}

TEST(IcoDirectory, EntryKeepsLowEightBitsOfSizeAndCountsColoursBelowEightBits) {
    struct Case {
        IcoEntryFields in;
        std::array<uint8_t, 16> out;
    };
    const Case cases[] = {
        {{16, 16, 1, 1, 176, 38}, {16, 16, 2, 0, 1, 0, 1, 0, 176, 0, 0, 0, 38, 0, 0, 0}},
        {{32, 32, 1, 24, 3240, 214}, {32, 32, 0, 0, 1, 0, 24, 0, 0xA8, 0x0C, 0, 0, 214, 0, 0, 0}},
        {{32, 32, 1, 4, 744, 0x01020304}, {32, 32, 16, 0, 1, 0, 4, 0, 0xE8, 0x02, 0, 0, 4, 3, 2, 1}},
        {{48, 48, 1, 8, 3752, 6}, {48, 48, 0, 0, 1, 0, 8, 0, 0xA8, 0x0E, 0, 0, 6, 0, 0, 0}},
        {{256, 256, 1, 32, 0x10000, 22}, {0, 0, 0, 0, 1, 0, 32, 0, 0, 0, 1, 0, 22, 0, 0, 0}},
        {{300, 20, 1, 16, 1, 22}, {44, 20, 0, 0, 1, 0, 16, 0, 1, 0, 0, 0, 22, 0, 0, 0}},
        // A module image's header decides the colour count: planes x bit count.
        {{16, 16, 2, 2, 1, 22}, {16, 16, 16, 0, 2, 0, 2, 0, 1, 0, 0, 0, 22, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.in.width << "x" << c.in.height << "x" << c.in.bitCount);
        EXPECT_EQ(IcoDirectoryEntry(c.in), c.out);
    }
}

TEST(IcoDirectory, OffsetsFollowTheDirectoryBackToBack) {
    const uint32_t two[] = {176, 3240};
    EXPECT_EQ(IcoImageOffsets(two, 2), (std::vector<uint32_t>{38, 214}));
    EXPECT_EQ(IcoImageOffsets(nullptr, 0), std::vector<uint32_t>{});
    const uint32_t three[] = {10, 20, 30};
    EXPECT_EQ(IcoImageOffsets(three, 3), (std::vector<uint32_t>{54, 64, 84}));
}

TEST(IcoDirectory, OffsetsRefuseCountsAndOffsetsTheFormatCannotHold) {
    const std::vector<uint32_t> ones(0x10000, 1);
    const auto most = IcoImageOffsets(ones.data(), 0xFFFF);
    ASSERT_TRUE(most);
    EXPECT_EQ(most->back(), 6u + 16u * 0xFFFF + 0xFFFE);
    EXPECT_FALSE(IcoImageOffsets(ones.data(), 0x10000));

    // The last offset may reach 0xFFFFFFFF; the image behind it need not fit.
    const uint32_t fits[] = {0xFFFFFFFFu - 38, 0xFFFFFFFFu};
    const auto edge = IcoImageOffsets(fits, 2);
    ASSERT_TRUE(edge);
    EXPECT_EQ(edge->back(), 0xFFFFFFFFu);
    const uint32_t over[] = {0xFFFFFFFFu - 37, 1};
    EXPECT_FALSE(IcoImageOffsets(over, 2));
    const uint32_t many[] = {0x80000000u, 0x80000000u, 1};
    EXPECT_FALSE(IcoImageOffsets(many, 3));
}

// RT_GROUP_ICON's bytes, as the platform reads them to pick an image: the
// header, then 14-byte entries whose last field is the image's id.
TEST(GroupDirectory, EntriesAreTheIcoEntriesFirstTwelveBytesThenTheIdFromOne) {
    const GroupEntryFields entries[] = {
        {16, 16, 4, 296},
        {256, 256, 32, 0x12345},
        {300, 20, 24, 0x01020304},
        {32, 32, 1, 0x10000},
    };
    const std::vector<uint8_t> expected = {
        0,  0,  1,  0, 4, 0,                                      // reserved, icons, four of them
        16, 16, 16, 0, 1, 0, 4,  0, 0x28, 0x01, 0,    0,    1, 0, // 16 colours
        0,  0,  0,  0, 1, 0, 32, 0, 0x45, 0x23, 0x01, 0,    2, 0, // 256 is 0
        0,  20, 0,  0, 1, 0, 24, 0, 0x04, 0x03, 0x02, 0x01, 3, 0, // so is every side over it
        32, 32, 2,  0, 1, 0, 1,  0, 0,    0,    1,    0,    4, 0, // 2 colours
    };
    EXPECT_EQ(GroupDirectory(entries, 4), expected);
}

TEST(GroupDirectory, RefusesNoImagesAndMoreThanTheCountHolds) {
    EXPECT_FALSE(GroupDirectory(nullptr, 0));
    const std::vector<GroupEntryFields> many(0x10000, GroupEntryFields{16, 16, 32, 1});
    EXPECT_FALSE(GroupDirectory(many.data(), 0));
    EXPECT_FALSE(GroupDirectory(many.data(), 0x10000));
    const auto most = GroupDirectory(many.data(), 0xFFFF);
    ASSERT_TRUE(most);
    ASSERT_EQ(most->size(), 6u + 14u * 0xFFFF);
    EXPECT_EQ((*most)[4], 0xFF);
    EXPECT_EQ((*most)[5], 0xFF);
    EXPECT_EQ(most->end()[-2], 0xFF) << "the last image's id";
    EXPECT_EQ(most->end()[-1], 0xFF);
}
