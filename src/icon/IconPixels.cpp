#include "icon/IconPixels.h"

#include <array>

namespace iconpixels {
namespace {

uint32_t Pack(uint8_t red, uint8_t green, uint8_t blue) {
    return (uint32_t{red} << 16) | (uint32_t{green} << 8) | blue;
}

uint32_t ColorRef(uint8_t red, uint8_t green, uint8_t blue) {
    return uint32_t{red} | (uint32_t{green} << 8) | (uint32_t{blue} << 16);
}

uint8_t *TargetRow(const TargetPixels &target, uint32_t yFromTop) {
    return target.rows + static_cast<size_t>(target.height - 1 - yFromTop) * target.stride;
}

// Nearest-entry lookups remembered by colour: pictures repeat colours, and a
// search of a 256-entry table for every pixel of a large image adds up.
class NearestCache {
public:
    NearestCache(const Quad *table, uint32_t entries) : table_(table), entries_(entries) { keys_.fill(kEmpty); }
    uint32_t Index(uint8_t red, uint8_t green, uint8_t blue) {
        const uint32_t key = Pack(red, green, blue);
        const size_t slot = (key * 2654435761u) >> (32 - kSlotBits);
        if (keys_[slot] != key) {
            keys_[slot] = key;
            values_[slot] = static_cast<uint16_t>(NearestIndex(table_, entries_, red, green, blue));
        }
        return values_[slot];
    }

private:
    static constexpr unsigned kSlotBits = 10;
    static constexpr uint32_t kEmpty = 0xFFFFFFFF; // no 24-bit colour
    const Quad *table_;
    uint32_t entries_;
    std::array<uint32_t, size_t{1} << kSlotBits> keys_;
    std::array<uint16_t, size_t{1} << kSlotBits> values_{};
};

} // namespace

uint32_t SampleIndex(uint32_t i, uint32_t targetSize, uint32_t sourceSize) {
    if (targetSize == 0 || sourceSize == 0) return 0;
    const uint64_t index = (2 * uint64_t{i} + 1) * sourceSize / (2 * uint64_t{targetSize});
    return index < sourceSize ? static_cast<uint32_t>(index) : sourceSize - 1;
}

bool SameColors(const uint8_t *a, const uint8_t *b, uint32_t width, uint32_t bitCount) {
    const size_t bytes = bitCount / 8;
    for (uint32_t x = 0; x < width; ++x, a += bytes, b += bytes)
        if (a[0] != b[0] || a[1] != b[1] || a[2] != b[2]) return false;
    return true;
}

uint32_t FirstUnmirroredRow(const uint8_t *rows, uint32_t stride, uint32_t width, uint32_t height, uint32_t bitCount) {
    for (uint32_t y = 0; y < height / 2; ++y)
        if (!SameColors(rows + static_cast<size_t>(y) * stride, rows + static_cast<size_t>(height - 1 - y) * stride,
                        width, bitCount))
            return y;
    return height;
}

uint32_t PixelValue(const uint8_t *row, uint32_t x, uint32_t bitCount) {
    switch (bitCount) {
    case 1: return (row[x / 8] >> (7 - x % 8)) & 1u;
    case 4: return (row[x / 2] >> (x % 2 ? 0 : 4)) & 0xFu;
    case 8: return row[x];
    case 16: return row[2 * size_t{x}] | (uint32_t{row[2 * size_t{x} + 1]} << 8);
    case 24: {
        const uint8_t *p = row + 3 * size_t{x};
        return Pack(p[2], p[1], p[0]);
    }
    default: {
        const uint8_t *p = row + 4 * size_t{x};
        return Pack(p[2], p[1], p[0]) | (uint32_t{p[3]} << 24);
    }
    }
}

void PutPixelValue(uint8_t *row, uint32_t x, uint32_t bitCount, uint32_t value) {
    switch (bitCount) {
    case 1: {
        const uint8_t bit = static_cast<uint8_t>(0x80u >> (x % 8));
        row[x / 8] = static_cast<uint8_t>(value & 1 ? row[x / 8] | bit : row[x / 8] & ~bit);
        return;
    }
    case 4: {
        const unsigned shift = x % 2 ? 0 : 4;
        row[x / 2] = static_cast<uint8_t>((row[x / 2] & ~(0xFu << shift)) | ((value & 0xFu) << shift));
        return;
    }
    case 8: row[x] = static_cast<uint8_t>(value); return;
    case 16:
        row[2 * size_t{x}] = static_cast<uint8_t>(value);
        row[2 * size_t{x} + 1] = static_cast<uint8_t>(value >> 8);
        return;
    case 24: {
        uint8_t *p = row + 3 * size_t{x};
        p[0] = static_cast<uint8_t>(value);
        p[1] = static_cast<uint8_t>(value >> 8);
        p[2] = static_cast<uint8_t>(value >> 16);
        return;
    }
    default: {
        uint8_t *p = row + 4 * size_t{x};
        p[0] = static_cast<uint8_t>(value);
        p[1] = static_cast<uint8_t>(value >> 8);
        p[2] = static_cast<uint8_t>(value >> 16);
        p[3] = static_cast<uint8_t>(value >> 24);
        return;
    }
    }
}

Rgba ReadSourcePixel(const SourcePixels &source, uint32_t x, uint32_t y) {
    const uint8_t *row = source.topRow + static_cast<std::ptrdiff_t>(y) * source.step;
    const uint32_t value = PixelValue(row, x, source.bitCount);
    switch (source.bitCount) {
    case 1:
    case 4:
    case 8: {
        if (value >= source.tableEntries || !source.table) return Rgba{0, 0, 0, 255};
        const Quad &q = source.table[value];
        return Rgba{q.red, q.green, q.blue, 255};
    }
    case 16: return Rgba{Widen5(value >> 10), Widen5(value >> 5), Widen5(value), 255};
    default:
        return Rgba{static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value),
                    source.bitCount == 32 && source.hasAlpha ? static_cast<uint8_t>(value >> 24) : uint8_t{255}};
    }
}

