// .icns files: which images go in, the container and its table of contents read
// back by a reader of this test's own (Apple's documented layout: big-endian
// lengths, a "TOC " element first), and every element's PNG decoded by the
// platform's own decoder (WIC) against the pixels built.
#include "icon/IcnsLayout.h"
#include "icon/IconBuild.h"
#include "icon/IconTestSupport.h"
#include "icon/ModuleIconFormat.h"
#include "support/IcnsRead.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace icontest;
using gmtest::ReadElement;
using gmtest::ReadIcns;

namespace {

// Expects the decoded PNG to hold the image's pixels: its colours where opaque
// and its alpha (32 bits) or mask (other depths) everywhere.
void ExpectPngHoldsImage(const std::vector<uint8_t> &png, const IconImage &image) {
    UINT width = 0, height = 0;
    const std::vector<uint32_t> px = DecodePng(png, width, height);
    ASSERT_EQ(width, static_cast<UINT>(image.width));
    ASSERT_EQ(height, static_cast<UINT>(image.height));
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const uint32_t got = px[static_cast<size_t>(y) * width + x];
            const uint32_t alpha = image.colorBits == 32 ? BuiltAlpha(image, x, y) : (MaskBit(image, x, y) ? 0 : 255);
            ASSERT_EQ(got >> 24, alpha) << x << "," << y;
            if (alpha != 0) ASSERT_EQ(AsColorRef(got), BuiltColor(image, x, y)) << x << "," << y;
        }
}

} // namespace

TEST(IcnsChoice, TakesTheFirst32BitSquareImageOfEachSideItHolds) {
    struct Case {
        const char *why;
        std::vector<icnslayout::SetImage> set;
        std::vector<size_t> taken, leftOut;
    };
    const Case cases[] = {
        {"every side it holds",
         {{16, 16, 32}, {32, 32, 32}, {64, 64, 32}, {128, 128, 32}, {256, 256, 32}, {512, 512, 32}, {1024, 1024, 32}},
         {0, 1, 2, 3, 4, 5, 6},
         {}},
        {"other depths, other sides, not square, too large",
         {{16, 16, 24}, {48, 48, 32}, {32, 16, 32}, {2048, 2048, 32}, {32, 32, 8}, {16, 16, 32}},
         {5},
         {0, 1, 2, 3, 4}},
        {"a side twice: the first", {{32, 32, 32}, {16, 16, 32}, {32, 32, 32}}, {0, 1}, {2}},
        {"none", {{16, 16, 24}, {20, 20, 32}}, {}, {0, 1}},
        {"empty", {}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const icnslayout::Choice choice = icnslayout::ChooseImages(c.set);
        EXPECT_EQ(choice.taken, c.taken);
        EXPECT_EQ(choice.leftOut, c.leftOut);
    }
}

TEST(IcnsLayout, TheContainerAndItsTableOfContentsAsAppleDocumentsThem) {
    const std::vector<uint8_t> a{1, 2, 3}, b(1000, 7), none;
    const icnslayout::Element elements[] = {
        {{'i', 'c', 'p', '4'}, a.data(), a.size()},
        {{'i', 'c', '1', '4'}, b.data(), b.size()},
        {{'i', 'c', '0', '7'}, none.data(), 0},
    };
    const auto file = icnslayout::FileBytes(elements);
    ASSERT_TRUE(file);
    // 8 header, TOC 8 + 3 x 8, then 8 + 3, 8 + 1000, 8 + 0.
    EXPECT_EQ(file->size(), 8u + 32u + 11u + 1008u + 8u);
    const std::vector<ReadElement> read = ReadIcns(*file);
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0].type, "icp4");
    EXPECT_EQ(read[0].data, a);
    EXPECT_EQ(read[1].type, "ic14");
    EXPECT_EQ(read[1].data, b);
    EXPECT_EQ(read[2].type, "ic07");
    EXPECT_TRUE(read[2].data.empty());

    EXPECT_FALSE(icnslayout::FileBytes({})) << "a file of no element";
    // A length beyond its 32-bit field is refused before anything is allocated.
    const uint8_t byte = 0;
    const icnslayout::Element huge[] = {{{'i', 'c', '1', '0'}, &byte, size_t{0xFFFFFFFF} - 20}};
    EXPECT_FALSE(icnslayout::FileBytes(huge));
}

