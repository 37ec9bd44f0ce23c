// The images of an .ico file, each as its directory entry names it and as its
// own bytes say it is: the one reading of an icon file's structure, shared by
// the picture loader (its largest image), keeping an icon's images as they
// are, and checking an icon. Pure functions over explicit sizes (the file is
// outside input; no windows.h, so they build and are fuzzed natively).
#pragma once

#include "icon/ModuleIconFormat.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace icofile {

constexpr size_t kDirectoryBytes = 6; // reserved, type, count
constexpr size_t kEntryBytes = 16;

// A directory entry as stored: width and height in one byte each (0 stands
// for 256), colour count, reserved, planes, bit count, bytes, offset.
struct DirectoryEntry {
    uint8_t width = 0;
    uint8_t height = 0;
    uint8_t colorCount = 0;
    uint8_t reserved = 0;
    uint16_t planes = 0;
    uint16_t bitCount = 0;
    uint32_t bytesInResource = 0;
    uint32_t imageOffset = 0;
};

// What can be made of one image's bytes.
enum class ImageState {
    Readable,   // LocateImageParts reads it within its entry's bytes
    PastEnd,    // its entry's bytes reach past the end of the file
    NoAndMask,  // a bitmap whose bytes end after its colour rows, before its AND rows
    Unreadable, // any other damage: header, colour table or rows
};

struct FileImage {
    size_t index = 0; // its entry's place in the directory
    DirectoryEntry entry;
    ImageState state = ImageState::Unreadable;
    // Readable only: where its parts lie in its own bytes.
    std::optional<moduleicon::ImageParts> parts;
    // Its bytes within the file: [offset, offset + size); only when not PastEnd.
    uint32_t offset = 0;
    uint32_t size = 0;
};

struct IcoContents {
    uint16_t declaredCount = 0;    // the directory header's count
    std::vector<FileImage> images; // one per entry that lies within the file, in directory order
    // Whether the directory header declares more entries than the file holds.
    bool DirectoryCutShort() const { return images.size() < declaredCount; }
};

// The file starts as an icon directory does: reserved 0, type 1, at least one image.
bool IsIcoFile(const uint8_t *bytes, size_t size);

// Every entry of the directory and the state of its image. nullopt when the
// bytes are no icon file (IsIcoFile).
std::optional<IcoContents> ReadIcoContents(const uint8_t *bytes, size_t size);

// Whether an icon file is taken at all: it is one and at least one of its
// images is readable. The picture loader refuses every other file.
bool HasReadableImage(const IcoContents &contents);

// A PNG image's bits per pixel by its IHDR (bit depth times channels), or 0
// when its colour type and depth are not PNG's.
int32_t PngBitsPerPixel(const uint8_t *bytes, size_t size);

// Where a PNG image's IEND chunk ends, walked chunk by chunk within size
// bytes; nullopt when the chunks run past them first.
std::optional<uint64_t> PngEnd(const uint8_t *bytes, size_t size);

} // namespace icofile

#ifdef _WIN32
#include "icon/IconImage.h"

// The images of the .ico file at path taken as they are stored, for keeping:
// each readable image a record of its own bytes (a bitmap's parts located, a
// PNG whole), in directory order; skipped, the directory places of the others
// (those that cannot be read, and any larger than 256x256, which no .ico
// directory can name).
struct IcoFileImageSet {
    std::vector<IconImage> images;
    std::vector<size_t> places;  // each image's place in the directory
    std::vector<size_t> skipped; // places of the images that could not be read
};
// nullopt when the file cannot be read or is refused as the picture loader refuses it.
std::optional<IcoFileImageSet> ReadIcoFileImages(const wchar_t *path);
#endif
