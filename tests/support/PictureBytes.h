// Picture files written byte by byte, for the kinds of transparency that GDI+'s
// encoders cannot be asked for: PNG with an alpha channel or with a palette
// and tRNS chunk, GIF with a transparent index, 32-bit BMP with or without
// alpha. Header-only, so that test programs without the GUI harness can use it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace picturebytes {

using Bytes = std::vector<uint8_t>;

inline void Put16LE(Bytes &b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Put32LE(Bytes &b, uint32_t v) {
    Put16LE(b, v & 0xFFFF);
    Put16LE(b, v >> 16);
}
inline void Put32BE(Bytes &b, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<uint8_t>(v >> shift));
}

inline uint32_t Crc32(const uint8_t *p, size_t n) {
    uint32_t c = 0xFFFFFFFF;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return ~c;
}

inline void PngChunk(Bytes &out, const char *type, const Bytes &data) {
    Put32BE(out, static_cast<uint32_t>(data.size()));
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    Put32BE(out, Crc32(body.data(), body.size()));
}

// zlib stream of stored (uncompressed) deflate blocks.
inline Bytes ZlibStored(const Bytes &raw) {
    Bytes z = {0x78, 0x01};
    size_t at = 0;
    do {
        const size_t n = raw.size() - at < 65535 ? raw.size() - at : 65535;
        z.push_back(at + n == raw.size() ? 1 : 0);
        Put16LE(z, static_cast<uint32_t>(n));
        Put16LE(z, static_cast<uint32_t>(~n & 0xFFFF));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                 raw.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
    } while (at < raw.size());
    uint32_t a = 1, b = 0;
    for (uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    Put32BE(z, b << 16 | a);
    return z;
}

inline Bytes Png(uint32_t w, uint32_t h, uint8_t colorType, const Bytes &rowsWithoutFilter, uint32_t bytesPerRow,
                 const Bytes &plte = {}, const Bytes &trns = {}) {
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    Put32BE(ihdr, w);
    Put32BE(ihdr, h);
    ihdr.insert(ihdr.end(), {8, colorType, 0, 0, 0});
    PngChunk(out, "IHDR", ihdr);
    if (!plte.empty()) PngChunk(out, "PLTE", plte);
    if (!trns.empty()) PngChunk(out, "tRNS", trns);
    Bytes raw;
    for (uint32_t y = 0; y < h; ++y) {
        raw.push_back(0); // filter: none
        raw.insert(raw.end(), rowsWithoutFilter.begin() + static_cast<std::ptrdiff_t>(y * bytesPerRow),
                   rowsWithoutFilter.begin() + static_cast<std::ptrdiff_t>((y + 1) * bytesPerRow));
    }
    PngChunk(out, "IDAT", ZlibStored(raw));
    PngChunk(out, "IEND", {});
    return out;
}

// An RGB PNG whose IHDR declares w x h, followed by a little image data and
// the end: a header to read, not a picture to decode.
inline Bytes PngDeclaring(uint32_t w, uint32_t h) {
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    Put32BE(ihdr, w);
    Put32BE(ihdr, h);
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    PngChunk(out, "IHDR", ihdr);
    PngChunk(out, "IDAT", ZlibStored(Bytes(64, 0)));
    PngChunk(out, "IEND", {});
    return out;
}

// 8-bit RGBA PNG; argbAt gives 0xAARRGGBB with y from the top.
inline Bytes RgbaPng(uint32_t w, uint32_t h, const std::function<uint32_t(int, int)> &argbAt) {
    Bytes rows;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t p = argbAt(static_cast<int>(x), static_cast<int>(y));
            rows.insert(rows.end(), {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8),
                                     static_cast<uint8_t>(p), static_cast<uint8_t>(p >> 24)});
        }
    return Png(w, h, 6, rows, 4 * w);
}

// 8-bit palette PNG; palette holds 0xAARRGGBB entries (alpha into tRNS), indexAt the pixels.
inline Bytes PalettePng(uint32_t w, uint32_t h, const std::vector<uint32_t> &palette,
                        const std::function<int(int, int)> &indexAt) {
    Bytes plte, trns, rows;
    for (uint32_t c : palette) {
        plte.insert(plte.end(), {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)});
        trns.push_back(static_cast<uint8_t>(c >> 24));
    }
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            rows.push_back(static_cast<uint8_t>(indexAt(static_cast<int>(x), static_cast<int>(y))));
    return Png(w, h, 3, rows, w, plte, trns);
}

