// libFuzzer target for reading an icon file image by image and checking it:
// every input is read as an icon file, each image's state and parts touched,
// and the whole check run, so AddressSanitizer sees any read outside the input.
#include "icon/IcoCheck.h"
#include "icon/IcoFileImages.h"

#include <cstdlib>
#include <vector>

namespace {

volatile uint8_t g_sink;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // A copy of exactly size bytes, so that a read past the end is a heap overflow.
    std::vector<uint8_t> bytes(data, data + size);
    const uint8_t *p = bytes.empty() ? nullptr : bytes.data();
    const auto contents = icofile::ReadIcoContents(p, size);
    if (contents) {
        for (const icofile::FileImage &image : contents->images) {
            if (image.state == icofile::ImageState::PastEnd) continue;
            if (uint64_t{image.offset} + image.size > size) std::abort();
            if (image.size) g_sink = p[image.offset + image.size - 1];
            if (image.state == icofile::ImageState::Readable && !image.parts) std::abort();
        }
    }
    const auto report = icocheck::CheckIcoFile(p, size);
    if (report && (!contents || !icofile::HasReadableImage(*contents))) std::abort();
    if (report)
        for (const std::string &line : report->lines) g_sink = static_cast<uint8_t>(line.size());
    return 0;
}