TEST(WriteIcnsFile, EveryElementHoldsItsSidesImageAsThePlatformDecodesIt) {
    // Soft alpha and colours that differ in every pixel; built at every side
    // an .icns holds, and two images it cannot hold.
    const gm::Bitmap picture = MakeAlphaPicture(96, 96, [](int x, int y) {
        return static_cast<uint32_t>(100 + x) << 24 | static_cast<uint32_t>(2 * x) << 16 |
               static_cast<uint32_t>(2 * y) << 8 | static_cast<uint32_t>((x * y) & 0xFF);
    });
    std::vector<IconFormat> formats;
    for (int side : {16, 32, 64, 128, 256, 512, 1024}) formats.push_back({side, side, 32});
    formats.push_back({48, 48, 32});
    formats.push_back({16, 16, 24});
    BuildChoices choices;
    choices.smoothScaling = true;
    choices.pngFor256 = true;
    const BuiltImages built = BuildImages(picture.get(), formats, kNone, choices);
    ASSERT_TRUE(built.ok());

    TempFolder folder;
    std::vector<size_t> leftOut;
    ASSERT_EQ(WriteIcnsFile((folder / L"app.icns").c_str(), built.images, &leftOut), L"");
    EXPECT_EQ(leftOut, (std::vector<size_t>{7, 8}));
    EXPECT_EQ(folder.Entries(), std::vector<std::wstring>{L"app.icns"});

    const std::vector<ReadElement> read = ReadIcns(ReadWholeFile(folder / L"app.icns"));
    // Apple's types: 1x icp4 (16) icp5 (32) icp6 (64) ic07 (128) ic08 (256)
    // ic09 (512) ic10 (1024); 2x ic11 (16 at 2x: 32) ic12 (64) ic13 (256) ic14 (512).
    const std::pair<const char *, int> want[] = {{"icp4", 16},  {"icp5", 32},   {"icp6", 64}, {"ic07", 128},
                                                 {"ic08", 256}, {"ic09", 512},  {"ic10", 1024}, {"ic11", 32},
                                                 {"ic12", 64},  {"ic13", 256}, {"ic14", 512}};
    ASSERT_EQ(read.size(), std::size(want));
    for (size_t i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(read[i].type);
        EXPECT_EQ(read[i].type, want[i].first);
        const int side = want[i].second;
        size_t image = 0;
        while (built.images[image].width != side) ++image;
        if (moduleicon::IsPngImage(built.images[image].imageBytes, built.images[image].imageSize)) {
            // The .ico's PNG-stored 256, byte for byte.
            EXPECT_EQ(read[i].data, BytesOf(built.images[image]));
        } else {
            ExpectPngHoldsImage(read[i].data, built.images[image]);
        }
    }
}

TEST(WriteIcnsFile, RefusedOrFailedLeavesTheOldFileAndNothingElse) {
    TempFolder folder;
    const std::vector<uint8_t> old(100, 'x');
    const std::wstring path = folder / L"app.icns";
    ASSERT_TRUE(WriteWholeFile(path, old));
    const gm::Bitmap picture = MakeSolidPicture(8, 8, RGB(10, 20, 30));
    const IconFormat formats[] = {{16, 16, 24}, {32, 32, 8}};
    const BuiltImages built = BuildImages(picture.get(), formats, kNone);
    ASSERT_TRUE(built.ok());

    std::vector<size_t> leftOut;
    EXPECT_NE(WriteIcnsFile(path.c_str(), built.images, &leftOut), L"") << "no 32-bit image";
    EXPECT_EQ(leftOut, (std::vector<size_t>{0, 1}));

    const IconFormat good{16, 16, 32};
    const BuiltImages one = BuildImages(picture.get(), {&good, 1}, kNone);
    ASSERT_TRUE(one.ok());
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_NE(WriteIcnsFile(path.c_str(), one.images), L"") << "a read-only file";
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_NE(WriteIcnsFile((folder / L"missing\\app.icns").c_str(), one.images), L"") << "no such folder";
    EXPECT_EQ(folder.Entries(), std::vector<std::wstring>{L"app.icns"});
    EXPECT_EQ(ReadWholeFile(path), old);
}
