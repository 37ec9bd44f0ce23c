// Encoding 32-bit pixels with alpha as a PNG file in memory, through the
// Windows Imaging Component's PNG encoder.
#pragma once

#include <cstdint>
#include <vector>

// rows: height rows of width blue-green-red-alpha pixels (straight alpha), top
// row first, stride bytes apart. The PNG file's bytes; empty when the encoder
// is missing or fails.
std::vector<uint8_t> EncodePngWithWic(const uint8_t *rows, uint32_t width, uint32_t height, uint32_t stride);
