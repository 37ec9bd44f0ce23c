#include "icon/IcoPicture.h"

#include "icon/IconLayout.h"
#include "icon/ModuleIconFormat.h"
#include "picture/PixelRows.h"

#include <cstring>

namespace icopicture {
namespace {

// The colour of one pixel of an XOR row at a depth, through the colour table when it has one.
void PixelAt(const uint8_t *row, int32_t x, int32_t bits, const uint8_t *table, uint32_t tableEntries, uint8_t *bgra) {
    uint32_t index = 0;
    switch (bits) {
    case 1: index = (row[x / 8] >> (7 - x % 8)) & 1u; break;
    case 2: index = (row[x / 4] >> (6 - 2 * (x % 4))) & 3u; break;
    case 4: index = (row[x / 2] >> (x % 2 ? 0 : 4)) & 15u; break;
    case 8: index = row[x]; break;
    case 16: {
        // 5-5-5, each part widened to 8 bits.
        const uint32_t v = iconlayout::GetLE16(row + 2 * x);
        const auto widen = [](uint32_t five) { return static_cast<uint8_t>(five << 3 | five >> 2); };
        bgra[0] = widen(v & 31u);
        bgra[1] = widen(v >> 5 & 31u);
        bgra[2] = widen(v >> 10 & 31u);
        bgra[3] = 0;
        return;
    }
    case 24:
        std::memcpy(bgra, row + 3 * x, 3);
        bgra[3] = 0;
        return;
    case 32: std::memcpy(bgra, row + 4 * x, 4); return;
    default: std::memset(bgra, 0, 4); return;
    }
    if (index < tableEntries) {
        std::memcpy(bgra, table + 4 * index, 3);
    } else {
        std::memset(bgra, 0, 3);
    }
    bgra[3] = 0;
}

} // namespace

std::optional<ImageSpan> LargestImage(const uint8_t *bytes, size_t size) {
    const auto contents = icofile::ReadIcoContents(bytes, size);
    if (!contents) return std::nullopt;
    std::optional<ImageSpan> best;
    uint64_t bestArea = 0;
    int32_t bestBits = 0;
    for (const icofile::FileImage &image : contents->images) {
        if (image.state != icofile::ImageState::Readable) continue;
        const uint64_t area = uint64_t(image.parts->width) * uint64_t(image.parts->height);
        if (!best || area > bestArea || (area == bestArea && image.parts->colorBits > bestBits)) {
            best = ImageSpan{image.offset, image.size};
            bestArea = area;
            bestBits = image.parts->colorBits;
        }
    }
    return best;
}

std::optional<BgraPicture> BitmapImageToBgra(const uint8_t *bytes, size_t size) {
    const auto parts = moduleicon::LocateImageParts(bytes, size);
    if (!parts || parts->form != moduleicon::ImageForm::Bitmap) return std::nullopt;
    const int32_t bits = parts->colorBits;
    const uint32_t headerBytes = iconlayout::GetLE32(bytes + moduleicon::kBiSize);
    const uint32_t tableEntries = (parts->xorOffset - headerBytes) / 4;
    const auto xorStride = DibStride(static_cast<uint64_t>(parts->width), static_cast<uint64_t>(bits));
    const auto andStride = DibStride(static_cast<uint64_t>(parts->width), 1);
    if (!xorStride || !andStride) return std::nullopt;

    BgraPicture picture;
    picture.width = parts->width;
    picture.height = parts->height;
    const size_t rowBytes = size_t(parts->width) * 4;
    picture.pixels.resize(rowBytes * size_t(parts->height));
    bool anyAlpha = false;
    for (int32_t y = 0; y < parts->height; ++y) {
        // Rows are stored bottom-up.
        const size_t stored = size_t(parts->height - 1 - y);
        const uint8_t *xorRow = bytes + parts->xorOffset + stored * *xorStride;
        uint8_t *out = picture.pixels.data() + size_t(y) * rowBytes;
        for (int32_t x = 0; x < parts->width; ++x) {
            PixelAt(xorRow, x, bits, bytes + headerBytes, tableEntries, out + 4 * size_t(x));
            anyAlpha = anyAlpha || out[4 * size_t(x) + 3] != 0;
        }
    }
    if (bits == 32 && anyAlpha) return picture;
    for (int32_t y = 0; y < parts->height; ++y) {
        const size_t stored = size_t(parts->height - 1 - y);
        const uint8_t *andRow = bytes + parts->andOffset + stored * *andStride;
        uint8_t *out = picture.pixels.data() + size_t(y) * rowBytes;
        for (int32_t x = 0; x < parts->width; ++x) {
            const bool masked = (andRow[x / 8] >> (7 - x % 8)) & 1u;
            out[4 * size_t(x) + 3] = masked ? 0 : 255;
        }
    }
    return picture;
}

} // namespace icopicture

#ifdef _WIN32
#include "classlib/Handles.h"

#include <string>

std::optional<std::vector<uint8_t>> ReadIcoFileBytes(const wchar_t *path) {
    const gm::File file = gm::OpenForReading(path);
    if (!file) return std::nullopt;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart < 0 || uint64_t(size.QuadPart) > kMaxPicturePixels * 4)
        return std::nullopt;
    std::vector<uint8_t> bytes(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    if (!bytes.empty() &&
        (!ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) || read != bytes.size()))
        return std::nullopt;
    return bytes;
}

bool IsIcoFileAt(const wchar_t *path) {
    const gm::File file = gm::OpenForReading(path);
    uint8_t head[6] = {};
    DWORD read = 0;
    return file && ReadFile(file.get(), head, sizeof head, &read, nullptr) && icopicture::IsIcoFile(head, read);
}

HRESULT LoadIcoPicture(const wchar_t *path, CImage &picture, PictureSize *size) {
    picture.Destroy();
    const auto file = ReadIcoFileBytes(path);
    if (!file) return E_FAIL;
    const auto span = icopicture::LargestImage(file->data(), file->size());
    if (!span) return E_FAIL;
    const uint8_t *image = file->data() + span->offset;
    if (moduleicon::IsPngImage(image, span->size)) return picture.LoadFromMemory(image, span->size, size);

    const auto bgra = icopicture::BitmapImageToBgra(image, span->size);
    if (!bgra) return E_FAIL;
    return picture.AttachBgra(bgra->pixels.data(), bgra->width, bgra->height) ? S_OK : E_OUTOFMEMORY;
}
#endif
