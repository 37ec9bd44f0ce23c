// The size a picture file declares, read before decoding, and the loader's
// refusal of a picture larger than its limit: files the platform writes give
// the size asked of it; hand-made headers show the edge cases and the hostile
// files (a small file declaring a huge picture) that must be refused at once.
#include "picture/Image.h"
#include "picture/PictureHeader.h"
#include "support/Harness.h"
#include "support/PictureBytes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using gmtest::TempDir;
using picturebytes::Bytes;
using picturebytes::PngDeclaring;
using picturebytes::Put16LE;
using picturebytes::Put32LE;

namespace {

// Sizes are compared as text, so a failure prints both sides readably and a missing size is simply
// another value, "nothing".
std::string Show(const std::optional<PictureSize> &size) {
    return size ? std::to_string(size->width) + "x" + std::to_string(size->height) : "nothing";
}
std::string Show(uint32_t w, uint32_t h) { return std::to_string(w) + "x" + std::to_string(h); }

// The position counts from the screen's top left corner, so a frame reaches to left + width and
// top + height. These sums can pass 16 bits: 65535 + 65535 is 131070.
struct GifFrame {
    uint16_t left, top, width, height;
};

// A GIF with a logical screen, a comment, and frames whose descriptors say
// where they lie (each with a local table of 2 entries and one data block).
Bytes GifDeclaring(uint16_t w, uint16_t h, const std::vector<GifFrame> &frames) {
    Bytes out = {'G', 'I', 'F', '8', '9', 'a'};
    Put16LE(out, w);
    Put16LE(out, h);
    // The top bit says that a table follows, and the low three bits, here 0, give its size as 2 to
    // the power 0 + 1. Two entries of three bytes are the six appended next.
    out.insert(out.end(), {0x80, 0, 0}); // a global table of 2 entries
    out.insert(out.end(), {0, 0, 0, 255, 255, 255});
    // The 3 is the length of the text block and the final 0 ends the extension. A reader has to
    // step over these seven bytes to reach the first frame.
    out.insert(out.end(), {0x21, 0xFE, 3, 'h', 'i', '!', 0}); // comment extension
    for (const GifFrame &f : frames) {
        // The descriptor takes ten bytes: this one, four 16-bit values and the flags.
        out.push_back(0x2C);
        Put16LE(out, f.left);
        Put16LE(out, f.top);
        Put16LE(out, f.width);
        Put16LE(out, f.height);
        out.push_back(0x80); // local table of 2 entries
        out.insert(out.end(), {0, 0, 0, 255, 0, 0});
        // The code size, a block length of 2, two data bytes and the closing 0. The data stays
        // this short whatever size the frame declares.
        out.insert(out.end(), {2, 2, 0x44, 0x01, 0});
    }
    out.push_back(0x3B);
    return out;
}

// A BMP's file header and an info header of headerBytes declaring w x h (raw values).
Bytes BmpDeclaring(uint32_t headerBytes, uint32_t w, uint32_t h) {
    Bytes out = {'B', 'M'};
    // The total file size: 14 bytes of file header, the info header and four bytes of pixel data.
    // The third value below is the offset at which those pixels start.
    Put32LE(out, 14 + headerBytes + 4);
    Put32LE(out, 0);
    Put32LE(out, 14 + headerBytes);
    Put32LE(out, headerBytes);
    // The 12-byte core header stores width and height in 16 bits each, while the other branch
    // writes them in 32.
    if (headerBytes == 12) {
        Put16LE(out, w);
        Put16LE(out, h);
        Put16LE(out, 1);
        Put16LE(out, 24);
    } else {
        Put32LE(out, w);
        Put32LE(out, h);
        Put16LE(out, 1);
        Put16LE(out, 24);
        // Only the first 16 header bytes are written above, and this fills the rest with zeros.
        // For the odd size 13 it shortens instead, from 30 bytes to 27.
        out.resize(14 + headerBytes, 0);
    }
    out.insert(out.end(), {0, 0, 0, 0});
    return out;
}

// A JPEG's start, a baseline frame header declaring w x h, and its end.
Bytes JpegDeclaring(uint16_t w, uint16_t h) {
    // The frame header's length of 11 is its own two bytes plus nine of payload, height before
    // width. No tables and no scan follow, so there is a size to read but no picture to decode.
    return {0xFF,
            0xD8,
            0xFF,
            0xC0,
            0,
            11,
            8,
            static_cast<uint8_t>(h >> 8),
            static_cast<uint8_t>(h),
            static_cast<uint8_t>(w >> 8),
            static_cast<uint8_t>(w),
            1,
            1,
            0x11,
            0,
            0xFF,
            0xD9};
}

std::optional<PictureSize> Declared(const Bytes &bytes) { return ReadDeclaredPictureSize(bytes.data(), bytes.size()); }

} // namespace

