/*
 * Works out DIB row sizes and copies, scans or converts pixel rows, finding row y at y times a
 * signed stride, so one loop serves both row orders.
 */
#include "picture/PixelRows.h"

#include <cstring>
#include <limits>

std::optional<uint32_t> DibStride(uint64_t width, uint64_t bitsPerPixel) {
    // Keeps width * bitsPerPixel + 31 from wrapping in 64 bits, which would give a small, wrong
    // stride. Five pixels of 24 bits: (120 + 31) / 32 * 4 = 16 bytes, for 15 bytes of colour.
    if (bitsPerPixel != 0 && width > (std::numeric_limits<uint64_t>::max() - 31) / bitsPerPixel) return std::nullopt;
    const uint64_t stride = (width * bitsPerPixel + 31) / 32 * 4;
    if (stride > std::numeric_limits<uint32_t>::max()) return std::nullopt;
    return static_cast<uint32_t>(stride);
}

void CopyRows(const uint8_t *src, std::ptrdiff_t srcStride, uint8_t *dst, std::ptrdiff_t dstStride,
              std::size_t rowBytes, int rows) {
    for (int y = 0; y < rows; ++y) std::memcpy(dst + y * dstStride, src + y * srcStride, rowBytes);
}

void PremultiplyRows(const uint8_t *src, std::ptrdiff_t srcStride, uint8_t *dst, std::ptrdiff_t dstStride, int width,
                     int rows) {
    for (int y = 0; y < rows; ++y) {
        const uint8_t *s = src + y * srcStride;
        uint8_t *d = dst + y * dstStride;
        for (int x = 0; x < width; ++x, s += 4, d += 4) {
            const unsigned a = s[3];
            // Adding 127 rounds to nearest: 3 at alpha 128 is 384 / 255, about 1.5, and (384 +
            // 127) / 255 gives 2. The largest result is 255, so the cast loses nothing.
            for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>((s[c] * a + 127) / 255);
            d[3] = static_cast<uint8_t>(a);
        }
    }
}

bool AnyFourthByte(const uint8_t *top, std::ptrdiff_t stride, int width, int rows) {
    for (int y = 0; y < rows; ++y) {
        const uint8_t *p = top + y * stride + 3;
        for (int x = 0; x < width; ++x, p += 4)
            if (*p) return true;
    }
    return false;
}

void GreyToBgr(const uint8_t *grey, uint8_t *bgr, std::size_t pixels) {
    for (std::size_t i = 0; i < pixels; ++i) bgr[3 * i] = bgr[3 * i + 1] = bgr[3 * i + 2] = grey[i];
}
