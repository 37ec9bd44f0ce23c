#include "icon/ModuleIconFormat.h"

#include "icon/IconLayout.h"

#include <cstring>
#include <limits>

namespace moduleicon {
namespace {

constexpr int32_t kMaxInt32 = std::numeric_limits<int32_t>::max();
// Above this no DIB exists; it also keeps planes x bit count far from overflow.
constexpr uint32_t kMaxColorBits = 32;

uint32_t GetBE32(const uint8_t *at) {
    return uint32_t{at[0]} << 24 | uint32_t{at[1]} << 16 | uint32_t{at[2]} << 8 | at[3];
}

int32_t GetLE32Signed(const uint8_t *at) { return static_cast<int32_t>(iconlayout::GetLE32(at)); }

std::optional<ImageParts> LocatePngParts(const uint8_t *bytes, size_t size) {
    if (size < kPngIhdrEnd) return std::nullopt;
    if (GetBE32(bytes + 8) != 13 || std::memcmp(bytes + 12, "IHDR", 4) != 0) return std::nullopt;
    const uint32_t width = GetBE32(bytes + 16), height = GetBE32(bytes + 20);
    // PNG allows 1 to 2^31 - 1 pixels each way.
    if (width < 1 || height < 1 || width > uint32_t{kMaxInt32} || height > uint32_t{kMaxInt32}) return std::nullopt;
    return ImageParts{ImageForm::Png, static_cast<int32_t>(width), static_cast<int32_t>(height), kPngBitCount, 0, 0};
}

std::optional<ImageParts> LocateBitmapParts(const uint8_t *bytes, size_t size) {
    const auto extent = BitmapExtentOf(bytes, size);
    // Offsets are kept in 32 bits, as resource sizes are.
    if (!extent || extent->end > size || extent->end > std::numeric_limits<uint32_t>::max()) return std::nullopt;
    return ImageParts{ImageForm::Bitmap,
                      extent->width,
                      extent->height,
                      extent->colorBits,
                      static_cast<uint32_t>(extent->xorOffset),
                      static_cast<uint32_t>(extent->andOffset)};
}

} // namespace

std::optional<std::vector<uint16_t>> GroupIconIds(const uint8_t *bytes, size_t size) {
    if (!bytes || size < kGroupHeaderBytes) return std::nullopt;
    const size_t count = iconlayout::GetLE16(bytes + kGroupCountOffset);
    // count is at most 65535, so the product cannot overflow.
    if (count * kGroupEntryBytes > size - kGroupHeaderBytes) return std::nullopt;
    std::vector<uint16_t> ids;
    ids.reserve(count);
    for (size_t i = 0; i < count; ++i)
        ids.push_back(iconlayout::GetLE16(bytes + kGroupHeaderBytes + i * kGroupEntryBytes + kGroupEntryIdOffset));
    return ids;
}

std::optional<BitmapExtent> BitmapExtentOf(const uint8_t *bytes, size_t size) {
    if (!bytes || size < kMinInfoHeaderBytes || IsPngImage(bytes, size)) return std::nullopt;
    const uint32_t headerBytes = iconlayout::GetLE32(bytes + kBiSize);
    if (headerBytes < kMinInfoHeaderBytes || headerBytes > size) return std::nullopt;
    const int32_t width = GetLE32Signed(bytes + kBiWidth);
    // biHeight covers the XOR and the AND rows; the picture is half of it, rounded toward zero.
    const int32_t height = GetLE32Signed(bytes + kBiHeight) / 2;
    const uint32_t colorBits = uint32_t{iconlayout::GetLE16(bytes + kBiPlanes)} *
                               iconlayout::GetLE16(bytes + kBiBitCount);
    if (width < 1 || height < 1 || colorBits < 1 || colorBits > kMaxColorBits) return std::nullopt;

    // The engine's colour-table rule, counted in full: a table that does not fit
    // is refused rather than wrapped into a wrong place.
    const uint64_t tableBytes = 4ull * iconlayout::ColorTableEntries(iconlayout::GetLE32(bytes + kBiClrUsed),
                                                                     iconlayout::GetLE16(bytes + kBiBitCount));
    const auto xorStride = DibStride(static_cast<uint64_t>(width), colorBits);
    const auto andStride = DibStride(static_cast<uint64_t>(width), 1);
    if (!xorStride || !andStride) return std::nullopt;
    const uint64_t rows = static_cast<uint64_t>(height);
    const uint64_t xorOffset = uint64_t{headerBytes} + tableBytes;
    const uint64_t andOffset = xorOffset + uint64_t{*xorStride} * rows;
    const uint64_t end = andOffset + uint64_t{*andStride} * rows;
    return BitmapExtent{width, height, static_cast<int32_t>(colorBits), xorOffset, andOffset, end};
}

bool IsPngImage(const uint8_t *bytes, size_t size) {
    return bytes && size >= sizeof kPngSignature && std::memcmp(bytes, kPngSignature, sizeof kPngSignature) == 0;
}

std::optional<ImageParts> LocateImageParts(const uint8_t *bytes, size_t size) {
    if (!bytes) return std::nullopt;
    if (IsPngImage(bytes, size)) return LocatePngParts(bytes, size);
    return LocateBitmapParts(bytes, size);
}

} // namespace moduleicon
