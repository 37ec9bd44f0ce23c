// The picture size a JPEG file declares in its frame header, read from the
// file's first bytes without decoding anything. A pure function over explicit
// sizes: no handles, no allocation, no platform calls.
#pragma once

#include "picture/PictureHeader.h"

#include <cstddef>
#include <cstdint>
#include <optional>

using JpegFrameSize = PictureSize;

// The width and height of the first frame header (SOF0 to SOF15, which leaves
// out DHT, JPG and DAC) in bytes[0, size). Nothing when the bytes are not a
// JPEG, end before the frame header, hold a malformed segment, reach the scan
// first, or leave the height to a later DNL segment.
std::optional<JpegFrameSize> ReadJpegFrameSize(const uint8_t *bytes, std::size_t size);
