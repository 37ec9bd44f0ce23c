/*
 * Checks the size read from a JPEG's header bytes without decoding, and the pixels the image
 * holder has after a load. Header cases are joined from hand-made marker segments, while decode
 * cases load files from a temporary directory. For those, GDI+ decodes the same path on its own,
 * and both results are brought to the same unpadded, top-down BGR rows so that they compare byte
 * by byte. The last test counts live handles around loads that fail.
 */
#include "picture/Image.h"
#include "picture/JpegHeader.h"
#include "picture/WicJpeg.h"
#include "support/Harness.h"

#include <objidl.h>
#include <gdiplus.h>
#include <wincodec.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using gmtest::TempDir;

namespace {

using Bytes = std::vector<uint8_t>;

// One marker segment: FF, the code, a big-endian length that counts itself, the payload.
Bytes Segment(uint8_t code, const Bytes &payload) {
    // The length covers its own two bytes and the payload, but not the FF and the code: 14 payload
    // bytes give 16, written 00 10. The largest payload that fits is 65533 bytes, which gives FF
    // FF; for a longer one the casts would keep only the low 16 bits.
    const size_t length = payload.size() + 2;
    Bytes out = {0xFF, code, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length & 0xFF)};
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// A frame header's payload: precision 8, height, width, one component.
Bytes FramePayload(uint16_t width, uint16_t height) {
    // The bytes hold the height before the width, the reverse of the parameters.
    // FramePayload(4000, 3000) yields 8, 0B B8 (3000), 0F A0 (4000) and four component bytes, nine
    // in all, so Segment gives it a length of 11.
    return {8,
            static_cast<uint8_t>(height >> 8),
            static_cast<uint8_t>(height),
            static_cast<uint8_t>(width >> 8),
            static_cast<uint8_t>(width),
            1,
            1,
            0x11,
            0};
}

// Nothing is put between the parts, so a case can set a stray 00, a lone marker or a broken length
// among well-formed segments.
Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes &p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

const Bytes kSoi = {0xFF, 0xD8};
// Length 8 is its own two bytes plus the six that follow. No compressed data comes after it, since
// the header tests stop at or before this marker.
const Bytes kSos = {0xFF, 0xDA, 0x00, 0x08, 1, 1, 0, 0, 63, 0};
const Bytes kEoi = {0xFF, 0xD9};

// Converting each char to uint8_t is modulo 256, so a byte of FF comes out as 255 even where char
// is signed.
Bytes Read(const std::wstring &path) {
    const std::string s = gmtest::ReadFileBytes(path);
    return Bytes(s.begin(), s.end());
}

// The string is built from a range, not from a pointer alone, so the zero bytes that fill these
// headers don't end it early.
bool Write(const std::wstring &path, const Bytes &bytes) {
    return gmtest::WriteBytes(path, std::string(bytes.begin(), bytes.end()));
}

// A picture with detail everywhere, so that every row and column decodes differently.
uint32_t Detail(int x, int y) {
    // Each channel wraps at 256 and alpha is full. At (10, 20) the result is 0xFF46645A: 70 from
    // x, 100 from y, 90 from their sum.
    return 0xFF000000u | static_cast<uint32_t>((x * 7) & 0xFF) << 16 | static_cast<uint32_t>((y * 5) & 0xFF) << 8 |
           static_cast<uint32_t>(((x + y) * 3) & 0xFF);
}

// The picture's pixels as the holder keeps them, as BGR rows, top-down, unpadded.
Bytes HeldPixels(const CImage &img) {
    const int w = img.GetWidth(), h = img.GetHeight();
    // With 32 bits per pixel a row needs no padding, so w * h values hold the picture exactly.
    BITMAPINFO bmi = gmtest::TopDown32BitInfo(w, h);
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    gm::WindowDC screen;
    // GetDIBits returns the number of rows it copied. Anything but the full height gives an empty
    // result, which then fails the caller's size comparison.
    if (::GetDIBits(screen.get(), img.GetHandle(), 0, static_cast<UINT>(h), px.data(), &bmi, DIB_RGB_COLORS) != h)
        return {};
    Bytes rows;
    // The lowest byte of each value is blue, then green, then red. The top byte is dropped, so a
    // 24-bit picture compares equal whatever that byte holds.
    for (uint32_t p : px) rows.insert(rows.end(), {uint8_t(p), uint8_t(p >> 8), uint8_t(p >> 16)});
    return rows;
}

// The same file decoded by GDI+ on its own, the oracle for the holder's pixels.
Bytes PlatformPixels(const std::wstring &path, int &width, int &height) {
    Gdiplus::Bitmap bitmap(path.c_str());
    width = static_cast<int>(bitmap.GetWidth());
    height = static_cast<int>(bitmap.GetHeight());
    Gdiplus::Rect all(0, 0, width, height);
    Gdiplus::BitmapData data{};
    // A failed GDI+ call leaves its status on the object until GetLastStatus reads it, so this one
    // check covers the constructor and both size queries above.
    if (bitmap.GetLastStatus() != Gdiplus::Ok ||
        bitmap.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat24bppRGB, &data) != Gdiplus::Ok)
        return {};
    Bytes rows;
    for (int y = 0; y < height; ++y) {
        // Rows are padded to a multiple of four bytes: 301 pixels take 903 bytes but a stride of
        // 904. The offset is signed because a stride may be negative. Only width * 3 bytes are
        // copied, which leaves the padding out.
        const auto *row = static_cast<const uint8_t *>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride;
        rows.insert(rows.end(), row, row + width * 3);
    }
    bitmap.UnlockBits(&data);
    return rows;
}