// GIF89a with a 256-entry global table (palette padded with black), one image,
// and transparentIndex (-1 for none) in a graphic control extension. The LZW
// data sends every pixel as its own code and clears the table before codes
// grow past 9 bits.
inline Bytes Gif(uint32_t w, uint32_t h, const std::vector<uint32_t> &palette, int transparentIndex,
                 const std::function<int(int, int)> &indexAt) {
    Bytes out = {'G', 'I', 'F', '8', '9', 'a'};
    Put16LE(out, w);
    Put16LE(out, h);
    out.insert(out.end(), {0xF7, 0, 0}); // global table of 256 entries, 8 bits of colour
    for (int i = 0; i < 256; ++i) {
        const uint32_t c = i < static_cast<int>(palette.size()) ? palette[static_cast<size_t>(i)] : 0;
        out.insert(out.end(), {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)});
    }
    out.insert(out.end(), {0x21, 0xF9, 4, static_cast<uint8_t>(transparentIndex >= 0 ? 1 : 0), 0, 0,
                           static_cast<uint8_t>(transparentIndex >= 0 ? transparentIndex : 0), 0});
    out.push_back(0x2C);
    Put16LE(out, 0);
    Put16LE(out, 0);
    Put16LE(out, w);
    Put16LE(out, h);
    out.push_back(0);
    out.push_back(8); // minimum code size
    Bytes data;
    uint32_t acc = 0, bits = 0;
    auto code = [&](uint32_t c) {
        acc |= c << bits;
        bits += 9;
        while (bits >= 8) {
            data.push_back(static_cast<uint8_t>(acc));
            acc >>= 8;
            bits -= 8;
        }
    };
    const uint32_t kClear = 256, kEnd = 257;
    uint32_t sinceClear = 0;
    code(kClear);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            if (sinceClear == 250) {
                code(kClear);
                sinceClear = 0;
            }
            code(static_cast<uint32_t>(indexAt(static_cast<int>(x), static_cast<int>(y))));
            ++sinceClear;
        }
    code(kEnd);
    if (bits) data.push_back(static_cast<uint8_t>(acc));
    for (size_t at = 0; at < data.size(); at += 255) {
        const size_t n = data.size() - at < 255 ? data.size() - at : 255;
        out.push_back(static_cast<uint8_t>(n));
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                   data.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
    out.push_back(0);
    out.push_back(0x3B);
    return out;
}

// 32-bit BI_RGB BMP, bottom-up, the fourth byte of each pixel as argbAt gives it.
inline Bytes Bmp32(uint32_t w, uint32_t h, const std::function<uint32_t(int, int)> &argbAt) {
    Bytes out = {'B', 'M'};
    const uint32_t pixels = 4 * w * h;
    Put32LE(out, 14 + 40 + pixels);
    Put32LE(out, 0);
    Put32LE(out, 14 + 40);
    Put32LE(out, 40);
    Put32LE(out, w);
    Put32LE(out, h);
    Put16LE(out, 1);
    Put16LE(out, 32);
    for (int i = 0; i < 6; ++i) Put32LE(out, 0);
    for (uint32_t y = h; y-- > 0;)
        for (uint32_t x = 0; x < w; ++x) Put32LE(out, argbAt(static_cast<int>(x), static_cast<int>(y)));
    return out;
}

// An 8-bit BI_RLE8 BMP of one colour (0x00RRGGBB): runs of 255 pixels, so a
// picture of a hundred megapixels takes under a megabyte.
inline Bytes SolidRle8Bmp(uint32_t w, uint32_t h, uint32_t rgb) {
    Bytes rows;
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t left = w; left > 0;) {
            const uint32_t run = left < 255 ? left : 255;
            rows.insert(rows.end(), {static_cast<uint8_t>(run), 0});
            left -= run;
        }
        rows.insert(rows.end(), {0, 0}); // end of line
    }
    rows.insert(rows.end(), {0, 1}); // end of bitmap
    Bytes out = {'B', 'M'};
    Put32LE(out, static_cast<uint32_t>(14 + 40 + 4 + rows.size()));
    Put32LE(out, 0);
    Put32LE(out, 14 + 40 + 4);
    Put32LE(out, 40);
    Put32LE(out, w);
    Put32LE(out, h);
    Put16LE(out, 1);
    Put16LE(out, 8);
    Put32LE(out, 1); // BI_RLE8
    Put32LE(out, static_cast<uint32_t>(rows.size()));
    Put32LE(out, 0);
    Put32LE(out, 0);
    Put32LE(out, 1); // one colour used
    Put32LE(out, 0);
    Put32LE(out, rgb); // B, G, R, 0
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

} // namespace picturebytes