uint32_t NearestIndex(const Quad *table, uint32_t entries, uint8_t red, uint8_t green, uint8_t blue) {
    uint32_t best = 0;
    uint32_t bestDistance = UINT32_MAX;
    for (uint32_t i = 0; i < entries; ++i) {
        const int dr = int{table[i].red} - red, dg = int{table[i].green} - green, db = int{table[i].blue} - blue;
        const uint32_t distance = static_cast<uint32_t>(dr * dr + dg * dg + db * db);
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
            if (distance == 0) break;
        }
    }
    return best;
}

uint16_t To555(uint8_t red, uint8_t green, uint8_t blue) {
    return static_cast<uint16_t>(((red >> 3) << 10) | ((green >> 3) << 5) | (blue >> 3));
}

uint8_t Widen5(uint32_t channel) {
    channel &= 31;
    return static_cast<uint8_t>((channel << 3) | (channel >> 2));
}

uint32_t BuiltColor(const TargetPixels &target, uint32_t x, uint32_t y) {
    const uint32_t value = PixelValue(TargetRow(target, y), x, target.bitCount);
    switch (target.bitCount) {
    case 1:
    case 4:
    case 8: {
        if (value >= target.tableEntries || !target.table) return 0;
        const Quad &q = target.table[value];
        return ColorRef(q.red, q.green, q.blue);
    }
    case 16: return ColorRef(Widen5(value >> 10), Widen5(value >> 5), Widen5(value));
    default:
        return ColorRef(static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
                        static_cast<uint8_t>(value));
    }
}

