// An .ico file's directory read back from its bytes, written from the file
// format alone and not from the program's reader, so that tests check the
// files the program writes against it. Header-only, so that test programs
// without the GUI harness can use it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace gmtest {

// One directory entry: width and height in one byte each (0 for 256), the bit
// count at offset 6, the image's size at 8 and its offset at 12; and the image.
struct IcoEntry {
    int width, height, bitCount;
    uint32_t bytes, offset;
    std::vector<uint8_t> image;
};

// The directory of an .ico file; empty when the bytes are not one: another
// header, a directory cut short, or an image reaching outside the file.
inline std::vector<IcoEntry> ReadIcoDirectory(const std::string &file) {
    auto u16 = [&](size_t at) {
        return static_cast<uint32_t>(static_cast<uint8_t>(file[at]) | static_cast<uint8_t>(file[at + 1]) << 8);
    };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    if (file.size() < 6 || u16(0) != 0 || u16(2) != 1) return {};
    const uint32_t count = u16(4);
    if (file.size() < 6 + 16 * size_t{count}) return {};
    std::vector<IcoEntry> entries;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t at = 6 + 16 * size_t{i};
        const int w = static_cast<uint8_t>(file[at]), h = static_cast<uint8_t>(file[at + 1]);
        const uint32_t bytes = u32(at + 8), offset = u32(at + 12);
        if (offset > file.size() || bytes > file.size() - offset) return {};
        entries.push_back({w ? w : 256, h ? h : 256, static_cast<int>(u16(at + 6)), bytes, offset,
                           std::vector<uint8_t>(file.begin() + offset, file.begin() + offset + bytes)});
    }
    return entries;
}

} // namespace gmtest
