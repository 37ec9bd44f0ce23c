#include "icon/IconPng.h"

#include "icon/IcoPicture.h"
#include "icon/ModuleIconFormat.h"
#include "picture/WicPng.h"

#include <cstring>
#include <new>

std::vector<uint8_t> PngBytesOf(const IconImage &image) {
    if (!image.imageBytes) return {};
    try {
        if (moduleicon::IsPngImage(image.imageBytes, image.imageSize))
            return {image.imageBytes, image.imageBytes + image.imageSize};
        const auto pixels = icopicture::BitmapImageToBgra(image.imageBytes, image.imageSize);
        if (!pixels) return {};
        return EncodePngWithWic(pixels->pixels.data(), static_cast<uint32_t>(pixels->width),
                                static_cast<uint32_t>(pixels->height), static_cast<uint32_t>(pixels->width) * 4);
    } catch (const std::bad_alloc &) {
        return {};
    }
}

bool StoreAsPng(IconImage &image) {
    if (image.colorBits != 32 || !image.header || !image.xorBits || image.header->biBitCount != 32) return false;
    const std::vector<uint8_t> png = PngBytesOf(image);
    if (png.empty()) return false;
    IconImage stored(image.width, image.height, image.colorBits);
    if (!stored.AllocateBytes(static_cast<uint32_t>(png.size()))) return false;
    std::memcpy(stored.imageBytes, png.data(), png.size());
    image = std::move(stored);
    return true;
}
