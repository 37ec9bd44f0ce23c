#include "icon/IcoFileImages.h"

#include "icon/IconLayout.h"

#include <algorithm>
#include <cstring>

namespace icofile {
namespace {

uint32_t GetBE32(const uint8_t *at) {
    return uint32_t{at[0]} << 24 | uint32_t{at[1]} << 16 | uint32_t{at[2]} << 8 | at[3];
}

DirectoryEntry EntryAt(const uint8_t *at) {
    DirectoryEntry e;
    e.width = at[0];
    e.height = at[1];
    e.colorCount = at[2];
    e.reserved = at[3];
    e.planes = iconlayout::GetLE16(at + 4);
    e.bitCount = iconlayout::GetLE16(at + 6);
    e.bytesInResource = iconlayout::GetLE32(at + 8);
    e.imageOffset = iconlayout::GetLE32(at + 12);
    return e;
}

ImageState StateOf(const uint8_t *image, size_t size, std::optional<moduleicon::ImageParts> &parts) {
    parts = moduleicon::LocateImageParts(image, size);
    if (parts) return ImageState::Readable;
    // A bitmap whose colour rows are all there but whose mask is not: writers
    // that leave the mask out make exactly this.
    const auto extent = moduleicon::BitmapExtentOf(image, size);
    if (extent && extent->andOffset <= size && extent->end > size) return ImageState::NoAndMask;
    return ImageState::Unreadable;
}

} // namespace

bool IsIcoFile(const uint8_t *bytes, size_t size) {
    return bytes && size >= kDirectoryBytes && iconlayout::GetLE16(bytes) == 0 && iconlayout::GetLE16(bytes + 2) == 1 &&
           iconlayout::GetLE16(bytes + 4) > 0;
}

std::optional<IcoContents> ReadIcoContents(const uint8_t *bytes, size_t size) {
    if (!IsIcoFile(bytes, size)) return std::nullopt;
    IcoContents contents;
    contents.declaredCount = iconlayout::GetLE16(bytes + 4);
    // Only the entries the file holds: a count of 65535 in a short file must not reserve them all.
    const size_t held = std::min<size_t>(contents.declaredCount, (size - kDirectoryBytes) / kEntryBytes);
    contents.images.reserve(held);
    for (size_t i = 0; i < held; ++i) {
        FileImage image;
        image.index = i;
        image.entry = EntryAt(bytes + kDirectoryBytes + i * kEntryBytes);
        const uint32_t offset = image.entry.imageOffset, length = image.entry.bytesInResource;
        if (offset > size || length > size - offset) {
            image.state = ImageState::PastEnd;
        } else {
            image.offset = offset;
            image.size = length;
            image.state = StateOf(bytes + offset, length, image.parts);
        }
        contents.images.push_back(image);
    }
    return contents;
}

bool HasReadableImage(const IcoContents &contents) {
    return std::any_of(contents.images.begin(), contents.images.end(),
                       [](const FileImage &image) { return image.state == ImageState::Readable; });
}

int32_t PngBitsPerPixel(const uint8_t *bytes, size_t size) {
    if (!moduleicon::IsPngImage(bytes, size) || size < moduleicon::kPngIhdrEnd) return 0;
    const uint8_t depth = bytes[24], colorType = bytes[25];
    // Channels per colour type, and the depths each allows.
    switch (colorType) {
    case 0: return (depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16) ? depth : 0; // grey
    case 3: return (depth == 1 || depth == 2 || depth == 4 || depth == 8) ? depth : 0;                // palette
    case 2: return (depth == 8 || depth == 16) ? 3 * depth : 0;                                      // RGB
    case 4: return (depth == 8 || depth == 16) ? 2 * depth : 0;                                      // grey, alpha
    case 6: return (depth == 8 || depth == 16) ? 4 * depth : 0;                                      // RGBA
    default: return 0;
    }
}

std::optional<uint64_t> PngEnd(const uint8_t *bytes, size_t size) {
    if (!moduleicon::IsPngImage(bytes, size)) return std::nullopt;
    // Each chunk: length (4, big-endian), type (4), data, CRC (4).
    uint64_t at = sizeof moduleicon::kPngSignature;
    while (at + 12 <= size) {
        const uint64_t next = at + 12 + uint64_t{GetBE32(bytes + at)};
        if (next > size) return std::nullopt;
        if (std::memcmp(bytes + at + 4, "IEND", 4) == 0) return next;
        at = next;
    }
    return std::nullopt;
}

} // namespace icofile

#ifdef _WIN32
#include "icon/IcoPicture.h"
#include "icon/IconEngine.h"

std::optional<IcoFileImageSet> ReadIcoFileImages(const wchar_t *path) {
    const auto file = ReadIcoFileBytes(path);
    if (!file) return std::nullopt;
    const auto contents = icofile::ReadIcoContents(file->data(), file->size());
    if (!contents || !icofile::HasReadableImage(*contents)) return std::nullopt;
    IcoFileImageSet set;
    for (const icofile::FileImage &image : contents->images) {
        IconImage record;
        // An image larger than an icon's directory can name could not be written back.
        if (image.state != icofile::ImageState::Readable ||
            !iconlayout::IcoHoldsSize(image.parts->width, image.parts->height) || !record.AllocateBytes(image.size)) {
            set.skipped.push_back(image.index);
            continue;
        }
        std::memcpy(record.imageBytes, file->data() + image.offset, image.size);
        CIconEngine().LocateImageParts(&record);
        set.images.push_back(std::move(record));
        set.places.push_back(image.index);
    }
    // Entries the directory declares but the file does not hold are skipped as well.
    for (size_t place = contents->images.size(); place < contents->declaredCount; ++place) set.skipped.push_back(place);
    return set;
}
#endif
