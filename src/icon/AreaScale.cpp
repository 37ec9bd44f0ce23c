#include "icon/AreaScale.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <system_error>
#include <thread>

namespace iconpixels {
namespace {

double DecodeSrgb(double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); }

struct SrgbTables {
    std::array<float, 256> linear;
    // upper[k]: the linear value where code k stops being the nearest (the
    // decoded value of code k + 0.5), so encoding rounds in sRGB as usual.
    std::array<float, 255> upper;
    SrgbTables() {
        for (int k = 0; k < 256; ++k) linear[k] = static_cast<float>(DecodeSrgb(k / 255.0));
        for (int k = 0; k < 255; ++k) upper[k] = static_cast<float>(DecodeSrgb((k + 0.5) / 255.0));
    }
};

const SrgbTables &Tables() {
    static const SrgbTables tables;
    return tables;
}

// Pictures of at least this many pixels are read on two threads.
constexpr uint64_t kSplitPixels = 1u << 20;

uint32_t ColorRefOf(uint8_t red, uint8_t green, uint8_t blue) {
    return uint32_t{red} | (uint32_t{green} << 8) | (uint32_t{blue} << 16);
}

// Where target pixel i of one axis takes its source: source pixels [first, last]
// with the covered fraction of the first and the last (1 for whole pixels).
// Shrinking covers [i * s / t, (i + 1) * s / t); growing takes one pixel.
struct Cover {
    uint32_t first, last;
    double firstPart, lastPart;
};

Cover CoverOf(uint32_t i, uint32_t target, uint32_t source) {
    if (target > source) {
        const uint32_t k = SampleIndex(i, target, source);
        return {k, k, 1.0, 1.0};
    }
    // Exact in integers: a = i * s / t, b = (i + 1) * s / t.
    const uint64_t a = uint64_t{i} * source, b = (uint64_t{i} + 1) * source;
    const uint32_t first = static_cast<uint32_t>(a / target);
    const uint64_t bRem = b % target;
    const uint32_t last = static_cast<uint32_t>(bRem ? b / target : b / target - 1);
    const double aFrac = static_cast<double>(a % target) / target;
    const double bFrac = bRem ? static_cast<double>(bRem) / target : 1.0;
    if (first == last) return {first, last, bFrac - aFrac, bFrac - aFrac};
    return {first, last, 1.0 - aFrac, bFrac};
}

// One row of a target fed by a source row, with its weight.
struct RowFeed {
    uint32_t sourceRow, targetRow;
    float weight;
};

// What one run over a band of source rows adds up for one image.
struct Band {
    size_t nextFeed = 0;
    std::vector<float> sums; // premultiplied linear R, G, B and A per pixel
    std::vector<float> row;  // one source row reduced to the image's width
};

// Where each pixel of one image takes its source rows and columns from.
struct Averager {
    ImageSize size;
    std::vector<Cover> columns;
    std::vector<double> columnScale; // 1 / the source width one column covers
    std::vector<RowFeed> feeds;      // sorted by source row

    void Prepare(ImageSize wanted, uint32_t sourceWidth, uint32_t sourceHeight) {
        size = wanted;
        columns.resize(size.width);
        columnScale.resize(size.width);
        for (uint32_t x = 0; x < size.width; ++x) {
            columns[x] = CoverOf(x, size.width, sourceWidth);
            columnScale[x] = size.width > sourceWidth ? 1.0 : static_cast<double>(size.width) / sourceWidth;
        }
        const double rowScale = size.height > sourceHeight ? 1.0 : static_cast<double>(size.height) / sourceHeight;
        for (uint32_t y = 0; y < size.height; ++y) {
            const Cover c = CoverOf(y, size.height, sourceHeight);
            for (uint32_t k = c.first; k <= c.last; ++k) {
                const double part = k == c.first ? c.firstPart : k == c.last ? c.lastPart : 1.0;
                feeds.push_back({k, y, static_cast<float>(part * rowScale)});
            }
        }
    }