// A greyscale JPEG written by the platform's own encoder.
bool WriteGreyJpeg(const std::wstring &path, int width, int height, uint8_t (*greyAt)(int, int)) {
    // S_FALSE also counts as success and needs its own CoUninitialize. If the thread already has
    // another apartment model the call fails, and then there must be no CoUninitialize, hence the
    // SUCCEEDED(com) tests on both ways out.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IWICImagingFactory *factory = nullptr;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                reinterpret_cast<void **>(&factory)))) {
        if (SUCCEEDED(com)) CoUninitialize();
        return false;
    }
    IWICStream *stream = nullptr;
    IWICBitmapEncoder *encoder = nullptr;
    IWICBitmapFrameEncode *frame = nullptr;
    // The chain stops at the first failure, so whatever was not reached stays null for the
    // releases below. The order is the one WIC demands: the encoder is initialized before it makes
    // a frame, and the frame before its size and format are set.
    bool ok = SUCCEEDED(factory->CreateStream(&stream)) &&
              SUCCEEDED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE)) &&
              SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatJpeg, nullptr, &encoder)) &&
              SUCCEEDED(encoder->Initialize(stream, WICBitmapEncoderNoCache)) &&
              SUCCEEDED(encoder->CreateNewFrame(&frame, nullptr)) && SUCCEEDED(frame->Initialize(nullptr)) &&
              SUCCEEDED(frame->SetSize(static_cast<UINT>(width), static_cast<UINT>(height)));
    // SetPixelFormat writes back the format the encoder will really use. Without the comparison, a
    // substituted format would have the grey bytes below read as something else.
    WICPixelFormatGUID format = GUID_WICPixelFormat8bppGray;
    ok = ok && SUCCEEDED(frame->SetPixelFormat(&format)) && format == GUID_WICPixelFormat8bppGray;
    if (ok) {
        // One byte per pixel and no padding, so the width also serves as the stride passed to
        // WritePixels: 70 x 45 needs 3150 bytes.
        Bytes pixels(static_cast<size_t>(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) pixels[static_cast<size_t>(y) * width + x] = greyAt(x, y);
        // The frame has to be committed before the encoder, which finishes the file.
        ok = SUCCEEDED(frame->WritePixels(static_cast<UINT>(height), static_cast<UINT>(width),
                                          static_cast<UINT>(pixels.size()), pixels.data())) &&
             SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
    }
    // All interfaces are released before COM is closed on this thread. The factory needs no null
    // check, because a failure to create it has already returned.
    if (frame) frame->Release();
    if (encoder) encoder->Release();
    if (stream) stream->Release();
    factory->Release();
    if (SUCCEEDED(com)) CoUninitialize();
    return ok;
}

} // namespace

