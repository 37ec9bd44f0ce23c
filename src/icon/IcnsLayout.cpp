#include "icon/IcnsLayout.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace icnslayout {

bool HoldsImage(const SetImage &image) {
    if (image.colorBits != 32 || image.width != image.height || image.width < 1) return false;
    return std::any_of(std::begin(kPngElements), std::end(kPngElements),
                       [&](const PngElement &e) { return e.side == static_cast<uint32_t>(image.width); });
}

Choice ChooseImages(std::span<const SetImage> images) {
    Choice choice;
    std::vector<int32_t> sides;
    for (size_t i = 0; i < images.size(); ++i) {
        const SetImage &image = images[i];
        if (HoldsImage(image) && std::find(sides.begin(), sides.end(), image.width) == sides.end()) {
            sides.push_back(image.width);
            choice.taken.push_back(i);
        } else {
            choice.leftOut.push_back(i);
        }
    }
    return choice;
}

std::vector<Element> ElementsFor(std::span<const SetImage> images, std::span<const size_t> taken,
                                 std::span<const std::span<const uint8_t>> pngs) {
    std::vector<Element> elements;
    for (const PngElement &type : kPngElements) {
        for (size_t i = 0; i < taken.size() && i < pngs.size(); ++i) {
            if (taken[i] >= images.size() || static_cast<uint32_t>(images[taken[i]].width) != type.side) continue;
            elements.push_back({type.type, pngs[i].data(), pngs[i].size()});
            break;
        }
    }
    return elements;
}

void PutBE32(uint8_t *at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value >> 24);
    at[1] = static_cast<uint8_t>(value >> 16);
    at[2] = static_cast<uint8_t>(value >> 8);
    at[3] = static_cast<uint8_t>(value);
}

uint32_t GetBE32(const uint8_t *at) {
    return uint32_t{at[0]} << 24 | uint32_t{at[1]} << 16 | uint32_t{at[2]} << 8 | uint32_t{at[3]};
}

std::optional<std::vector<uint8_t>> FileBytes(std::span<const Element> elements) {
    if (elements.empty()) return std::nullopt;
    constexpr uint64_t kMax = std::numeric_limits<uint32_t>::max();
    const uint64_t tocBytes = kElementHeaderBytes + uint64_t{kElementHeaderBytes} * elements.size();
    uint64_t total = kHeaderBytes + tocBytes;
    for (const Element &e : elements) {
        if (!e.data && e.size) return std::nullopt;
        total += kElementHeaderBytes + uint64_t{e.size};
        if (total > kMax) return std::nullopt;
    }
    std::vector<uint8_t> file(static_cast<size_t>(total));
    uint8_t *at = file.data();
    const auto header = [&at](const ElementType &type, uint64_t length) {
        std::memcpy(at, type.data(), 4);
        PutBE32(at + 4, static_cast<uint32_t>(length));
        at += 8;
    };
    header(kFileType, total);
    header(kTableOfContents, tocBytes);
    for (const Element &e : elements) header(e.type, kElementHeaderBytes + uint64_t{e.size});
    for (const Element &e : elements) {
        header(e.type, kElementHeaderBytes + uint64_t{e.size});
        if (e.size) std::memcpy(at, e.data, e.size);
        at += e.size;
    }
    return file;
}

} // namespace icnslayout
