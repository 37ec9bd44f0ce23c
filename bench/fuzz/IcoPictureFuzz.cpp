// libFuzzer target for an icon file opened as a picture: every input is read as
// an icon file, and the image chosen is turned into pixels. The chosen span and
// every pixel are touched, so AddressSanitizer sees any read outside the input.
#include "icon/IcoPicture.h"

#include <cstdlib>
#include <vector>

namespace {

volatile uint8_t g_sink;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // A copy of exactly size bytes, so that a read past the end is a heap overflow.
    std::vector<uint8_t> bytes(data, data + size);
    const uint8_t *p = bytes.empty() ? nullptr : bytes.data();
    const auto span = icopicture::LargestImage(p, size);
    if (!span) return 0;
    if (uint64_t{span->offset} + span->size > size) std::abort();
    if (span->size) g_sink = p[span->offset + span->size - 1];
    if (const auto picture = icopicture::BitmapImageToBgra(p + span->offset, span->size)) {
        if (picture->pixels.size() != size_t(picture->width) * size_t(picture->height) * 4) std::abort();
        for (uint8_t v : picture->pixels) g_sink = v;
    }
    return 0;
}
