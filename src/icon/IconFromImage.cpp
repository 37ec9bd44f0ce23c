#include "icon/IconFromImage.h"

#include "icon/IconLayout.h"
#include "icon/ModuleIconFormat.h"

namespace {
constexpr DWORD kIconFormatVersion = 0x00030000;
constexpr int kPngPreviewSide = 32;
} // namespace

gm::Icon IconFromImage(const IconImage &image) {
    if (!image.imageBytes) return gm::Icon();
    BYTE *bytes = image.imageBytes;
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

gm::Icon IconPickedForSlot(const IconImage *images, size_t count, int side) {
    if (!images) return gm::Icon();
    std::vector<iconlayout::GroupEntryFields> entries;
    for (size_t i = 0; i < count; ++i)
        entries.push_back({images[i].width, images[i].height, images[i].colorBits, images[i].imageSize});
    std::optional<std::vector<uint8_t>> dir = iconlayout::GroupDirectory(entries.data(), count);
    if (!dir) return gm::Icon();
    const int id = LookupIconIdFromDirectoryEx(dir->data(), TRUE, side, side, LR_DEFAULTCOLOR);
    if (id < 1 || static_cast<size_t>(id) > count) return gm::Icon();
    const IconImage &picked = images[id - 1];
    if (!picked.imageBytes) return gm::Icon();
    return gm::Icon(CreateIconFromResourceEx(picked.imageBytes, picked.imageSize, TRUE, kIconFormatVersion, side, side,
                                             LR_DEFAULTCOLOR));
}
