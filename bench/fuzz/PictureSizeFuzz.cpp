// libFuzzer target for the picture size readers (PNG, GIF, BMP and, through
// the dispatch, JPEG), which read the first bytes of any file opened as a
// picture so that the loader can refuse one too large before decoding it.
// Besides the sanitizers' checks, every size reported is checked against the
// bytes independently: the format's magic and, at the offsets its header
// keeps them, the width and height reported.
#include "picture/JpegHeader.h"
#include "picture/PictureHeader.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

uint32_t Be32(const std::vector<uint8_t> &b, size_t at) {
    return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}
uint32_t Le16(const std::vector<uint8_t> &b, size_t at) { return b[at] | uint32_t{b[at + 1]} << 8; }
uint32_t Le32(const std::vector<uint8_t> &b, size_t at) { return Le16(b, at) | Le16(b, at + 2) << 16; }

void CheckPng(const std::vector<uint8_t> &b, PictureSize s) {
    Require(b.size() >= 24 && std::memcmp(b.data(), "\x89PNG\r\n\x1a\n", 8) == 0 &&
            std::memcmp(&b[12], "IHDR", 4) == 0);
    Require(Be32(b, 16) == s.width && Be32(b, 20) == s.height && s.width && s.height);
}

void CheckBmp(const std::vector<uint8_t> &b, PictureSize s) {
    Require(b.size() >= 22 && b[0] == 'B' && b[1] == 'M' && s.width && s.height);
    if (Le32(b, 14) == 12) {
        Require(Le16(b, 18) == s.width && Le16(b, 20) == s.height);
        return;
    }
    Require(b.size() >= 26 && Le32(b, 14) >= 16 && Le32(b, 18) == s.width && s.width <= 0x7FFFFFFF);
    const uint32_t h = Le32(b, 22);
    Require(h == s.height || 0u - h == s.height);
}

// A GIF's size is its screen's, or one frame's far edge found at some image descriptor.
void CheckGif(const std::vector<uint8_t> &b, PictureSize s) {
    Require(b.size() >= 13 && (std::memcmp(b.data(), "GIF87a", 6) == 0 || std::memcmp(b.data(), "GIF89a", 6) == 0));
    Require(s.width >= Le16(b, 6) && s.height >= Le16(b, 8) && s.width && s.height);
    bool width = s.width == Le16(b, 6), height = s.height == Le16(b, 8);
    for (size_t at = 13; at + 10 <= b.size(); ++at) {
        if (b[at] != 0x2C) continue;
        width = width || Le16(b, at + 1) + Le16(b, at + 5) == s.width;
        height = height || Le16(b, at + 3) + Le16(b, at + 7) == s.height;
    }
    Require(width && height);
}

void CheckJpeg(const std::vector<uint8_t> &b, PictureSize s) {
    Require(b.size() >= 2 && b[0] == 0xFF && b[1] == 0xD8);
    bool seen = false;
    for (size_t at = 2; at + 9 <= b.size() && !seen; ++at) {
        const uint8_t code = b[at + 1];
        seen = b[at] == 0xFF && code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC &&
               (uint32_t{b[at + 5]} << 8 | b[at + 6]) == s.height && (uint32_t{b[at + 7]} << 8 | b[at + 8]) == s.width;
    }
    Require(seen);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // A copy of exactly size bytes, so that a read past the end is a heap overflow.
    std::vector<uint8_t> bytes(data, data + size);
    const uint8_t *p = bytes.empty() ? nullptr : bytes.data();
    if (const auto s = ReadPngSize(p, size)) CheckPng(bytes, *s);
    if (const auto s = ReadBmpSize(p, size)) CheckBmp(bytes, *s);
    if (const auto s = ReadGifSize(p, size)) CheckGif(bytes, *s);
    if (const auto s = ReadDeclaredPictureSize(p, size)) {
        switch (bytes[0]) {
        case 0x89: CheckPng(bytes, *s); break;
        case 'B': CheckBmp(bytes, *s); break;
        case 'G': CheckGif(bytes, *s); break;
        case 0xFF: CheckJpeg(bytes, *s); break;
        default: Require(false);
        }
    }
    return 0;
}
