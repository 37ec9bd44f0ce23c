// Reading an icon file image by image and checking it: a known-good icon put
// together here from the file format alone, then each fault made by editing
// its bytes, one fault a file, and found on its own line.
#include "icon/IcoCheck.h"
#include "icon/IcoFileImages.h"
#include "icon/IconEngine.h"
#include "support/HandMadeIcons.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace icochecktest {

using gmtest::HandMadeIcon;
using gmtest::PutLe16;
using gmtest::PutLe32;

uint32_t ReadLe32(const std::vector<uint8_t> &b, size_t at) {
    return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
}

std::vector<uint8_t> Bitmap32(int32_t side) { return gmtest::HandMadeBitmap(side, 32, static_cast<uint8_t>(side)); }
std::vector<uint8_t> PngImage(uint32_t side, uint8_t colorType = 6, uint8_t depth = 8) {
    return gmtest::HandMadePng(side, colorType, depth);
}

using IconFile = HandMadeIcon;
IconFile IcoOf(const std::vector<std::pair<int32_t, std::vector<uint8_t>>> &images) {
    std::vector<gmtest::HandMadeImage> made;
    for (const auto &image : images) made.push_back({image.first, 32, image.second});
    return gmtest::HandMadeIco(made);
}

// 16, 20, 24, 32 and 48 as bitmaps and 256 as PNG, all 32 bits with alpha: nothing to warn of.
IconFile GoodIcon() {
    return IcoOf({{16, Bitmap32(16)},
                  {20, Bitmap32(20)},
                  {24, Bitmap32(24)},
                  {32, Bitmap32(32)},
                  {48, Bitmap32(48)},
                  {256, PngImage(256)}});
}

std::vector<std::string> Warnings(const icocheck::Report &report) {
    std::vector<std::string> warnings;
    for (const std::string &line : report.lines)
        if (line.rfind("warning: ", 0) == 0) warnings.push_back(line);
    return warnings;
}


TEST(IcoCheck, AKnownGoodIconGivesALinePerImageAndNoWarning) {
    const IconFile good = GoodIcon();
    const auto report = icocheck::CheckIcoFile(good.bytes.data(), good.bytes.size());
    ASSERT_TRUE(report);
    // Sizes worked by hand: 40 + colour rows (side x side x 4) + mask rows (4 or 8 bytes each).
    const std::vector<std::string> expected = {
        "0: 16x16, 32 bits, bitmap, 1128 bytes",  "1: 20x20, 32 bits, bitmap, 1720 bytes",
        "2: 24x24, 32 bits, bitmap, 2440 bytes",  "3: 32x32, 32 bits, bitmap, 4264 bytes",
        "4: 48x48, 32 bits, bitmap, 9640 bytes",
        "5: 256x256, 32 bits, PNG, " + std::to_string(PngImage(256).size()) + " bytes"};
    EXPECT_EQ(report->lines, expected);
    EXPECT_EQ(report->warnings, 0u);
}

