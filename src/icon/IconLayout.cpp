#include "icon/IconLayout.h"

#include <algorithm>
#include <limits>

namespace iconlayout {
namespace {
constexpr uint64_t kMax32 = std::numeric_limits<uint32_t>::max();
// GDI sizes DIB sections with signed 32-bit arithmetic.
constexpr uint64_t kMaxSectionBytes = std::numeric_limits<int32_t>::max();
} // namespace

bool IsIconBitCount(int32_t bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

uint32_t ColorTableEntries(uint32_t clrUsed, uint32_t bitCount) {
    if (clrUsed != 0) return clrUsed;
    switch (bitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

uint16_t ColorTableBytes(uint32_t clrUsed, uint32_t bitCount) {
    return static_cast<uint16_t>(4u * ColorTableEntries(clrUsed, bitCount));
}

int32_t ScreenReadDepth(int32_t planesTimesBits) {
    if (planesTimesBits <= 1) return 1;
    if (planesTimesBits <= 4) return 4;
    if (planesTimesBits <= 8) return 8;
    if (planesTimesBits <= 24) return 24;
    return 32;
}

std::optional<DibLayout> PackedDibLayout(int64_t width, int64_t height, uint32_t bitsPerPixel) {
    if (width < 1 || height < 1 || width > std::numeric_limits<int32_t>::max() ||
        height > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    const auto stride = ::DibStride(static_cast<uint64_t>(width), bitsPerPixel);
    if (!stride) return std::nullopt;
    const uint64_t pixelBytes = uint64_t{*stride} * static_cast<uint64_t>(height);
    if (pixelBytes > kMaxSectionBytes) return std::nullopt;
    const uint32_t entries = bitsPerPixel <= 8 ? (1u << bitsPerPixel) : 0;
    const uint64_t pixelOffset = kInfoHeaderBytes + 4ull * entries;
    const uint64_t total = pixelOffset + pixelBytes;
    if (total > kMax32) return std::nullopt;
    return DibLayout{entries, *stride, static_cast<uint32_t>(pixelOffset), static_cast<uint32_t>(pixelBytes),
                     static_cast<uint32_t>(total)};
}

std::optional<IconImageLayout> IconImageLayoutFor(int64_t width, int64_t height, int32_t colorBits) {
    if (width < 1 || height < 1 || !IsIconBitCount(colorBits)) return std::nullopt;
    // biHeight holds twice the height.
    if (height > std::numeric_limits<int32_t>::max() / 2 || width > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    const auto xorStride = ::DibStride(static_cast<uint64_t>(width), static_cast<uint64_t>(colorBits));
    const auto andStride = ::DibStride(static_cast<uint64_t>(width), 1);
    if (!xorStride || !andStride) return std::nullopt;
    const uint64_t h = static_cast<uint64_t>(height);
    const uint64_t xorBytes = uint64_t{*xorStride} * h;
    const uint64_t andBytes = uint64_t{*andStride} * h;
    if (xorBytes > kMaxSectionBytes) return std::nullopt;
    const uint32_t entries = ColorTableEntries(0, static_cast<uint32_t>(colorBits));
    const uint32_t tableBytes = 4 * entries;
    const uint64_t xorOffset = kInfoHeaderBytes + tableBytes;
    const uint64_t andOffset = xorOffset + xorBytes;
    const uint64_t imageSize = andOffset + andBytes;
    if (imageSize > kMax32) return std::nullopt;
    return IconImageLayout{entries,
                           tableBytes,
                           *xorStride,
                           *andStride,
                           static_cast<uint32_t>(xorOffset),
                           static_cast<uint32_t>(andOffset),
                           static_cast<uint32_t>(imageSize)};
}

void PutLE16(uint8_t *at, uint16_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

void PutLE32(uint8_t *at, uint32_t value) {
    PutLE16(at, static_cast<uint16_t>(value));
    PutLE16(at + 2, static_cast<uint16_t>(value >> 16));
}

uint16_t GetLE16(const uint8_t *at) { return static_cast<uint16_t>(at[0] | (at[1] << 8)); }

uint32_t GetLE32(const uint8_t *at) { return GetLE16(at) | (uint32_t{GetLE16(at + 2)} << 16); }

std::array<uint8_t, kIcoHeaderBytes> IcoDirectoryHeader(uint16_t count) {
    std::array<uint8_t, kIcoHeaderBytes> out{};
    PutLE16(&out[0], 0);
    PutLE16(&out[2], 1);
    PutLE16(&out[4], count);
    return out;
}

bool IcoHoldsSize(int64_t width, int64_t height) {
    return width >= 1 && height >= 1 && width <= kIcoMaxSide && height <= kIcoMaxSide;
}

uint8_t IcoColorCount(uint32_t planes, uint32_t bitCount) {
    const uint64_t n = uint64_t{planes} * bitCount;
    return n < 8 ? static_cast<uint8_t>(1u << n) : 0;
}

std::array<uint8_t, kIcoEntryBytes> IcoDirectoryEntry(const IcoEntryFields &fields) {
    std::array<uint8_t, kIcoEntryBytes> out{};
    out[0] = static_cast<uint8_t>(fields.width);
    out[1] = static_cast<uint8_t>(fields.height);
    out[2] = IcoColorCount(fields.planes, fields.bitCount);
    out[3] = 0;
    PutLE16(&out[4], fields.planes);
    PutLE16(&out[6], fields.bitCount);
    PutLE32(&out[8], fields.bytesInResource);
    PutLE32(&out[12], fields.imageOffset);
    return out;
}

std::optional<std::vector<uint8_t>> GroupDirectory(const GroupEntryFields *entries, size_t count) {
    if (!entries || count == 0 || count > kIcoMaxImages) return std::nullopt;
    std::vector<uint8_t> dir(kIcoHeaderBytes + size_t{kGroupEntryBytes} * count);
    const auto header = IcoDirectoryHeader(static_cast<uint16_t>(count));
    std::copy(header.begin(), header.end(), dir.begin());
    const auto side = [](int32_t v) { return v >= 256 ? 0 : v; };
    for (size_t i = 0; i < count; ++i) {
        const GroupEntryFields &e = entries[i];
        const auto entry = IcoDirectoryEntry(
            {side(e.width), side(e.height), 1, static_cast<uint16_t>(e.colorBits), e.bytesInResource, 0});
        uint8_t *at = &dir[kIcoHeaderBytes + kGroupEntryBytes * i];
        std::copy(entry.begin(), entry.begin() + 12, at);
        PutLE16(at + 12, static_cast<uint16_t>(i + 1));
    }
    return dir;
}

std::optional<std::vector<uint32_t>> IcoImageOffsets(const uint32_t *imageSizes, size_t count) {
    if (count > kIcoMaxImages) return std::nullopt;
    std::vector<uint32_t> offsets;
    offsets.reserve(count);
    uint64_t offset = kIcoHeaderBytes + uint64_t{kIcoEntryBytes} * count;
    for (size_t i = 0; i < count; ++i) {
        if (offset > kMax32) return std::nullopt;
        offsets.push_back(static_cast<uint32_t>(offset));
        offset += imageSizes[i];
    }
    return offsets;
}

} // namespace iconlayout