// The pattern fits its channels at this size: x * 7 reaches at most 252 and y at most 22, so
// nothing spills into a neighbouring channel.
TEST(PictureHeaderTest, FilesThePlatformWritesGiveTheSizeAskedOfIt) {
    TempDir dir;
    for (const wchar_t *name : {L"p.png", L"p.gif", L"p.bmp", L"p.jpg"}) {
        SCOPED_TRACE(gmtest::Narrow(name));
        const std::wstring path = dir.File(name);
        ASSERT_TRUE(gmtest::WritePicture(path, 37, 23, [](int x, int y) { return 0xFF000000u | (x * 7) << 8 | y; }));
        const std::string bytes = gmtest::ReadFileBytes(path);
        const auto size = ReadDeclaredPictureSize(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
        EXPECT_EQ("37x23", Show(size));
    }
}

TEST(PictureHeaderTest, HeadersGiveWhatTheyDeclare) {
    // A GIF's size is the area that covers its screen and all its frames: a 20 x 30 frame at (5,
    // 6) on a 10 x 10 screen gives 25 x 36. A negative BMP height only means that rows run
    // top-down, so -200 gives 200, and 0x80000000 gives 2147483648, which a signed 32-bit value
    // can't hold. A negative width has no such meaning and gives nothing.
    const struct Case {
        const char *name;
        Bytes bytes;
        std::string want;
    } cases[] = {
        {"PNG", PngDeclaring(20000, 20000), "20000x20000"},
        {"PNG at the 32-bit edge", PngDeclaring(0xFFFFFFFF, 1), "4294967295x1"},
        {"PNG of no pixels", PngDeclaring(0, 5), "nothing"},
        {"GIF, one frame inside the screen", GifDeclaring(40, 30, {{2, 3, 10, 10}}), "40x30"},
        {"GIF, a later frame past the screen", GifDeclaring(10, 10, {{0, 0, 10, 10}, {5, 6, 20, 30}}), "25x36"},
        {"GIF of 65535 x 65535", GifDeclaring(65535, 65535, {{0, 0, 1, 1}}), "65535x65535"},
        {"GIF frame past the largest screen", GifDeclaring(1, 1, {{65535, 65535, 65535, 65535}}), "131070x131070"},
        {"BMP, bottom-up", BmpDeclaring(40, 300, 200), "300x200"},
        {"BMP, top-down", BmpDeclaring(40, 300, static_cast<uint32_t>(-200)), "300x200"},
        {"BMP, most negative height", BmpDeclaring(124, 7, 0x80000000u), "7x2147483648"},
        {"BMP, core header", BmpDeclaring(12, 640, 480), "640x480"},
        {"BMP, negative width", BmpDeclaring(40, static_cast<uint32_t>(-5), 5), "nothing"},
        {"BMP, unknown header size", BmpDeclaring(13, 5, 5), "nothing"},
        {"JPEG", JpegDeclaring(60000, 60000), "60000x60000"},
        {"TIFF", Bytes{'I', 'I', 42, 0, 8, 0, 0, 0}, "nothing"},
        {"empty", Bytes{}, "nothing"},
    };
    for (const Case &c : cases) EXPECT_EQ(c.want, Show(Declared(c.bytes))) << c.name;
}

TEST(PictureHeaderTest, AHeaderCutShortGivesNothingAndAGifItsScreen) {
    const Bytes png = PngDeclaring(300, 200);
    const Bytes bmp = BmpDeclaring(40, 300, 200);
    const Bytes core = BmpDeclaring(12, 300, 200);
    // A PNG's size is complete at byte 24: 8 of signature, 4 of chunk length, 4 of chunk type,
    // then 4 each for width and height.
    for (size_t n = 0; n < 24; ++n) EXPECT_EQ("nothing", Show(ReadPngSize(png.data(), n))) << n << " bytes of PNG";
    EXPECT_EQ("300x200", Show(ReadPngSize(png.data(), 24)));
    // The 32-bit fields end at 14 + 4 + 4 + 4 = 26 bytes; the core header's 16-bit ones, tested
    // below, end at 14 + 4 + 2 + 2 = 22.
    for (size_t n = 0; n < 26; ++n) EXPECT_EQ("nothing", Show(ReadBmpSize(bmp.data(), n))) << n << " bytes of BMP";
    EXPECT_EQ("300x200", Show(ReadBmpSize(bmp.data(), 26)));
    for (size_t n = 0; n < 22; ++n) EXPECT_EQ("nothing", Show(ReadBmpSize(core.data(), n))) << n << " bytes of BMP";

    // A GIF gives its screen once that is read, and each frame once its descriptor is.
    const Bytes gif = GifDeclaring(10, 10, {{5, 6, 20, 30}});
    // The screen's size lies in bytes 6 to 9, but nothing is given until the whole 13-byte header
    // is there.
    for (size_t n = 0; n < 13; ++n) EXPECT_EQ("nothing", Show(ReadGifSize(gif.data(), n))) << n << " bytes of GIF";
    const size_t descriptor = 13 + 6 + 7; // header, global table, comment
    // The descriptor starts at 26 and counts only when all ten of its bytes are present, at 36.
    // Until then the cut file still gives its screen, not nothing.
    for (size_t n = 13; n < descriptor + 10; ++n) EXPECT_EQ("10x10", Show(ReadGifSize(gif.data(), n))) << n;
    for (size_t n = descriptor + 10; n <= gif.size(); ++n) EXPECT_EQ("25x36", Show(ReadGifSize(gif.data(), n))) << n;
}

TEST(PictureHeaderTest, TheLimitLiesAt110Megapixels) {
    // The limit itself is allowed: 11000 x 10000 is exactly 110000000 pixels, and one row more is
    // refused.
    EXPECT_TRUE(WithinPictureLimit({11000, 10000}));
    EXPECT_FALSE(WithinPictureLimit({11000, 10001}));
    EXPECT_TRUE(WithinPictureLimit({10000, 10000})) << "100 megapixels load";
    // In 32 bits this product would wrap around to 1 and pass. In 64 unsigned bits it still fits.
    EXPECT_FALSE(WithinPictureLimit({0xFFFFFFFF, 0xFFFFFFFF})) << "no overflow";
    // Only the area counts, not the length of a side.
    EXPECT_TRUE(WithinPictureLimit({110000000, 1}));
}

TEST(PictureLimitTest, HostileFilesAreRefusedBeforeDecodingWithTheirSize) {
    // Small files declaring pictures that would take gigabytes to decode.
    TempDir dir;
    // In frame.gif the screen and the first frame are just 16 x 16. The second frame alone reaches
    // 60000 + 5000 = 65000, so the check has to look beyond the screen size.
    const struct Case {
        const wchar_t *name;
        Bytes bytes;
        const char *size;
    } cases[] = {
        {L"huge.png", PngDeclaring(20000, 20000), "20000x20000"},
        {L"huge.gif", GifDeclaring(65535, 65535, {{0, 0, 1, 1}}), "65535x65535"},
        {L"frame.gif", GifDeclaring(16, 16, {{0, 0, 16, 16}, {60000, 60000, 5000, 5000}}), "65000x65000"},
        {L"huge.bmp", BmpDeclaring(40, 60000, 60000), "60000x60000"},
        {L"huge.jpg", JpegDeclaring(60000, 60000), "60000x60000"},
        // The extension does not decide: the header does.
        {L"png-named.bmp", PngDeclaring(15000, 8000), "15000x8000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(gmtest::Narrow(c.name));
        const std::wstring path = dir.File(c.name);
        ASSERT_TRUE(gmtest::WriteBytes(path, std::string(c.bytes.begin(), c.bytes.end())));
        CImage image;
        // Starts at zero, so a load that refused the file without reporting its size would show up
        // as 0x0.
        PictureSize size{};
        EXPECT_EQ(kPictureTooLarge, image.Load(path.c_str(), &size));
        EXPECT_TRUE(image.IsNull());
        EXPECT_EQ(c.size, Show(size.width, size.height));
        // The 440 MB in the text is the limit at four bytes per pixel: 110 million x 4.
        EXPECT_EQ(L"it is " + std::to_wstring(size.width) + L" x " + std::to_wstring(size.height) +
                      L" pixels, more than the 110 megapixels (440 MB at 32 bits per pixel) Glyphmint opens",
                  DescribePictureTooLarge(size));
    }
}

TEST(PictureLimitTest, BrokenFilesStillFailAsBeforeAndSmallOnesLoad) {
    TempDir dir;
    const Bytes jpeg = JpegDeclaring(64, 64);
    // None of these may be taken for too large. Nine bytes of the JPEG end after the height and
    // before the width, and the whole one declares only 64 x 64, so it passes the limit and must
    // fail in decoding.
    const struct Case {
        const wchar_t *name;
        Bytes bytes;
    } broken[] = {
        {L"empty.png", {}},
        {L"truncated.jpg", Bytes(jpeg.begin(), jpeg.begin() + 9)},
        {L"header-only.jpg", jpeg},
        {L"text.gif", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'g', 'i', 'f'}},
    };
    for (const Case &c : broken) {
        SCOPED_TRACE(gmtest::Narrow(c.name));
        const std::wstring path = dir.File(c.name);
        ASSERT_TRUE(gmtest::WriteBytes(path, std::string(c.bytes.begin(), c.bytes.end())));
        CImage image;
        const HRESULT loaded = image.Load(path.c_str());
        EXPECT_TRUE(FAILED(loaded));
        // The failure must keep a code other than the size refusal, so that a damaged file isn't
        // reported as a huge one.
        EXPECT_NE(kPictureTooLarge, loaded);
        EXPECT_TRUE(image.IsNull());
    }
    // The counterpart to the refusals: a complete GIF within the limit must still load.
    const std::wstring small = dir.File(L"small.gif");
    const Bytes gif = picturebytes::Gif(30, 20, {0xFF0000FFu}, -1, [](int, int) { return 0; });
    ASSERT_TRUE(gmtest::WriteBytes(small, std::string(gif.begin(), gif.end())));
    CImage image;
    EXPECT_EQ(S_OK, image.Load(small.c_str()));
    EXPECT_EQ(30, image.GetWidth());
}
