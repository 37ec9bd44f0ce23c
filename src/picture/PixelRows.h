// Byte-level rules of DIB pixel rows, as pure functions over explicit sizes:
// no handles, no allocation, no platform calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

// Bytes of one DIB row, padded to 4 bytes; nullopt when it does not fit 32 bits.
std::optional<uint32_t> DibStride(uint64_t width, uint64_t bitsPerPixel);
// Copies rows of rowBytes bytes; a negative stride walks upwards (bottom-up DIBs).
void CopyRows(const uint8_t *src, std::ptrdiff_t srcStride, uint8_t *dst, std::ptrdiff_t dstStride,
              std::size_t rowBytes, int rows);
// Widens grey pixels to BGR: each grey byte becomes three equal ones.
void GreyToBgr(const uint8_t *grey, uint8_t *bgr, std::size_t pixels);
// Whether any fourth byte of 32-bit rows is not 0; a negative stride walks upwards.
bool AnyFourthByte(const uint8_t *top, std::ptrdiff_t stride, int width, int rows);
// Copies BGRA rows, multiplying each colour by its pixel's alpha (rounded), as AlphaBlend wants it.
void PremultiplyRows(const uint8_t *src, std::ptrdiff_t srcStride, uint8_t *dst, std::ptrdiff_t dstStride, int width,
                     int rows);