// Each case pairs raw bytes with the size expected from them, where nullopt means that the bytes
// must be refused.
TEST(JpegHeaderTest, TheSizeComesFromTheFirstFrameHeader) {
    const Bytes app0 = Segment(0xE0, {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0});
    const Bytes table = Segment(0xC4, Bytes(20, 0)); // DHT shares the SOF range and is not one
    const Bytes quant = Segment(0xDB, Bytes(65, 0));
    struct Case {
        const char *name;
        Bytes bytes;
        std::optional<JpegFrameSize> size;
    };
    // Height and width are enough even if the rest of the frame header is absent: "frame header
    // ends the bytes" declares 11 but stops after the width. The declared length still binds: in
    // "frame header too short" it is 6, which leaves four payload bytes and cuts the width in
    // half, though more bytes follow. In "tables first", C4, C8 and CC are stepped over and C1
    // gives 17 x 9.
    const Case cases[] = {
        {"baseline", Join({kSoi, app0, quant, Segment(0xC0, FramePayload(4000, 3000)), kSos, kEoi}),
         JpegFrameSize{4000, 3000}},
        {"progressive", Join({kSoi, Segment(0xC2, FramePayload(1, 65535))}), JpegFrameSize{1, 65535}},
        {"lossless", Join({kSoi, Segment(0xC3, FramePayload(65535, 1))}), JpegFrameSize{65535, 1}},
        {"tables first",
         Join(
             {kSoi, table, Segment(0xC8, Bytes(4, 0)), Segment(0xCC, Bytes(2, 0)), Segment(0xC1, FramePayload(17, 9))}),
         JpegFrameSize{17, 9}},
        {"fill bytes", Join({kSoi, {0xFF, 0xFF, 0xFF}, Segment(0xC0, FramePayload(5, 6))}), JpegFrameSize{5, 6}},
        {"restart marker", Join({kSoi, {0xFF, 0xD3}, Segment(0xC0, FramePayload(5, 6))}), JpegFrameSize{5, 6}},
        {"two frames", Join({kSoi, Segment(0xC0, FramePayload(5, 6)), Segment(0xC0, FramePayload(7, 8))}),
         JpegFrameSize{5, 6}},
        {"frame header ends the bytes", Join({kSoi, {0xFF, 0xC0, 0x00, 0x0B, 8, 0, 6, 0, 5}}), JpegFrameSize{5, 6}},
        // Refused.
        {"empty", {}, std::nullopt},
        {"no start of image", Join({app0, Segment(0xC0, FramePayload(5, 6))}), std::nullopt},
        {"scan before the frame", Join({kSoi, kSos, Segment(0xC0, FramePayload(5, 6))}), std::nullopt},
        {"end before the frame", Join({kSoi, kEoi, Segment(0xC0, FramePayload(5, 6))}), std::nullopt},
        {"second start of image", Join({kSoi, kSoi, Segment(0xC0, FramePayload(5, 6))}), std::nullopt},
        {"height left to DNL", Join({kSoi, Segment(0xC0, FramePayload(5, 0))}), std::nullopt},
        {"width 0", Join({kSoi, Segment(0xC0, FramePayload(0, 6))}), std::nullopt},
        {"bytes between segments", Join({kSoi, app0, {0x00}, Segment(0xC0, FramePayload(5, 6))}), std::nullopt},
        {"FF 00 is no marker", Join({kSoi, {0xFF, 0x00}, Segment(0xC0, FramePayload(5, 6))}), std::nullopt},
        {"length below 2", Join({kSoi, {0xFF, 0xE1, 0x00, 0x01}, Segment(0xC0, FramePayload(5, 6))}), std::nullopt},
        {"segment past the end", Join({kSoi, {0xFF, 0xE1, 0xFF, 0xFF, 1, 2, 3}}), std::nullopt},
        {"frame header cut short", Join({kSoi, {0xFF, 0xC0, 0x00, 0x0B, 8, 0, 6, 0}}), std::nullopt},
        {"frame header too short", Join({kSoi, {0xFF, 0xC0, 0x00, 0x06, 8, 0, 6, 0, 5, 1}}), std::nullopt},
        {"marker code missing", Join({kSoi, {0xFF, 0xFF}}), std::nullopt},
        {"length cut short", Join({kSoi, {0xFF, 0xE0, 0x00}}), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<JpegFrameSize> got = ReadJpegFrameSize(c.bytes.data(), c.bytes.size());
        // Stops the case here if only one side has a value, so c.size can be dereferenced below
        // whenever got is set.
        ASSERT_EQ(got.has_value(), c.size.has_value());
        if (got) {
            EXPECT_EQ(got->width, c.size->width);
            EXPECT_EQ(got->height, c.size->height);
        }
    }
    EXPECT_FALSE(ReadJpegFrameSize(nullptr, 10));
}

// The platform's encoder is the independent source of sizes; Exif-sized
// metadata before the frame header is stepped over.
TEST(JpegHeaderTest, FilesThePlatformWritesGiveTheirSize) {
    TempDir dir;
    const std::pair<int, int> sizes[] = {{1, 1}, {37, 23}, {400, 100}, {9, 513}};
    for (const auto &[w, h] : sizes) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        const std::wstring path = dir.File(L"size.jpg");
        ASSERT_TRUE(gmtest::WritePicture(path, w, h, Detail));
        Bytes bytes = Read(path);
        // Guarantees that the insertion point two bytes in, used below, exists.
        ASSERT_GT(bytes.size(), 2u);
        std::optional<JpegFrameSize> got = ReadJpegFrameSize(bytes.data(), bytes.size());
        ASSERT_TRUE(got);
        EXPECT_EQ(got->width, static_cast<uint32_t>(w));
        EXPECT_EQ(got->height, static_cast<uint32_t>(h));

        // 65533 payload bytes make the largest length a segment can declare, 65535. It goes in
        // right after the two start-of-image bytes, and the size read must not change.
        const Bytes exif = Segment(0xE1, Bytes(65533, 0x45));
        bytes.insert(bytes.begin() + 2, exif.begin(), exif.end());
        got = ReadJpegFrameSize(bytes.data(), bytes.size());
        ASSERT_TRUE(got);
        EXPECT_EQ(got->width, static_cast<uint32_t>(w));
    }
}