    // A band that starts at source row firstRow.
    void Start(Band &band, uint32_t firstRow) const {
        band.sums.assign(size_t{size.width} * size.height * 4, 0.0f);
        band.row.resize(size_t{size.width} * 4);
        band.nextFeed = static_cast<size_t>(
            std::lower_bound(feeds.begin(), feeds.end(), firstRow,
                             [](const RowFeed &feed, uint32_t row) { return feed.sourceRow < row; }) -
            feeds.begin());
    }

    // prefix holds 4 * (source width + 1) running sums of source row y.
    void Take(Band &band, uint32_t y, const double *prefix) const {
        if (band.nextFeed >= feeds.size() || feeds[band.nextFeed].sourceRow != y) return;
        for (uint32_t x = 0; x < size.width; ++x) {
            const Cover &c = columns[x];
            const double *first = prefix + 4 * size_t{c.first};
            const double *afterFirst = first + 4;
            const double *last = prefix + 4 * size_t{c.last};
            const double *afterLast = last + 4;
            for (int ch = 0; ch < 4; ++ch) {
                double sum;
                if (c.first == c.last) {
                    sum = (afterFirst[ch] - first[ch]) * c.firstPart;
                } else {
                    sum = (afterFirst[ch] - first[ch]) * c.firstPart + (last[ch] - afterFirst[ch]) +
                          (afterLast[ch] - last[ch]) * c.lastPart;
                }
                band.row[4 * size_t{x} + ch] = static_cast<float>(sum * columnScale[x]);
            }
        }
        for (; band.nextFeed < feeds.size() && feeds[band.nextFeed].sourceRow == y; ++band.nextFeed) {
            const RowFeed &feed = feeds[band.nextFeed];
            float *target = band.sums.data() + size_t{feed.targetRow} * size.width * 4;
            for (size_t i = 0; i < band.row.size(); ++i) target[i] += feed.weight * band.row[i];
        }
    }

    AveragedImage Finish(const std::vector<float> &sums) const {
        AveragedImage image;
        image.size = size;
        image.pixels.resize(size_t{size.width} * size.height);
        for (size_t i = 0; i < image.pixels.size(); ++i) {
            const float *s = sums.data() + 4 * i;
            const float alpha = std::clamp(s[3], 0.0f, 1.0f);
            const auto alpha8 = static_cast<uint8_t>(std::lround(alpha * 255.0f));
            if (alpha8 == 0) {
                image.pixels[i] = Rgba{0, 0, 0, 0};
                continue;
            }
            image.pixels[i] = Rgba{LinearToSrgb(s[0] / alpha), LinearToSrgb(s[1] / alpha), LinearToSrgb(s[2] / alpha),
                                   alpha8};
        }
        return image;
    }
};

// Source row y as running sums of premultiplied linear R, G, B and A.
void PrefixRow(const SourcePixels &source, uint32_t y, uint32_t transparentColor, double *prefix) {
    const SrgbTables &tables = Tables();
    double r = 0, g = 0, b = 0, a = 0;
    prefix[0] = prefix[1] = prefix[2] = prefix[3] = 0;
    const uint8_t *rowBytes = source.topRow + static_cast<std::ptrdiff_t>(y) * source.step;
    const bool direct = source.bitCount == 24 || source.bitCount == 32;
    const size_t bytes = source.bitCount / 8;
    const bool ownAlpha = source.bitCount == 32 && source.hasAlpha;
    for (uint32_t x = 0; x < source.width; ++x) {
        Rgba c;
        if (direct) {
            const uint8_t *p = rowBytes + bytes * x;
            c = Rgba{p[2], p[1], p[0], ownAlpha ? p[3] : uint8_t{255}};
        } else {
            c = ReadSourcePixel(source, x, y);
        }
        if (c.alpha != 0 && ColorRefOf(c.red, c.green, c.blue) != transparentColor) {
            const float alpha = c.alpha / 255.0f;
            r += tables.linear[c.red] * alpha;
            g += tables.linear[c.green] * alpha;
            b += tables.linear[c.blue] * alpha;
            a += alpha;
        }
        double *out = prefix + 4 * (size_t{x} + 1);
        out[0] = r;
        out[1] = g;
        out[2] = b;
        out[3] = a;
    }
}

uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f))); }

