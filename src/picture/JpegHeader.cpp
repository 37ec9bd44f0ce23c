#include "picture/JpegHeader.h"

namespace {

constexpr uint8_t kMarkerStart = 0xFF;
constexpr uint8_t kStartOfImage = 0xD8;
constexpr uint8_t kEndOfImage = 0xD9;
constexpr uint8_t kStartOfScan = 0xDA;

// SOF0..SOF15 share the range C0..CF with three markers that are not frame headers.
bool IsFrameHeader(uint8_t code) {
    return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
}

// Markers that stand alone, without a length: TEM and RST0..RST7.
bool StandsAlone(uint8_t code) { return code == 0x01 || (code >= 0xD0 && code <= 0xD7); }

uint32_t BigEndian16(const uint8_t *p) { return static_cast<uint32_t>(p[0]) << 8 | p[1]; }

// A frame header's length, precision, height and width: the bytes read here.
constexpr std::size_t kFrameHeaderStart = 7;

} // namespace

std::optional<JpegFrameSize> ReadJpegFrameSize(const uint8_t *bytes, std::size_t size) {
    if (!bytes || size < 2 || bytes[0] != kMarkerStart || bytes[1] != kStartOfImage) return std::nullopt;
    std::size_t at = 2;
    while (at < size) {
        // Segments follow each other directly; a marker may be padded with any number of FF bytes.
        if (bytes[at] != kMarkerStart) return std::nullopt;
        while (at < size && bytes[at] == kMarkerStart) ++at;
        if (at == size) return std::nullopt;
        const uint8_t code = bytes[at++];
        if (StandsAlone(code)) continue;
        if (code == 0x00 || code == kStartOfImage || code == kEndOfImage || code == kStartOfScan) return std::nullopt;
        // The length counts its own two bytes.
        if (size - at < 2) return std::nullopt;
        const std::size_t length = BigEndian16(bytes + at);
        if (length < 2) return std::nullopt;
        if (IsFrameHeader(code)) {
            if (length < kFrameHeaderStart || size - at < kFrameHeaderStart) return std::nullopt;
            const uint32_t height = BigEndian16(bytes + at + 3);
            const uint32_t width = BigEndian16(bytes + at + 5);
            if (width == 0 || height == 0) return std::nullopt;
            return JpegFrameSize{width, height};
        }
        if (length > size - at) return std::nullopt;
        at += length;
    }
    return std::nullopt;
}
