// libFuzzer target for the JPEG frame header reader, which reads the first
// bytes of any file opened as a picture before the codec decodes it. Besides
// the sanitizers' checks, every size it reports is checked independently: the
// bytes start with SOI and hold, at some offset, a frame header marker whose
// height and width are the ones reported.
#include "picture/JpegHeader.h"

#include <cstdlib>
#include <vector>

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

bool FrameHeaderAt(const std::vector<uint8_t> &b, size_t at, const JpegFrameSize &size) {
    if (at + 9 > b.size() || b[at] != 0xFF) return false;
    const uint8_t code = b[at + 1];
    if (code < 0xC0 || code > 0xCF || code == 0xC4 || code == 0xC8 || code == 0xCC) return false;
    return (uint32_t{b[at + 5]} << 8 | b[at + 6]) == size.height &&
           (uint32_t{b[at + 7]} << 8 | b[at + 8]) == size.width;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // A copy of exactly size bytes, so that a read past the end is a heap overflow.
    std::vector<uint8_t> bytes(data, data + size);
    const auto found = ReadJpegFrameSize(bytes.empty() ? nullptr : bytes.data(), bytes.size());
    if (!found) return 0;
    Require(found->width > 0 && found->height > 0 && found->width <= 0xFFFF && found->height <= 0xFFFF);
    Require(bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8);
    bool seen = false;
    for (size_t at = 2; at < bytes.size() && !seen; ++at) seen = FrameHeaderAt(bytes, at, *found);
    Require(seen);
    return 0;
}