TEST(IcoCheck, EachFaultMadeByHandIsNamedOnItsOwnLine) {
    const IconFile good = GoodIcon();
    const auto entry = [](size_t i) { return IconFile::Entry(i); };
    const uint32_t pngBytes = good.sizes[5];
    struct Case {
        const char *fault;
        std::vector<uint8_t> bytes;
        std::string warning;
    };
    std::vector<Case> cases;
    const auto edited = [&](const char *fault, auto edit, std::string warning) {
        std::vector<uint8_t> bytes = good.bytes;
        edit(bytes);
        cases.push_back({fault, std::move(bytes), std::move(warning)});
    };
    edited("the 256 left out of the directory", [](std::vector<uint8_t> &b) { PutLe16(b, 4, 5); },
           "warning: no 256x256 image (Windows shows 16, 24, 32, 48 and 256)");
    cases.push_back({"a 256 stored as a bitmap",
                     IcoOf({{16, Bitmap32(16)}, {24, Bitmap32(24)}, {32, Bitmap32(32)}, {48, Bitmap32(48)},
                            {256, Bitmap32(256)}})
                         .bytes,
                     "warning: image 4 is 256x256 stored as a bitmap (270376 bytes); Windows' own icons store it as "
                     "PNG, far smaller"});
    edited("the 24's alpha all 0",
           [&](std::vector<uint8_t> &b) {
               for (size_t i = 0; i < 24 * 24; ++i) b[good.offsets[2] + 40 + 4 * i + 3] = 0;
           },
           "warning: image 2 is a 32-bit bitmap without any alpha (every alpha byte is 0)");
    edited("the 32's width byte says 33", [&](std::vector<uint8_t> &b) { b[entry(3)] = 33; },
           "warning: image 3: the directory says 33x32, the image is 32x32");
    edited("the 48's bit count says 8", [&](std::vector<uint8_t> &b) { PutLe16(b, entry(4) + 6, 8); },
           "warning: image 4: the directory says 8 bits, the image has 32");
    // Planes times bit count beyond 32 bits (a case the fuzzer found).
    edited("the 48's planes and bit count out of range",
           [&](std::vector<uint8_t> &b) {
               PutLe16(b, entry(4) + 4, 32832);
               PutLe16(b, entry(4) + 6, 65472);
           },
           "warning: image 4: the directory says 2149576704 bits, the image has 32");
    edited("the 20's byte count 4 too many", [&](std::vector<uint8_t> &b) { PutLe32(b, entry(1) + 8, 1724); },
           "warning: image 1: the directory says 1724 bytes, the image has 1720");
    edited("the 256's byte count one short of its IEND",
           [&](std::vector<uint8_t> &b) { PutLe32(b, entry(5) + 8, pngBytes - 1); },
           "warning: image 5: the directory says " + std::to_string(pngBytes - 1) +
               " bytes, the image's chunks run past them");
    edited("the 20 placed past the end",
           [&](std::vector<uint8_t> &b) { PutLe32(b, entry(1) + 12, static_cast<uint32_t>(b.size()) - 100); },
           "warning: image 1 lies past the end of the file (1720 bytes at offset " +
               std::to_string(good.bytes.size() - 100) + "; the file has " + std::to_string(good.bytes.size()) + ")");
    edited("the 20's entry naming the 16's image",
           [&](std::vector<uint8_t> &b) { std::copy_n(b.begin() + entry(0), 16, b.begin() + entry(1)); },
           "warning: images 0 and 1 are both 16x16 at 32 bits");
    edited("the 20's bytes ending before its mask", [&](std::vector<uint8_t> &b) { PutLe32(b, entry(1) + 8, 1720 - 80); },
           "warning: image 1 has no AND mask (its bytes end after its colour rows)");
    edited("the 20's header size 12", [&](std::vector<uint8_t> &b) { PutLe32(b, good.offsets[1], 12); },
           "warning: image 1 cannot be read (its header or rows are damaged)");

    for (const Case &c : cases) {
        const auto report = icocheck::CheckIcoFile(c.bytes.data(), c.bytes.size());
        ASSERT_TRUE(report) << c.fault;
        EXPECT_EQ(Warnings(*report), std::vector<std::string>{c.warning}) << c.fault;
        EXPECT_EQ(report->warnings, 1u) << c.fault;
    }
}

TEST(IcoCheck, AFileTheLoaderRefusesIsNoReport) {
    std::vector<uint8_t> random(3000);
    uint32_t seed = 12345;
    for (uint8_t &v : random) v = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
    std::vector<uint8_t> noneReadable = GoodIcon().bytes;
    for (size_t i = 0; i < 6; ++i) PutLe32(noneReadable, IconFile::Entry(i) + 12, 0); // every image on the directory
    const std::vector<std::vector<uint8_t>> refused = {
        {}, random, {0, 0, 1, 0, 0, 0}, {0, 0, 2, 0, 1, 0}, noneReadable, {0, 0, 1, 0, 1, 0}};
    for (size_t i = 0; i < refused.size(); ++i)
        EXPECT_FALSE(icocheck::CheckIcoFile(refused[i].data(), refused[i].size())) << i;
}