// The 5-bit level whose widened value is nearest to v.
uint32_t Nearest5(float v) {
    const float clamped = std::clamp(v, 0.0f, 255.0f);
    uint32_t best = 0;
    float bestDistance = 1e9f;
    const auto guess = static_cast<int>(clamped * 31.0f / 255.0f);
    for (int c = std::max(guess - 1, 0); c <= std::min(guess + 2, 31); ++c) {
        const float d = std::fabs(Widen5(static_cast<uint32_t>(c)) - clamped);
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<uint32_t>(c);
        }
    }
    return best;
}

} // namespace

float SrgbToLinear(uint8_t code) { return Tables().linear[code]; }

uint8_t LinearToSrgb(float linear) {
    const auto &upper = Tables().upper;
    return static_cast<uint8_t>(std::upper_bound(upper.begin(), upper.end(), linear) - upper.begin());
}

std::vector<AveragedImage> AreaAverage(const SourcePixels &source, std::span<const ImageSize> sizes,
                                       uint32_t transparentColor) {
    std::vector<AveragedImage> images;
    if (!source.topRow || source.width == 0 || source.height == 0) return images;
    for (const ImageSize &size : sizes)
        if (size.width == 0 || size.height == 0) return images;
    try {
        std::vector<Averager> averagers(sizes.size());
        for (size_t i = 0; i < sizes.size(); ++i) averagers[i].Prepare(sizes[i], source.width, source.height);
        // A large picture is read in two bands of rows, the lower one on a second
        // thread; each band sums into its own buffers, so the result is the same
        // whether or not the thread could be started.
        const bool split = uint64_t{source.width} * source.height >= kSplitPixels && source.height >= 2;
        const uint32_t middle = split ? source.height / 2 : source.height;
        std::vector<Band> upper(sizes.size()), lower(split ? sizes.size() : 0);
        for (size_t i = 0; i < sizes.size(); ++i) {
            averagers[i].Start(upper[i], 0);
            if (split) averagers[i].Start(lower[i], middle);
        }
        std::vector<double> upperPrefix(4 * (size_t{source.width} + 1)), lowerPrefix(split ? upperPrefix.size() : 0);
        // Nothing in here allocates: no exception can leave the thread.
        auto run = [&](std::vector<Band> &bands, double *prefix, uint32_t from, uint32_t to) {
            for (uint32_t y = from; y < to; ++y) {
                PrefixRow(source, y, transparentColor, prefix);
                for (size_t i = 0; i < averagers.size(); ++i) averagers[i].Take(bands[i], y, prefix);
            }
        };
        std::thread helper;
        if (split) {
            try {
                helper = std::thread(run, std::ref(lower), lowerPrefix.data(), middle, source.height);
            } catch (const std::system_error &) {
                // No second thread: the lower band is read below, on this one.
            }
        }
        run(upper, upperPrefix.data(), 0, middle);
        if (helper.joinable())
            helper.join();
        else if (split)
            run(lower, lowerPrefix.data(), middle, source.height);

        images.reserve(sizes.size());
        for (size_t i = 0; i < sizes.size(); ++i) {
            if (split)
                for (size_t k = 0; k < upper[i].sums.size(); ++k) upper[i].sums[k] += lower[i].sums[k];
            images.push_back(averagers[i].Finish(upper[i].sums));
        }
    } catch (const std::bad_alloc &) {
        images.clear();
    }
    return images;
}

AveragedImage PlaceAveraged(const AveragedImage &scaled, ImageSize canvas, Placement placed) {
    AveragedImage image;
    if (scaled.size.width != placed.width || scaled.size.height != placed.height ||
        scaled.pixels.size() != size_t{placed.width} * placed.height || placed.x > canvas.width ||
        canvas.width - placed.x < placed.width || placed.y > canvas.height || canvas.height - placed.y < placed.height)
        return image;
    try {
        image.pixels.assign(size_t{canvas.width} * canvas.height, Rgba{0, 0, 0, 0});
    } catch (const std::bad_alloc &) {
        return image;
    }
    image.size = canvas;
    for (uint32_t y = 0; y < placed.height; ++y)
        std::copy_n(scaled.pixels.begin() + static_cast<std::ptrdiff_t>(size_t{y} * placed.width), placed.width,
                    image.pixels.begin() + static_cast<std::ptrdiff_t>(size_t{placed.y + y} * canvas.width + placed.x));
    return image;
}

