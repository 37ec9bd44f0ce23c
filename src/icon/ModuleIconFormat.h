// Byte-level rules of the icons stored in executable modules, as pure functions
// over explicit sizes: the group resource (RT_GROUP_ICON, a directory naming
// its images) and each image resource (RT_ICON), which holds either a bitmap
// (BITMAPINFOHEADER, colour table, XOR rows, AND rows) or a whole PNG file.
//
// Module bytes are outside input: nothing here reads past the size it is given,
// and a size that does not add up makes the bytes unreadable. No windows.h, so
// the rules build and are fuzzed natively as well.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace moduleicon {

// The group resource, little-endian: reserved (2), type (2), count (2), then
// count entries of 14 bytes: width (1), height (1), colour count (1),
// reserved (1), planes (2), bit count (2), bytes in resource (4), icon id (2).
constexpr size_t kGroupHeaderBytes = 6;
constexpr size_t kGroupCountOffset = 4;
constexpr size_t kGroupEntryBytes = 14;
constexpr size_t kGroupEntryIdOffset = 12;

// The fields of a BITMAPINFOHEADER this reader uses, by offset.
constexpr size_t kBiSize = 0;
constexpr size_t kBiWidth = 4;
constexpr size_t kBiHeight = 8;
constexpr size_t kBiPlanes = 12;
constexpr size_t kBiBitCount = 14;
constexpr size_t kBiSizeImage = 20;
constexpr size_t kBiClrUsed = 32;
constexpr uint32_t kMinInfoHeaderBytes = 40;

// A PNG file: the 8-byte signature, then the IHDR chunk: length (4, big-endian,
// 13), "IHDR", width (4, big-endian), height (4), 5 more bytes, CRC (4).
constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr size_t kPngIhdrEnd = 8 + 4 + 4 + 13 + 4;
// What a directory entry of a PNG image says; a PNG icon image is read as 32 bits.
constexpr uint16_t kPngPlanes = 1;
constexpr uint16_t kPngBitCount = 32;

// The icon identifiers of a group, in entry order. nullopt when the header or
// the count of entries it declares does not fit in size bytes.
std::optional<std::vector<uint16_t>> GroupIconIds(const uint8_t *bytes, size_t size);

// Whether the image is stored as PNG (the signature instead of a header).
bool IsPngImage(const uint8_t *bytes, size_t size);

enum class ImageForm { Bitmap, Png };

// Where the parts of one image lie, as offsets from its first byte.
struct ImageParts {
    ImageForm form;
    int32_t width;
    int32_t height;     // of the picture: half of biHeight for a bitmap
    int32_t colorBits;  // planes x bit count; 32 for PNG
    uint32_t xorOffset; // bitmap only: header plus colour table
    uint32_t andOffset; // bitmap only: XOR offset plus height XOR rows
};

// nullopt when the image cannot be read: shorter than its header, a biSize
// below 40, a width, height or depth that is zero or negative, or a colour
// table or rows (XOR and AND) that would lie outside size bytes.
std::optional<ImageParts> LocateImageParts(const uint8_t *bytes, size_t size);

// Where the parts of a bitmap image lie by its header alone, however many of
// its bytes are there: what a checker needs to say which part is missing.
struct BitmapExtent {
    int32_t width;
    int32_t height; // of the picture: half of biHeight
    int32_t colorBits;
    uint64_t xorOffset;
    uint64_t andOffset;
    uint64_t end; // just after the last AND row
};

// nullopt when the header itself cannot be read (the first four faults of
// LocateImageParts above); a PNG image has none.
std::optional<BitmapExtent> BitmapExtentOf(const uint8_t *bytes, size_t size);

} // namespace moduleicon
