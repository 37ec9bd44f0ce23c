#include "icon/IconImage.h"

#include <new>
#include <utility>

IconImage::~IconImage() { ReleaseBytes(); }

IconImage::IconImage(IconImage &&other) noexcept
    : width(other.width), height(other.height), colorBits(other.colorBits),
      imageBytes(std::exchange(other.imageBytes, nullptr)), imageSize(std::exchange(other.imageSize, 0u)),
      header(std::exchange(other.header, nullptr)), xorBits(std::exchange(other.xorBits, nullptr)),
      andBits(std::exchange(other.andBits, nullptr)) {}

IconImage &IconImage::operator=(IconImage &&other) noexcept {
    if (this != &other) {
        ReleaseBytes();
        width = other.width;
        height = other.height;
        colorBits = other.colorBits;
        imageBytes = std::exchange(other.imageBytes, nullptr);
        imageSize = std::exchange(other.imageSize, 0u);
        header = std::exchange(other.header, nullptr);
        xorBits = std::exchange(other.xorBits, nullptr);
        andBits = std::exchange(other.andBits, nullptr);
    }
    return *this;
}

bool IconImage::AllocateBytes(uint32_t size) {
    ReleaseBytes();
    // Sizes come from users and module headers: running out of memory is an
    // answer, not an exception.
    imageBytes = new (std::nothrow) BYTE[size]();
    if (!imageBytes) return false;
    imageSize = size;
    return true;
}

void IconImage::ReleaseBytes() {
    delete[] imageBytes;
    imageBytes = nullptr;
    imageSize = 0;
    header = nullptr;
    xorBits = nullptr;
    andBits = nullptr;
}
