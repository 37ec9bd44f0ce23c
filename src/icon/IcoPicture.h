// An .ico file opened as a picture: its largest image (of two the same size,
// the deeper), with its transparency kept. The byte rules are pure functions
// over explicit sizes (the file is outside input; no windows.h, so they build
// and are fuzzed natively); LoadIcoPicture puts the result into a CImage.
#pragma once

#include "icon/IcoFileImages.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace icopicture {

// The file starts as an icon directory does: reserved 0, type 1, at least one image.
using icofile::IsIcoFile;

// Where the chosen image lies in the file.
struct ImageSpan {
    uint32_t offset;
    uint32_t size;
};

// The largest image whose bytes can be read (by its own header or PNG
// header, not the directory's one-byte sizes), of two the same size the
// deeper. nullopt when the file is no icon file or holds no readable image.
std::optional<ImageSpan> LargestImage(const uint8_t *bytes, size_t size);

// A bitmap icon image as top-down rows of 4 bytes a pixel (blue, green, red,
// alpha), width * 4 bytes a row. Alpha is the image's own at 32 bits, unless
// every alpha byte is 0 (an image of the old kind); otherwise 0 where the AND
// mask is set and 255 elsewhere. nullopt for a PNG image or unreadable bytes.
struct BgraPicture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;
};
std::optional<BgraPicture> BitmapImageToBgra(const uint8_t *bytes, size_t size);

} // namespace icopicture

#ifdef _WIN32
#include "picture/Image.h"

#include <windows.h>

// Reads the .ico file at path into picture (see above). S_OK; E_FAIL for a
// damaged file; kPictureTooLarge (size set) for a PNG image beyond the limit.
HRESULT LoadIcoPicture(const wchar_t *path, CImage &picture, PictureSize *size);
// The whole file at path, or nothing when it cannot be read or is larger than
// any picture may be: how every reader of icon files takes one in.
std::optional<std::vector<uint8_t>> ReadIcoFileBytes(const wchar_t *path);
// Whether the file at path starts as an icon file does.
bool IsIcoFileAt(const wchar_t *path);
#endif