// Every way a JPEG reaches the holder gives the platform decoder's own pixels,
// row for row: a photo-like file, one whose frame header lies beyond much
// metadata (its size is known only after decoding), and a greyscale one.
TEST(JpegDecodeTest, TheHolderKeepsThePlatformDecodersPixels) {
    TempDir dir;
    const std::wstring colour = dir.File(L"colour.jpg");
    ASSERT_TRUE(gmtest::WritePicture(colour, 301, 203, Detail));

    const std::wstring late = dir.File(L"late.jpg");
    Bytes bytes = Read(colour);
    const Bytes padding = Segment(0xEF, Bytes(65533, 0x50));
    // Every copy goes in at offset 2, behind the start marker. Each is 65537 bytes with its
    // marker, so the frame header moves 393222 bytes further into the file.
    for (int i = 0; i < 6; ++i) bytes.insert(bytes.begin() + 2, padding.begin(), padding.end());
    ASSERT_TRUE(Write(late, bytes));

    const std::wstring grey = dir.File(L"grey.jpg");
    ASSERT_TRUE(WriteGreyJpeg(grey, 70, 45, [](int x, int y) { return static_cast<uint8_t>((x * 3 + y * 5) & 0xFF); }));

    for (const std::wstring &path : {colour, late, grey}) {
        SCOPED_TRACE(testing::Message() << std::string(path.begin(), path.end()));
        int width = 0, height = 0;
        const Bytes expected = PlatformPixels(path, width, height);
        ASSERT_FALSE(expected.empty());
        // An ASSERT that fails in here leaves only the lambda, not the test, so the caller carries
        // on with its next line.
        const auto expectPlatformPixels = [&](const CImage &img) {
            ASSERT_EQ(img.GetWidth(), width);
            ASSERT_EQ(img.GetHeight(), height);
            const Bytes held = HeldPixels(img);
            ASSERT_EQ(held.size(), expected.size());
            // Finding the first differing byte lets a failure name its row: at width 301 a row is
            // 903 bytes, so byte 1806 lies in row 2.
            size_t firstDifference = 0;
            while (firstDifference < held.size() && held[firstDifference] == expected[firstDifference])
                ++firstDifference;
            EXPECT_EQ(firstDifference, held.size()) << "row " << firstDifference / (width * 3u);
        };
        CImage img;
        ASSERT_EQ(img.Load(path.c_str()), S_OK);
        // The greyscale file is held to this too: it must arrive as 24-bit colour, not as 8-bit.
        EXPECT_EQ(img.GetBPP(), 24);
        EXPECT_FALSE(img.HasAlpha());
        expectPlatformPixels(img);

        // GDI+ would decode every one of these too, as the fallback: the WIC
        // path itself must, with the section made from the size the header
        // gives (the whole file read here) and without one.
        const Bytes bytes = Read(path);
        const std::optional<JpegFrameSize> declared = ReadJpegFrameSize(bytes.data(), bytes.size());
        ASSERT_TRUE(declared);
        // The braces compile only because JpegFrameSize and PictureSize are the same type. The
        // first pass hands over the header's size, the second an empty optional.
        for (const std::optional<PictureSize> &size : {declared, std::optional<PictureSize>()}) {
            SCOPED_TRACE(size ? "size from the header" : "no size beforehand");
            gm::Bitmap bitmap;
            int w = 0, h = 0;
            ASSERT_EQ(DecodeJpegWithWic(path.c_str(), size, bitmap, w, h), WicJpegResult::Decoded);
            EXPECT_EQ(w, width);
            EXPECT_EQ(h, height);
            CImage direct;
            // The bitmap is moved into the holder, so it must not be used after this line.
            direct.Attach(std::move(bitmap));
            EXPECT_EQ(direct.GetBPP(), 24);
            expectPlatformPixels(direct);
        }
    }
}

