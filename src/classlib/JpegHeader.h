// The picture size a JPEG file declares in its frame header, read from the
// file's first bytes without decoding anything. A pure function over explicit
// sizes: no handles, no allocation, no platform calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

struct JpegFrameSize {
    uint32_t width;
    uint32_t height;
};

// The width and height of the first frame header (SOF0 to SOF15, which leaves
// out DHT, JPG and DAC) in bytes[0, size). Nothing when the bytes are not a
// JPEG, end before the frame header, hold a malformed segment, reach the scan
// first, or leave the height to a later DNL segment.
std::optional<JpegFrameSize> ReadJpegFrameSize(const uint8_t *bytes, std::size_t size);
