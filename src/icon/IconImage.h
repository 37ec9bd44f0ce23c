// The records that carry icon images through the program: one image as an .ico
// file stores it, and a set of images handed to the writer or read from a module.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

// One image of an icon. imageBytes holds the image exactly as an .ico file
// stores it: BITMAPINFOHEADER (biHeight twice the height), colour table, XOR
// rows, AND rows; header, xorBits and andBits point into it.
//
// The record owns imageBytes: it is move-only, so the block always has exactly
// one holder and is freed with it. A moved-from record holds no block.
struct IconImage {
    int32_t width = 0;
    int32_t height = 0;    // of the picture, not doubled
    int32_t colorBits = 0; // planes x bit count
    BYTE *imageBytes = nullptr;
    uint32_t imageSize = 0;
    BITMAPINFOHEADER *header = nullptr;
    BYTE *xorBits = nullptr;
    BYTE *andBits = nullptr;

    IconImage() = default;
    IconImage(int32_t w, int32_t h, int32_t bits) : width(w), height(h), colorBits(bits) {}
    ~IconImage();
    IconImage(IconImage &&other) noexcept;
    IconImage &operator=(IconImage &&other) noexcept;
    IconImage(const IconImage &) = delete;
    IconImage &operator=(const IconImage &) = delete;

    // Replaces the block with a new zero-filled one of size bytes (header and
    // the part pointers cleared). False, with no block, when memory runs out.
    bool AllocateBytes(uint32_t size);
    // Frees the block and clears imageBytes, imageSize, header, xorBits, andBits.
    void ReleaseBytes();
};

// A set of images. The set does not own its records: images points to the first
// of imageCount contiguous records kept by whoever made the set. The writer reads
// only imageCount and images.
struct IconResource {
    uint32_t flags = 0;
    std::wstring iconFileName;
    std::wstring moduleFileName;
    uint32_t imageCount = 0;
    IconImage *images = nullptr;
};
