// libFuzzer target for the module icon reader: every input is read both as a
// group resource and as an image resource, as a module could hand them over.
// Each part the reader locates is touched to its last byte, so AddressSanitizer
// sees any part that lies outside the input.
#include "icon/IconLayout.h"
#include "icon/ModuleIconFormat.h"

#include <cstdlib>
#include <vector>

namespace {

volatile uint8_t g_sink;

void Touch(const uint8_t *bytes, size_t from, uint64_t count) {
    if (count == 0) return;
    g_sink = bytes[from];
    g_sink = bytes[from + count - 1];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // A copy of exactly size bytes, so that a read past the end is a heap overflow.
    std::vector<uint8_t> bytes(data, data + size);
    const uint8_t *p = bytes.empty() ? nullptr : bytes.data();

    if (const auto ids = moduleicon::GroupIconIds(p, size)) {
        const uint64_t end = moduleicon::kGroupHeaderBytes + moduleicon::kGroupEntryBytes * ids->size();
        if (end > size) std::abort();
        Touch(p, 0, end);
    }

    if (const auto parts = moduleicon::LocateImageParts(p, size)) {
        if (parts->width < 1 || parts->height < 1 || parts->colorBits < 1) std::abort();
        if (parts->form == moduleicon::ImageForm::Bitmap) {
            const auto xorStride = DibStride(uint64_t(parts->width), uint64_t(parts->colorBits));
            const auto andStride = DibStride(uint64_t(parts->width), 1);
            if (!xorStride || !andStride) std::abort();
            const uint64_t xorBytes = uint64_t{*xorStride} * uint64_t(parts->height);
            const uint64_t andBytes = uint64_t{*andStride} * uint64_t(parts->height);
            if (parts->xorOffset < moduleicon::kMinInfoHeaderBytes || parts->andOffset != parts->xorOffset + xorBytes ||
                parts->andOffset + andBytes > size)
                std::abort();
            Touch(p, 0, parts->xorOffset);
            Touch(p, parts->xorOffset, xorBytes);
            Touch(p, parts->andOffset, andBytes);
        } else {
            if (!moduleicon::IsPngImage(p, size) || size < moduleicon::kPngIhdrEnd) std::abort();
            Touch(p, 0, moduleicon::kPngIhdrEnd);
        }
    }
    return 0;
}
