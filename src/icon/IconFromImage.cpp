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