void PutAveragedPixels(const AveragedImage &image, const TargetPixels &target, uint8_t *andRows, uint32_t andStride) {
    const uint32_t width = target.width, height = target.height;
    const bool indexed = target.bitCount <= 8;
    const bool diffuse = target.bitCount <= 16;
    const uint32_t black = indexed ? NearestIndex(target.table, target.tableEntries, 0, 0, 0) : 0;
    // Errors still to be added: this row's and the next row's, one pixel of
    // margin each side so the kernel needs no edge tests.
    std::vector<float> errors(diffuse ? 2 * 3 * (size_t{width} + 2) : 0, 0.0f);
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t *row = target.rows + static_cast<size_t>(height - 1 - y) * target.stride;
        uint8_t *mask = andRows + static_cast<size_t>(height - 1 - y) * andStride;
        std::fill(mask, mask + andStride, uint8_t{0});
        float *here = diffuse ? errors.data() + 3 * (size_t{width} + 2) * (y % 2) : nullptr;
        float *below = diffuse ? errors.data() + 3 * (size_t{width} + 2) * ((y + 1) % 2) : nullptr;
        if (diffuse) std::fill(below, below + 3 * (size_t{width} + 2), 0.0f);
        const bool leftToRight = y % 2 == 0;
        for (uint32_t step = 0; step < width; ++step) {
            const uint32_t x = leftToRight ? step : width - 1 - step;
            const Rgba p = image.pixels[size_t{y} * width + x];
            if (p.alpha < kAlphaThreshold) {
                mask[x / 8] = static_cast<uint8_t>(mask[x / 8] | (0x80u >> (x % 8)));
                uint32_t value = black;
                if (target.bitCount == 32 && p.alpha != 0)
                    value = (uint32_t{p.red} << 16) | (uint32_t{p.green} << 8) | p.blue | (uint32_t{p.alpha} << 24);
                PutPixelValue(row, x, target.bitCount, value);
                continue;
            }
            if (!diffuse) {
                uint32_t value = (uint32_t{p.red} << 16) | (uint32_t{p.green} << 8) | p.blue;
                if (target.bitCount == 32) value |= uint32_t{p.alpha} << 24;
                PutPixelValue(row, x, target.bitCount, value);
                continue;
            }
            float *e = here + 3 * (size_t{x} + 1);
            const float wanted[3] = {p.red + e[0], p.green + e[1], p.blue + e[2]};
            float got[3];
            uint32_t value;
            if (indexed) {
                value = NearestIndex(target.table, target.tableEntries, ToByte(wanted[0]), ToByte(wanted[1]),
                                     ToByte(wanted[2]));
                const Quad &q = target.table[value];
                got[0] = q.red;
                got[1] = q.green;
                got[2] = q.blue;
            } else {
                const uint32_t r = Nearest5(wanted[0]), g = Nearest5(wanted[1]), b = Nearest5(wanted[2]);
                value = (r << 10) | (g << 5) | b;
                got[0] = Widen5(r);
                got[1] = Widen5(g);
                got[2] = Widen5(b);
            }
            PutPixelValue(row, x, target.bitCount, value);
            // Floyd-Steinberg, mirrored on rows that run right to left.
            const std::ptrdiff_t ahead = leftToRight ? 3 : -3;
            for (int c = 0; c < 3; ++c) {
                const float error = std::clamp(wanted[c], 0.0f, 255.0f) - got[c];
                e[ahead + c] += error * (7.0f / 16);
                float *b = below + 3 * (size_t{x} + 1) + c;
                b[-ahead] += error * (3.0f / 16);
                b[0] += error * (5.0f / 16);
                b[ahead] += error * (1.0f / 16);
            }
        }
    }
}

} // namespace iconpixels