// A header that promises a large picture with nothing behind it: the load
// fails, the holder stays empty, and every handle made for it is given back.
TEST(JpegDecodeTest, AHeaderWithoutAPictureLeavesNothingBehind) {
    TempDir dir;
    const std::wstring path = dir.File(L"header.jpg");
    // The frame header declares 4000 x 3000 with three components, and the end marker follows at
    // once. At 12 megapixels it is under the loader's limit, so the failure has to come from the
    // missing picture data.
    ASSERT_TRUE(
        Write(path,
              Join({kSoi, Segment(0xC0, {8, 0x0B, 0xB8, 0x0F, 0xA0, 3, 1, 0x11, 0, 2, 0x11, 0, 3, 0x11, 0}), kEoi})));
    const std::wstring ok = dir.File(L"ok.jpg");
    ASSERT_TRUE(gmtest::WritePicture(ok, 40, 30, Detail));
    const long before = gm::LiveHandles();
    CImage img;
    // A good picture is loaded first in each round, so the failed load must also drop what the
    // holder had. Repeating it makes a lost handle add up.
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(img.Load(ok.c_str()), S_OK);
        EXPECT_NE(img.Load(path.c_str()), S_OK);
        EXPECT_TRUE(img.IsNull());
        EXPECT_EQ(img.GetWidth(), 0);
    }
    // The holder is still alive here, so an equal count also shows that it keeps no handle while
    // empty.
    EXPECT_EQ(gm::LiveHandles(), before);
}