TEST(IcoFileImages, EachEntryIsReadWithTheStateOfItsImage) {
    IconFile file = GoodIcon();
    // Image 1 cut before its mask, image 2's header damaged, image 3 past the end.
    PutLe32(file.bytes, IconFile::Entry(1) + 8, 1720 - 80);
    PutLe32(file.bytes, file.offsets[2] + 4, 0);
    PutLe32(file.bytes, IconFile::Entry(3) + 12, static_cast<uint32_t>(file.bytes.size()));
    PutLe32(file.bytes, IconFile::Entry(3) + 8, 1);
    const auto contents = icofile::ReadIcoContents(file.bytes.data(), file.bytes.size());
    ASSERT_TRUE(contents);
    ASSERT_EQ(contents->images.size(), 6u);
    const icofile::ImageState states[] = {icofile::ImageState::Readable, icofile::ImageState::NoAndMask,
                                          icofile::ImageState::Unreadable, icofile::ImageState::PastEnd,
                                          icofile::ImageState::Readable, icofile::ImageState::Readable};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(contents->images[i].state, states[i]) << i;
        EXPECT_EQ(contents->images[i].index, i);
    }
    EXPECT_EQ(contents->images[0].offset, file.offsets[0]);
    EXPECT_EQ(contents->images[5].size, file.sizes[5]);
    EXPECT_EQ(contents->images[5].parts->form, moduleicon::ImageForm::Png);
    EXPECT_FALSE(contents->DirectoryCutShort());

    // A directory cut short: 4 entries declared, room for 1.
    std::vector<uint8_t> cut(file.bytes.begin(), file.bytes.begin() + 6 + 16 + 15);
    PutLe16(cut, 4, 4);
    const auto short_ = icofile::ReadIcoContents(cut.data(), cut.size());
    ASSERT_TRUE(short_);
    EXPECT_EQ(short_->images.size(), 1u);
    EXPECT_TRUE(short_->DirectoryCutShort());
}

TEST(IcoFileImages, APngsDepthAndEndComeFromItsChunks) {
    struct Case {
        uint8_t colorType, depth;
        int32_t bits;
    } cases[] = {{6, 8, 32}, {6, 16, 64}, {2, 8, 24}, {3, 8, 8}, {3, 4, 4},
                 {0, 16, 16}, {4, 8, 16}, {2, 4, 0}, {3, 16, 0}, {5, 8, 0}};
    for (const Case &c : cases) {
        const std::vector<uint8_t> png = PngImage(2, c.colorType, c.depth);
        EXPECT_EQ(icofile::PngBitsPerPixel(png.data(), png.size()), c.bits) << int(c.colorType) << "/" << int(c.depth);
    }
    std::vector<uint8_t> png = PngImage(4);
    const size_t whole = png.size();
    png.resize(whole + 10, 0xEE); // bytes after IEND are not the PNG's
    EXPECT_EQ(icofile::PngEnd(png.data(), png.size()), whole);
    EXPECT_FALSE(icofile::PngEnd(png.data(), whole - 1));
    EXPECT_FALSE(icofile::PngEnd(Bitmap32(2).data(), Bitmap32(2).size()));
}

