#include "icon/IconFromImage.h"

#include "icon/ModuleIconFormat.h"

namespace {
constexpr DWORD kIconFormatVersion = 0x00030000;
constexpr int kPngPreviewSide = 32;
} // namespace

gm::Icon IconFromImage(const IconImage &image) {
    if (!image.imageBytes) return gm::Icon();
    auto *bytes = const_cast<PBYTE>(image.imageBytes);
    // A PNG image has no bitmap header to read the size from.
    if (moduleicon::IsPngImage(image.imageBytes, image.imageSize))
        return gm::Icon(CreateIconFromResourceEx(bytes, image.imageSize, TRUE, kIconFormatVersion, kPngPreviewSide,
                                                 kPngPreviewSide, LR_DEFAULTCOLOR));
    if (!image.header) return gm::Icon();
    gm::Icon icon(CreateIconFromResourceEx(bytes, image.imageSize, TRUE, kIconFormatVersion, image.header->biWidth,
                                           image.header->biHeight / 2, LR_DEFAULTCOLOR));
    if (!icon && image.header->biBitCount != 16)
        icon.reset(CreateIconFromResource(bytes, image.imageSize, TRUE, kIconFormatVersion));
    return icon;
}

std::vector<BYTE> GroupDirectoryOf(const IconImage *images, size_t count) {
    std::vector<BYTE> dir(6 + 14 * count, 0);
    auto put16 = [&](size_t at, uint32_t v) {
        dir[at] = static_cast<BYTE>(v);
        dir[at + 1] = static_cast<BYTE>(v >> 8);
    };
    put16(2, 1); // icons, not cursors
    put16(4, static_cast<uint32_t>(count));
    for (size_t i = 0; i < count; ++i) {
        const IconImage &image = images[i];
        const size_t at = 6 + 14 * i;
        // A side of 256 or more is stored as 0.
        dir[at] = static_cast<BYTE>(image.width >= 256 ? 0 : image.width);
        dir[at + 1] = static_cast<BYTE>(image.height >= 256 ? 0 : image.height);
        dir[at + 2] = static_cast<BYTE>(image.colorBits > 0 && image.colorBits < 8 ? 1u << image.colorBits : 0);
        put16(at + 4, 1);
        put16(at + 6, static_cast<uint32_t>(image.colorBits));
        const uint32_t size = image.imageSize;
        put16(at + 8, size & 0xFFFF);
        put16(at + 10, size >> 16);
        put16(at + 12, static_cast<uint32_t>(i + 1));
    }
    return dir;
}

gm::Icon IconPickedForSlot(const IconImage *images, size_t count, int side) {
    if (!images || count == 0 || count > 0xFFFF) return gm::Icon();
    std::vector<BYTE> dir = GroupDirectoryOf(images, count);
    const int id = LookupIconIdFromDirectoryEx(dir.data(), TRUE, side, side, LR_DEFAULTCOLOR);
    if (id < 1 || static_cast<size_t>(id) > count) return gm::Icon();
    const IconImage &picked = images[id - 1];
    if (!picked.imageBytes) return gm::Icon();
    return gm::Icon(CreateIconFromResourceEx(const_cast<PBYTE>(picked.imageBytes), picked.imageSize, TRUE,
                                             kIconFormatVersion, side, side, LR_DEFAULTCOLOR));
}
