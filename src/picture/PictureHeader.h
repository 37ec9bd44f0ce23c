// The size a picture file declares in its header, read from the file's first
// bytes before anything is decoded, and the largest picture the loader
// decodes. Pure functions over explicit sizes: no handles, no allocation, no
// platform calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

struct PictureSize {
    uint32_t width;
    uint32_t height;
};

// The loader refuses a picture whose decoded 32-bit copy would pass 440 MB
// (110 megapixels): the decoder's copy and the holder's DIB section are both
// that large for a moment, and the two must fit, with the program and its
// libraries, into the 2 GB of a 32-bit process.
constexpr uint64_t kMaxPicturePixels = 110'000'000;
constexpr bool WithinPictureLimit(PictureSize size) { return uint64_t{size.width} * size.height <= kMaxPicturePixels; }

// PNG: the IHDR chunk, which must come first.
std::optional<PictureSize> ReadPngSize(const uint8_t *bytes, std::size_t size);
// GIF: the logical screen, widened to every frame found in the bytes (a frame
// may reach past the screen, and decoders then make room for it). Frames past
// the end of the bytes are not seen.
std::optional<PictureSize> ReadGifSize(const uint8_t *bytes, std::size_t size);
// BMP: the info header's width and height (core or any later header); a
// top-down picture's negative height counts by its magnitude.
std::optional<PictureSize> ReadBmpSize(const uint8_t *bytes, std::size_t size);
// Whichever of PNG, GIF, BMP and JPEG (its frame header) the bytes begin as;
// nothing for any other format, or when the header is not in the bytes.
std::optional<PictureSize> ReadDeclaredPictureSize(const uint8_t *bytes, std::size_t size);