TEST(IcoFileImages, KeptImagesAreTheBytesCutFromTheFileAndTheDamagedOnesAreNamed) {
    gmtest::TempDir temp;
    IconFile file = GoodIcon();
    PutLe32(file.bytes, file.offsets[2], 12); // image 2 unreadable
    PutLe16(file.bytes, 4, 8);                // two entries more than the file holds images for
    // The two extra entries overlap image 0's first 32 bytes: give them room by moving every image on.
    std::vector<uint8_t> moved(file.bytes.begin(), file.bytes.begin() + 6 + 16 * 6);
    moved.resize(6 + 16 * 8, 0);
    PutLe32(moved, IconFile::Entry(6) + 12, 1u << 30); // past the end
    PutLe32(moved, IconFile::Entry(7) + 8, 5);         // 5 bytes at offset 0: no image
    moved.insert(moved.end(), file.bytes.begin() + 6 + 16 * 6, file.bytes.end());
    for (size_t i = 0; i < 6; ++i) PutLe32(moved, IconFile::Entry(i) + 12, file.offsets[i] + 32);
    const std::wstring path = temp.File(L"app.ico");
    std::ofstream(path.c_str(), std::ios::binary).write(reinterpret_cast<const char *>(moved.data()),
                                                        static_cast<std::streamsize>(moved.size()));

    const auto set = ReadIcoFileImages(path.c_str());
    ASSERT_TRUE(set);
    EXPECT_EQ(set->places, (std::vector<size_t>{0, 1, 3, 4, 5}));
    EXPECT_EQ(set->skipped, (std::vector<size_t>{2, 6, 7}));
    ASSERT_EQ(set->images.size(), 5u);
    for (size_t i = 0; i < set->images.size(); ++i) {
        const size_t place = set->places[i];
        const auto begin = moved.begin() + file.offsets[place] + 32;
        const std::vector<uint8_t> cut(begin, begin + file.sizes[place]);
        EXPECT_EQ(std::vector<uint8_t>(set->images[i].imageBytes, set->images[i].imageBytes + set->images[i].imageSize),
                  cut)
            << place;
    }
    EXPECT_EQ(set->images[2].width, 32);
    EXPECT_EQ(set->images[4].width, 256);
    EXPECT_EQ(set->images[4].colorBits, 32);

    // An image larger than 256x256 cannot be written back into an icon: left out as well.
    const IconFile large = IcoOf({{16, Bitmap32(16)}, {512, PngImage(512)}});
    std::ofstream(temp.File(L"large.ico").c_str(), std::ios::binary)
        .write(reinterpret_cast<const char *>(large.bytes.data()), static_cast<std::streamsize>(large.bytes.size()));
    const auto largeSet = ReadIcoFileImages(temp.File(L"large.ico").c_str());
    ASSERT_TRUE(largeSet);
    EXPECT_EQ(largeSet->places, std::vector<size_t>{0});
    EXPECT_EQ(largeSet->skipped, std::vector<size_t>{1});

    // A file with no readable image, or none at all, is refused.
    EXPECT_FALSE(ReadIcoFileImages(temp.File(L"none.ico").c_str()));
    const std::vector<uint8_t> empty = {0, 0, 1, 0, 1, 0};
    std::ofstream(temp.File(L"empty.ico").c_str(), std::ios::binary)
        .write(reinterpret_cast<const char *>(empty.data()), 6);
    EXPECT_FALSE(ReadIcoFileImages(temp.File(L"empty.ico").c_str()));
}

TEST(IcoFileImages, TheFileInMemoryIsTheFileSaveWrites) {
    gmtest::TempDir temp;
    const std::vector<uint8_t> pieces[] = {Bitmap32(16), PngImage(8), Bitmap32(32)};
    std::vector<IconImage> images;
    for (const auto &bytes : pieces) {
        IconImage image;
        ASSERT_TRUE(image.AllocateBytes(static_cast<uint32_t>(bytes.size())));
        std::memcpy(image.imageBytes, bytes.data(), bytes.size());
        ASSERT_TRUE(CIconEngine().LocateImageParts(&image));
        images.push_back(std::move(image));
    }
    // A biSizeImage of the image's own: the file holds 0 there.
    images[0].header->biSizeImage = 777;
    const std::wstring path = temp.File(L"set.ico");
    ASSERT_TRUE(CIconEngine().SaveIconFile(path.c_str(), images));
    std::ifstream in(path.c_str(), std::ios::binary);
    const std::vector<uint8_t> written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto inMemory = CIconEngine().IconFileBytes(images);
    ASSERT_TRUE(inMemory);
    EXPECT_EQ(*inMemory, written);
    EXPECT_EQ(ReadLe32(*inMemory, 6 + 16 * 3 + 20), 0u) << "biSizeImage";
    EXPECT_EQ(images[0].header->biSizeImage, 777u) << "the record keeps its own";
}

} // namespace icochecktest
