// Pixel rules of the icon engine, as pure functions over explicit sizes: which
// source pixel each target pixel takes, how a colour becomes a pixel of each
// depth, and the mask and alpha of a built image. Written out here rather than
// left to GDI's blits so that Windows and Wine give the same bytes: Wine's
// TransparentBlt ANDs dropped rows together and masks 4-bit indices.
#pragma once

#include <cstddef>
#include <cstdint>

namespace iconpixels {

// A colour table entry as a DIB stores it (RGBQUAD's order).
struct Quad {
    uint8_t blue, green, red, reserved;
};

struct Rgba {
    uint8_t red, green, blue, alpha;
};

// Alpha below this makes a pixel transparent in every image.
constexpr uint8_t kAlphaThreshold = 128;

// Rows of a picture to read from. topRow is the top row; step is the byte
// distance to the row below it (negative for a bottom-up DIB). bitCount is
// 1, 4, 8, 16 (5-5-5), 24 or 32; indexed pixels look up table, whose missing
// entries read as black. With hasAlpha the fourth byte of 32-bit pixels is the
// pixel's alpha; otherwise every pixel is opaque.
struct SourcePixels {
    const uint8_t *topRow = nullptr;
    std::ptrdiff_t step = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bitCount = 0;
    const Quad *table = nullptr;
    uint32_t tableEntries = 0;
    bool hasAlpha = false;
};

// Rows of an image to build: bottom-up (rows is the bottom row), stride bytes
// apart, bitCount 1, 4, 8, 16, 24 or 32, with its table for 8 bits or fewer.
struct TargetPixels {
    uint8_t *rows = nullptr;
    uint32_t stride = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bitCount = 0;
    const Quad *table = nullptr;
    uint32_t tableEntries = 0;
};

struct ImageSize {
    uint32_t width = 0;
    uint32_t height = 0;
};

// The part of an image a scaled picture covers: its top-left pixel and size.
struct Placement {
    uint32_t x = 0, y = 0;
    uint32_t width = 0, height = 0;
};

// The whole image.
inline Placement WholeOf(ImageSize image) { return {0, 0, image.width, image.height}; }

// A picture scaled to fit inside the image with its proportions kept, centred.
// The side that is relatively longer fills the image; the other is the
// picture's scaled by the same factor, rounded to the nearest pixel (halves
// up), at least 1. Of an odd number of spare pixels the extra one goes to the
// right or the bottom. A picture of the image's own proportions fills it, and
// so does an empty picture or image.
Placement FitInside(ImageSize picture, ImageSize image);

// The source index that target index i of targetSize takes when sourceSize
// pixels are mapped onto targetSize: the pixel under the target pixel's centre.
// Enlarging repeats pixels, reducing drops whole rows and columns.
uint32_t SampleIndex(uint32_t i, uint32_t targetSize, uint32_t sourceSize);

// The first row y of the upper half whose colours differ from those of row
// height - 1 - y (fourth bytes of 32-bit pixels left out); height when the rows
// mirror each other. Reading that one row through the platform tells which
// way up a DIB section's rows are stored, which its header does not say.
uint32_t FirstUnmirroredRow(const uint8_t *rows, uint32_t stride, uint32_t width, uint32_t height, uint32_t bitCount);
// Whether two rows of 24 or 32 bits per pixel hold the same colours.
bool SameColors(const uint8_t *a, const uint8_t *b, uint32_t width, uint32_t bitCount);

// The source pixel (x, y), y from the top.
Rgba ReadSourcePixel(const SourcePixels &source, uint32_t x, uint32_t y);

// The table entry nearest to the colour (smallest squared distance in RGB; the
// lowest index among equals). 0 for an empty table.
uint32_t NearestIndex(const Quad *table, uint32_t entries, uint8_t red, uint8_t green, uint8_t blue);

// 5-5-5 with blue in the low bits: each channel keeps its high 5 bits.
uint16_t To555(uint8_t red, uint8_t green, uint8_t blue);
// A 5-bit channel widened to 8 bits by repeating its high bits, so that 31 is 255.
uint8_t Widen5(uint32_t channel);

// The raw value of pixel x of a row: an index, a 5-5-5 word, or 0x00RRGGBB.
uint32_t PixelValue(const uint8_t *row, uint32_t x, uint32_t bitCount);
void PutPixelValue(uint8_t *row, uint32_t x, uint32_t bitCount, uint32_t value);

// The colour of a built pixel as 0x00BBGGRR (a COLORREF): the table entry of an
// index, a 5-5-5 word widened, or the pixel's own colour (alpha left out).
uint32_t BuiltColor(const TargetPixels &target, uint32_t x, uint32_t y);

// Maps the whole source onto the whole target (no aspect kept, nothing cropped):
// every target pixel is its sampled source pixel converted to the target's
// depth: the nearest table entry for 8 bits or fewer, 5-5-5 for 16, the colour
// itself for 24 and 32, where the fourth byte is the source alpha (255 for an
// opaque source). When clearRows is not null it receives a mask of the target's
// size (laid out as AND rows, andStride bytes apart) with bit 1 where the source
// alpha is below kAlphaThreshold; its bytes must be zero on entry.
void Resample(const SourcePixels &source, const TargetPixels &target, uint8_t *clearRows, uint32_t andStride);
// The same with the whole source mapped onto the placed part of the target
// only (which must lie inside it). Pixels outside it are black, alpha 0 at 32
// bits, and set in clearRows, which must then be given.
void Resample(const SourcePixels &source, const TargetPixels &target, Placement placed, uint8_t *clearRows,
              uint32_t andStride);

// Sets the AND rows (bottom-up, andStride bytes apart, padding bits 0): a pixel
// is transparent when its built colour equals transparentColor (0x00BBGGRR;
// any value with a high byte never matches) or its bit in clearRows (from
// Resample; may be null) is 1. A transparent pixel is made black (alpha 0 at
// 32 bits); a 32-bit pixel that stays opaque keeps its fourth byte.
void BuildMaskRows(const TargetPixels &target, uint8_t *andRows, uint32_t andStride, uint32_t transparentColor,
                   const uint8_t *clearRows);

} // namespace iconpixels
