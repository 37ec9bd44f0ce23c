#include "icon/IconPng.h"

#include "icon/IconLayout.h"
#include "picture/WicPng.h"

#include <cstring>
#include <new>
#include <vector>

bool StoreAsPng(IconImage &image) {
    if (image.colorBits != 32 || !image.header || !image.xorBits || image.header->biBitCount != 32) return false;
    const auto layout = iconlayout::IconImageLayoutFor(image.width, image.height, image.colorBits);
    if (!layout) return false;
    std::vector<uint8_t> png;
    try {
        // The XOR rows are stored bottom row first; PNG wants the top row first.
        const size_t stride = layout->xorStride;
        std::vector<uint8_t> topDown(stride * static_cast<size_t>(image.height));
        for (int32_t y = 0; y < image.height; ++y)
            std::memcpy(topDown.data() + stride * static_cast<size_t>(y),
                        image.xorBits + stride * static_cast<size_t>(image.height - 1 - y), stride);
        png = EncodePngWithWic(topDown.data(), static_cast<uint32_t>(image.width), static_cast<uint32_t>(image.height),
                               layout->xorStride);
    } catch (const std::bad_alloc &) {
        return false;
    }
    if (png.empty()) return false;

    IconImage stored(image.width, image.height, image.colorBits);
    if (!stored.AllocateBytes(static_cast<uint32_t>(png.size()))) return false;
    std::memcpy(stored.imageBytes, png.data(), png.size());
    image = std::move(stored);
    return true;
}
