#include "picture/PictureHeader.h"

#include "picture/JpegHeader.h"

#include <algorithm>
#include <cstring>

namespace {

uint32_t BigEndian32(const uint8_t *p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           p[3];
}
uint32_t LittleEndian16(const uint8_t *p) { return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8; }
uint32_t LittleEndian32(const uint8_t *p) { return LittleEndian16(p) | LittleEndian16(p + 2) << 16; }

bool StartsWith(const uint8_t *bytes, std::size_t size, const char *magic, std::size_t length) {
    return size >= length && std::memcmp(bytes, magic, length) == 0;
}

std::optional<PictureSize> NonEmpty(uint32_t width, uint32_t height) {
    if (width == 0 || height == 0) return std::nullopt;
    return PictureSize{width, height};
}

// The bytes of a colour table that a GIF flags byte announces (bit 7 set: 3 x 2^(n+1) entries).
std::size_t GifColorTableBytes(uint8_t flags) { return flags & 0x80 ? 3u << ((flags & 7) + 1) : 0; }

// Skips data sub-blocks (a length byte, then that many bytes) up to and with
// the empty one; where the next block starts, or nothing when the bytes end first.
std::optional<std::size_t> SkipGifSubBlocks(const uint8_t *bytes, std::size_t size, std::size_t at) {
    while (at < size) {
        const std::size_t length = bytes[at++];
        if (length == 0) return at;
        if (length > size - at) return std::nullopt;
        at += length;
    }
    return std::nullopt;
}

constexpr std::size_t kGifHeader = 13;          // signature, logical screen descriptor
constexpr std::size_t kGifImageDescriptor = 10; // separator, left, top, width, height, flags

} // namespace

std::optional<PictureSize> ReadPngSize(const uint8_t *bytes, std::size_t size) {
    // Signature, then the IHDR chunk: length 13, type, width, height.
    if (!bytes || !StartsWith(bytes, size, "\x89PNG\r\n\x1a\n", 8) || size < 24) return std::nullopt;
    if (BigEndian32(bytes + 8) != 13 || std::memcmp(bytes + 12, "IHDR", 4) != 0) return std::nullopt;
    return NonEmpty(BigEndian32(bytes + 16), BigEndian32(bytes + 20));
}

std::optional<PictureSize> ReadGifSize(const uint8_t *bytes, std::size_t size) {
    if (!bytes || !(StartsWith(bytes, size, "GIF87a", 6) || StartsWith(bytes, size, "GIF89a", 6)) || size < kGifHeader)
        return std::nullopt;
    uint32_t width = LittleEndian16(bytes + 6);
    uint32_t height = LittleEndian16(bytes + 8);
    std::size_t at = kGifHeader + GifColorTableBytes(bytes[10]);
    while (at < size) {
        const uint8_t block = bytes[at];
        if (block == 0x3B) break; // trailer
        if (block == 0x21) {      // extension: label, then sub-blocks
            if (size - at < 2) break;
            const std::optional<std::size_t> next = SkipGifSubBlocks(bytes, size, at + 2);
            if (!next) break;
            at = *next;
        } else if (block == 0x2C) { // image descriptor
            if (size - at < kGifImageDescriptor) break;
            const uint8_t *d = bytes + at;
            width = std::max(width, LittleEndian16(d + 1) + LittleEndian16(d + 5));
            height = std::max(height, LittleEndian16(d + 3) + LittleEndian16(d + 7));
            // Local colour table, the LZW code size byte, then the image data's sub-blocks.
            const std::size_t table = GifColorTableBytes(d[9]);
            if (table + 1 > size - at - kGifImageDescriptor) break;
            const std::optional<std::size_t> next = SkipGifSubBlocks(bytes, size, at + kGifImageDescriptor + table + 1);
            if (!next) break;
            at = *next;
        } else {
            break; // not a GIF block: what follows is no longer read as one
        }
    }
    return NonEmpty(width, height);
}

std::optional<PictureSize> ReadBmpSize(const uint8_t *bytes, std::size_t size) {
    // File header (14 bytes), then the info header, which starts with its own size.
    if (!bytes || !StartsWith(bytes, size, "BM", 2) || size < 18) return std::nullopt;
    const uint32_t header = LittleEndian32(bytes + 14);
    if (header == 12) { // BITMAPCOREHEADER: 16-bit width and height
        if (size < 14 + 8) return std::nullopt;
        return NonEmpty(LittleEndian16(bytes + 18), LittleEndian16(bytes + 20));
    }
    if (header < 16 || size < 14 + 12) return std::nullopt;
    const auto width = static_cast<int32_t>(LittleEndian32(bytes + 18));
    const uint32_t rawHeight = LittleEndian32(bytes + 22);
    if (width <= 0) return std::nullopt;
    // Negative: top-down. The magnitude of the most negative value still fits 32 unsigned bits.
    const uint32_t height = rawHeight & 0x80000000u ? 0u - rawHeight : rawHeight;
    return NonEmpty(static_cast<uint32_t>(width), height);
}

std::optional<PictureSize> ReadDeclaredPictureSize(const uint8_t *bytes, std::size_t size) {
    if (!bytes || size < 2) return std::nullopt;
    switch (bytes[0]) {
    case 0x89: return ReadPngSize(bytes, size);
    case 'G': return ReadGifSize(bytes, size);
    case 'B': return ReadBmpSize(bytes, size);
    case 0xFF: return ReadJpegFrameSize(bytes, size);
    default: return std::nullopt;
    }
}