Placement FitInside(ImageSize picture, ImageSize image) {
    if (picture.width == 0 || picture.height == 0 || image.width == 0 || image.height == 0) return WholeOf(image);
    const uint64_t pw = picture.width, ph = picture.height, iw = image.width, ih = image.height;
    // side * other / by, rounded half up; the products of 32-bit sides fit in 64 bits.
    const auto scaled = [](uint64_t side, uint64_t other, uint64_t by) {
        const uint64_t product = side * other;
        const uint64_t whole = product / by;
        const uint64_t rounded = 2 * (product % by) >= by ? whole + 1 : whole;
        return static_cast<uint32_t>(rounded < 1 ? 1 : rounded);
    };
    Placement placed = WholeOf(image);
    // Compared crosswise, so that equal proportions fill the image exactly; the
    // rounded side never passes the image's, as its exact value does not.
    if (pw * ih >= ph * iw)
        placed.height = scaled(iw, ph, pw);
    else
        placed.width = scaled(ih, pw, ph);
    placed.x = (image.width - placed.width) / 2;
    placed.y = (image.height - placed.height) / 2;
    return placed;
}

void Resample(const SourcePixels &source, const TargetPixels &target, uint8_t *clearRows, uint32_t andStride) {
    Resample(source, target, WholeOf({target.width, target.height}), clearRows, andStride);
}

void Resample(const SourcePixels &source, const TargetPixels &target, Placement placed, uint8_t *clearRows,
              uint32_t andStride) {
    NearestCache nearest(target.table, target.tableEntries);
    for (uint32_t y = 0; y < target.height; ++y) {
        const bool placedRow = y >= placed.y && y - placed.y < placed.height;
        const uint32_t sy = placedRow ? SampleIndex(y - placed.y, placed.height, source.height) : 0;
        uint8_t *row = TargetRow(target, y);
        uint8_t *clear = clearRows ? clearRows + static_cast<size_t>(target.height - 1 - y) * andStride : nullptr;
        for (uint32_t x = 0; x < target.width; ++x) {
            const bool inside = placedRow && x >= placed.x && x - placed.x < placed.width;
            const Rgba c = inside ? ReadSourcePixel(source, SampleIndex(x - placed.x, placed.width, source.width), sy)
                                  : Rgba{0, 0, 0, 0};
            if (clear && c.alpha < kAlphaThreshold)
                clear[x / 8] = static_cast<uint8_t>(clear[x / 8] | (0x80u >> (x % 8)));
            uint32_t value;
            switch (target.bitCount) {
            case 1:
            case 4:
            case 8: value = nearest.Index(c.red, c.green, c.blue); break;
            case 16: value = To555(c.red, c.green, c.blue); break;
            case 24: value = Pack(c.red, c.green, c.blue); break;
            default: value = Pack(c.red, c.green, c.blue) | (uint32_t{c.alpha} << 24); break;
            }
            PutPixelValue(row, x, target.bitCount, value);
        }
    }
}

void BuildMaskRows(const TargetPixels &target, uint8_t *andRows, uint32_t andStride, uint32_t transparentColor,
                   const uint8_t *clearRows) {
    const uint32_t black = target.bitCount <= 8 ? NearestIndex(target.table, target.tableEntries, 0, 0, 0) : 0;
    for (uint32_t y = 0; y < target.height; ++y) {
        const size_t rowOffset = static_cast<size_t>(target.height - 1 - y) * andStride;
        uint8_t *mask = andRows + rowOffset;
        for (size_t i = 0; i < andStride; ++i) mask[i] = 0;
        for (uint32_t x = 0; x < target.width; ++x) {
            const uint8_t bit = static_cast<uint8_t>(0x80u >> (x % 8));
            const bool clear = clearRows && (clearRows[rowOffset + x / 8] & bit);
            if (!clear && BuiltColor(target, x, y) != transparentColor) continue;
            mask[x / 8] = static_cast<uint8_t>(mask[x / 8] | bit);
            PutPixelValue(TargetRow(target, y), x, target.bitCount, black);
        }
    }
}

} // namespace iconpixels
