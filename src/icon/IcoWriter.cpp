// The .ico writer of CIconEngine: a directory, one entry per image, then every
// image's bytes as held in memory.
#include "icon/IconEngine.h"

#include "classlib/Handles.h"
#include "icon/IconLayout.h"
#include "icon/ModuleIconFormat.h"
#include "icon/StagedFile.h"

#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

bool WriteAll(HANDLE file, const void *bytes, DWORD count) {
    DWORD written = 0;
    return WriteFile(file, bytes, count, &written, nullptr) && written == count;
}

// A PNG image (taken from a module) has no bitmap header: it is written whole,
// and its entry says 1 plane at its own depth.
bool IsPng(const IconImage &image) { return moduleicon::IsPngImage(image.imageBytes, image.imageSize); }

// The entry of a bitmap image is read from its own header and a patched copy of
// it is written, so the header must be the first bytes of a block at least that long.
bool HoldsImageBytes(const IconImage &image) {
    return image.imageBytes && (IsPng(image) || (image.imageSize >= iconlayout::kInfoHeaderBytes &&
                                                 reinterpret_cast<const BYTE *>(image.header) == image.imageBytes));
}

// The image's header as the file stores it: biSizeImage 0.
BITMAPINFOHEADER WrittenHeader(const IconImage &image) {
    BITMAPINFOHEADER header = *image.header;
    header.biSizeImage = 0;
    return header;
}

// The image's directory entry: its own size, and its header's planes and bit
// count (a PNG's: 1 plane at its depth).
std::array<uint8_t, iconlayout::kIcoEntryBytes> EntryOf(const IconImage &image, uint32_t offset) {
    const bool png = IsPng(image);
    return iconlayout::IcoDirectoryEntry({image.width, image.height, png ? moduleicon::kPngPlanes : image.header->biPlanes,
                                          png ? static_cast<uint16_t>(image.colorBits) : image.header->biBitCount,
                                          image.imageSize, offset});
}

// The sizes and offsets of a set the format can describe, its records all
// holding their bytes; nullopt otherwise.
std::optional<std::vector<uint32_t>> OffsetsOf(std::span<const IconImage> images) {
    if (images.size() > iconlayout::kIcoMaxImages) return std::nullopt;
    std::vector<uint32_t> sizes(images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        // The entry keeps a side in one byte: a larger one would make a wrong file.
        if (!HoldsImageBytes(images[i]) || !iconlayout::IcoHoldsSize(images[i].width, images[i].height))
            return std::nullopt;
        sizes[i] = images[i].imageSize;
    }
    return iconlayout::IcoImageOffsets(sizes.data(), sizes.size());
}

} // namespace

bool CIconEngine::WriteDirectoryHeader(HANDLE file, uint16_t imageCount) {
    const auto header = iconlayout::IcoDirectoryHeader(imageCount);
    return WriteAll(file, &header[0], 2) && WriteAll(file, &header[2], 2) && WriteAll(file, &header[4], 2);
}

bool CIconEngine::SaveIconFile(const wchar_t *path, const IconResource &set) {
    if (set.imageCount != 0 && !set.images) return false;
    return SaveIconFile(path, std::span<const IconImage>(set.images, set.imageCount));
}

bool CIconEngine::SaveIconFile(const wchar_t *path, std::span<const IconImage> images, bool replaceExisting) {
    if (!path || !*path) return false;
    // A set the format cannot describe, or a record without its bytes, is
    // refused before any file is touched.
    const auto offsets = OffsetsOf(images);
    if (!offsets) return false;
    const uint32_t count = static_cast<uint32_t>(images.size());

    // A failed write must not destroy the user's previous file nor leave a half-written one.
    const std::wstring target = FullPathOf(path);
    if (target.empty()) return false;
    StagedFile temp(target);
    if (!temp) return false;

    if (!WriteDirectoryHeader(temp.handle(), static_cast<uint16_t>(count))) return false;
    for (uint32_t i = 0; i < count; ++i) {
        const auto entry = EntryOf(images[i], (*offsets)[i]);
        if (!WriteAll(temp.handle(), entry.data(), static_cast<DWORD>(entry.size()))) return false;
    }
    for (const IconImage &image : images) {
        // A PNG image has no biSizeImage: its bytes go out as they are.
        if (IsPng(image)) {
            if (!WriteAll(temp.handle(), image.imageBytes, image.imageSize)) return false;
            continue;
        }
        const BITMAPINFOHEADER header = WrittenHeader(image);
        if (!WriteAll(temp.handle(), &header, iconlayout::kInfoHeaderBytes) ||
            !WriteAll(temp.handle(), image.imageBytes + iconlayout::kInfoHeaderBytes,
                      image.imageSize - iconlayout::kInfoHeaderBytes))
            return false;
    }
    return temp.Commit(replaceExisting);
}

std::optional<std::vector<uint8_t>> CIconEngine::IconFileBytes(std::span<const IconImage> images) {
    const auto offsets = OffsetsOf(images);
    if (!offsets) return std::nullopt;
    uint64_t total = iconlayout::kIcoHeaderBytes + uint64_t{iconlayout::kIcoEntryBytes} * images.size();
    for (const IconImage &image : images) total += image.imageSize;
    if (total > SIZE_MAX) return std::nullopt;
    std::vector<uint8_t> file;
    file.reserve(static_cast<size_t>(total));
    const auto header = iconlayout::IcoDirectoryHeader(static_cast<uint16_t>(images.size()));
    file.insert(file.end(), header.begin(), header.end());
    for (size_t i = 0; i < images.size(); ++i) {
        const auto entry = EntryOf(images[i], (*offsets)[i]);
        file.insert(file.end(), entry.begin(), entry.end());
    }
    for (const IconImage &image : images) {
        const size_t at = file.size();
        file.insert(file.end(), image.imageBytes, image.imageBytes + image.imageSize);
        if (!IsPng(image)) {
            const BITMAPINFOHEADER written = WrittenHeader(image);
            std::memcpy(file.data() + at, &written, iconlayout::kInfoHeaderBytes);
        }
    }
    return file;
}
