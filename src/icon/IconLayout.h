// Byte-level rules of icon images and .ico files, as pure functions over
// explicit sizes: no handles, no platform calls. Every size is
// computed in 64 bits and refused when it does not fit the field that carries it,
// because image sizes come from the user (custom sizes) and from module headers.
#pragma once

#include "picture/PixelRows.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace iconlayout {

constexpr uint32_t kInfoHeaderBytes = 40;  // BITMAPINFOHEADER
constexpr uint32_t kIcoHeaderBytes = 6;    // reserved, type, count
constexpr uint32_t kIcoEntryBytes = 16;    // one directory entry
constexpr uint32_t kIcoMaxImages = 0xFFFF; // the count is a 16-bit field

// 1, 4, 8, 16, 24 or 32: the depths an icon image is built at.
bool IsIconBitCount(int32_t bits);

// Colour-table entries of a DIB: biClrUsed when set, else 2, 16 or 256 for
// 1, 4 or 8 bits per pixel, else none.
uint32_t ColorTableEntries(uint32_t clrUsed, uint32_t bitCount);

// 4 bytes per entry, kept in 16 bits (taken modulo 65536): the engine's rule
// for every header it reads, module headers included.
uint16_t ColorTableBytes(uint32_t clrUsed, uint32_t bitCount);

// Depth at which the screen's pixels are read: 1, 4, 8, 24 or 32.
int32_t ScreenReadDepth(int32_t planesTimesBits);

// Where the parts of a bottom-up packed DIB lie: header, full colour table, rows.
struct DibLayout {
    uint32_t tableEntries;
    uint32_t stride;
    uint32_t pixelOffset; // header plus colour table
    uint32_t pixelBytes;  // every row
    uint32_t totalBytes;
};

// nullopt for a size below 1, or when the pixels do not fit the signed 32-bit
// sizes GDI computes DIB sections with.
std::optional<DibLayout> PackedDibLayout(int64_t width, int64_t height, uint32_t bitsPerPixel);

// Where the parts of an icon image lie: header, colour table, XOR rows, AND rows.
struct IconImageLayout {
    uint32_t tableEntries;
    uint32_t tableBytes;
    uint32_t xorStride;
    uint32_t andStride;
    uint32_t xorOffset;
    uint32_t andOffset;
    uint32_t imageSize;
};

// nullopt for a size below 1, a depth that is not an icon depth, an image whose
// bytes do not fit 32 bits, or XOR rows GDI cannot hold in one DIB section.
std::optional<IconImageLayout> IconImageLayoutFor(int64_t width, int64_t height, int32_t colorBits);

// The 6-byte directory header: reserved 0, type 1 (icon), count.
std::array<uint8_t, kIcoHeaderBytes> IcoDirectoryHeader(uint16_t count);

// Colour count of a directory entry: 1 << n below 8 bits, otherwise 0.
uint8_t IcoColorCount(uint32_t planes, uint32_t bitCount);

struct IcoEntryFields {
    int32_t width;
    int32_t height;
    uint16_t planes;
    uint16_t bitCount;
    uint32_t bytesInResource;
    uint32_t imageOffset;
};

// Whether a directory entry can say an image's size: its width and height
// bytes hold 1 to 256 (256 as 0).
constexpr int32_t kIcoMaxSide = 256;
bool IcoHoldsSize(int64_t width, int64_t height);

// One 16-byte directory entry; width and height keep their low 8 bits (256 is 0).
std::array<uint8_t, kIcoEntryBytes> IcoDirectoryEntry(const IcoEntryFields &fields);

// One image of an icon group (RT_GROUP_ICON), as the platform reads it to pick
// an image for a size; colorBits is planes x bit count.
struct GroupEntryFields {
    int32_t width;
    int32_t height;
    int32_t colorBits;
    uint32_t bytesInResource;
};

constexpr uint32_t kGroupEntryBytes = 14; // an .ico entry's first 12 bytes, then the image's id

// The group directory of count images: the .ico directory's header, then per
// image its .ico entry's first 12 bytes (planes 1, a side of 256 or more as 0)
// and its id, its index plus 1. nullopt for no image, or more than the count holds.
std::optional<std::vector<uint8_t>> GroupDirectory(const GroupEntryFields *entries, size_t count);

// File offset of each image, images back to back after the directory; nullopt
// when the count does not fit 16 bits or an offset does not fit 32 bits.
std::optional<std::vector<uint32_t>> IcoImageOffsets(const uint32_t *imageSizes, size_t count);

void PutLE16(uint8_t *at, uint16_t value);
void PutLE32(uint8_t *at, uint32_t value);
uint16_t GetLE16(const uint8_t *at);
uint32_t GetLE32(const uint8_t *at);

} // namespace iconlayout
