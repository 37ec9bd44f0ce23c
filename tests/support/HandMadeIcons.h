// Icon files put together byte by byte from the file format alone, never
// through the program's writer: bitmap images at 8 and 32 bits, PNG images,
// and the directory over them. What a test keeps from such a file is then
// compared with bytes cut from it at the offsets made here. Header-only, so
// that every test program can use it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace gmtest {

inline void PutLe16(std::vector<uint8_t> &b, size_t at, uint32_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void PutLe32(std::vector<uint8_t> &b, size_t at, uint32_t v) {
    PutLe16(b, at, v & 0xFFFF);
    PutLe16(b, at + 2, v >> 16);
}
inline void AppendBe32(std::vector<uint8_t> &b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (24 - 8 * i)));
}

inline uint32_t Crc32Of(const uint8_t *p, size_t n) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

inline void AppendPngChunk(std::vector<uint8_t> &png, const char *type, const std::vector<uint8_t> &data) {
    AppendBe32(png, static_cast<uint32_t>(data.size()));
    const size_t typeAt = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    AppendBe32(png, Crc32Of(png.data() + typeAt, png.size() - typeAt));
}

// A side x side PNG of one colour, RGBA at 8 bits unless said otherwise
// (every sample byte 0x80 whatever the type): IHDR, one IDAT of stored
// deflate blocks, IEND, every CRC true.
inline std::vector<uint8_t> HandMadePng(uint32_t side, uint8_t colorType = 6, uint8_t depth = 8) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    AppendBe32(ihdr, side);
    AppendBe32(ihdr, side);
    ihdr.insert(ihdr.end(), {depth, colorType, 0, 0, 0});
    AppendPngChunk(png, "IHDR", ihdr);
    const uint32_t channels = colorType == 6 ? 4 : colorType == 2 ? 3 : colorType == 4 ? 2 : 1;
    const size_t rowBytes = (size_t(side) * channels * depth + 7) / 8;
    std::vector<uint8_t> raw;
    for (uint32_t y = 0; y < side; ++y) {
        raw.push_back(0); // filter: none
        raw.insert(raw.end(), rowBytes, 0x80);
    }
    std::vector<uint8_t> z = {0x78, 0x01};
    for (size_t at = 0; at < raw.size(); at += 65535) {
        const size_t n = std::min<size_t>(65535, raw.size() - at);
        z.push_back(at + n == raw.size() ? 1 : 0);
        z.insert(z.end(), {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(~n),
                           static_cast<uint8_t>(~n >> 8)});
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at), raw.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
    uint32_t a = 1, b = 0;
    for (uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    AppendBe32(z, b << 16 | a);
    AppendPngChunk(png, "IDAT", z);
    AppendPngChunk(png, "IEND", {});
    return png;
}

// A side x side bitmap icon image at 8 or 32 bits, drawn by hand: at 32 bits
// colours from seed with alpha 255 inside and 0 on a one-pixel border (the
// mask set there too); at 8 bits a palette of its own, indices from seed, the
// border masked. biSizeImage as given (0 as most writers leave it).
inline std::vector<uint8_t> HandMadeBitmap(int32_t side, int bits, uint8_t seed, uint32_t sizeImage = 0) {
    const size_t xorStride = (size_t(side) * bits + 31) / 32 * 4, andStride = (size_t(side) + 31) / 32 * 4;
    const size_t table = bits == 8 ? 1024 : 0;
    std::vector<uint8_t> image(40 + table + (xorStride + andStride) * side, 0);
    PutLe32(image, 0, 40);
    PutLe32(image, 4, static_cast<uint32_t>(side));
    PutLe32(image, 8, static_cast<uint32_t>(2 * side));
    PutLe16(image, 12, 1);
    PutLe16(image, 14, static_cast<uint32_t>(bits));
    PutLe32(image, 20, sizeImage);
    for (size_t i = 0; i < table / 4; ++i) {
        image[40 + 4 * i] = static_cast<uint8_t>(i * 7 + seed);
        image[40 + 4 * i + 1] = static_cast<uint8_t>(255 - i);
        image[40 + 4 * i + 2] = static_cast<uint8_t>(i * 3);
    }
    const size_t xorAt = 40 + table, andAt = xorAt + xorStride * side;
    for (int32_t y = 0; y < side; ++y) {
        for (int32_t x = 0; x < side; ++x) {
            const bool border = x == 0 || y == 0 || x == side - 1 || y == side - 1;
            uint8_t *px = &image[xorAt + xorStride * y + size_t(x) * bits / 8];
            const uint8_t v = static_cast<uint8_t>(seed + x * 5 + y * 11);
            if (bits == 8) {
                px[0] = border ? 0 : v;
            } else {
                px[0] = v;
                px[1] = static_cast<uint8_t>(v ^ 0x5A);
                px[2] = static_cast<uint8_t>(seed + y);
                px[3] = border ? 0 : 255;
            }
            if (border) image[andAt + andStride * y + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
    }
    return image;
}

// An icon file of the images with a true directory: sizes (256 and more as 0),
// the colour count, 1 plane and the depth; offsets and sizes as placed.
struct HandMadeIcon {
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> offsets, sizes;
    static size_t Entry(size_t i) { return 6 + 16 * i; }
    // The image's bytes cut from the file at the place the file was made with.
    std::vector<uint8_t> Cut(size_t i) const {
        return {bytes.begin() + offsets[i], bytes.begin() + offsets[i] + sizes[i]};
    }
    std::string Text() const { return std::string(bytes.begin(), bytes.end()); }
};

struct HandMadeImage {
    int32_t side;
    int bits;
    std::vector<uint8_t> bytes;
};

inline HandMadeIcon HandMadeIco(const std::vector<HandMadeImage> &images) {
    HandMadeIcon file;
    file.bytes.assign(6 + 16 * images.size(), 0);
    PutLe16(file.bytes, 2, 1);
    PutLe16(file.bytes, 4, static_cast<uint32_t>(images.size()));
    uint32_t offset = static_cast<uint32_t>(file.bytes.size());
    for (size_t i = 0; i < images.size(); ++i) {
        const size_t at = HandMadeIcon::Entry(i);
        file.bytes[at] = file.bytes[at + 1] = static_cast<uint8_t>(images[i].side >= 256 ? 0 : images[i].side);
        file.bytes[at + 2] = static_cast<uint8_t>(images[i].bits < 8 ? 1 << images[i].bits : 0);
        PutLe16(file.bytes, at + 4, 1);
        PutLe16(file.bytes, at + 6, static_cast<uint32_t>(images[i].bits));
        PutLe32(file.bytes, at + 8, static_cast<uint32_t>(images[i].bytes.size()));
        PutLe32(file.bytes, at + 12, offset);
        file.offsets.push_back(offset);
        file.sizes.push_back(static_cast<uint32_t>(images[i].bytes.size()));
        offset += static_cast<uint32_t>(images[i].bytes.size());
    }
    for (const auto &image : images) file.bytes.insert(file.bytes.end(), image.bytes.begin(), image.bytes.end());
    return file;
}

// An application's old icon: hand-drawn 16x16 and 32x32 at 8 bits, then at 32
// bits; no 24, no 48, no 256.
inline HandMadeIcon OldAppIcon() {
    return HandMadeIco({{16, 8, HandMadeBitmap(16, 8, 3)},
                        {32, 8, HandMadeBitmap(32, 8, 5)},
                        {16, 32, HandMadeBitmap(16, 32, 7)},
                        {32, 32, HandMadeBitmap(32, 32, 9)}});
}

} // namespace gmtest
