// .icns files read back by a reader of the tests' own, as Apple documents the
// format: big-endian lengths, a table of contents first. Header-only.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace gmtest {

inline uint32_t BigEndian32(const uint8_t *at) {
    return uint32_t{at[0]} << 24 | uint32_t{at[1]} << 16 | uint32_t{at[2]} << 8 | at[3];
}

struct ReadElement {
    std::string type;
    std::vector<uint8_t> data;
};

// The file read as Apple documents it: "icns", the file's length, then
// elements of a type, a length that counts its own 8 bytes, and data. The
// table of contents is checked against the elements that follow it and left
// out of the result. Fails the test on any inconsistency.
inline std::vector<ReadElement> ReadIcns(const std::vector<uint8_t> &file) {
    std::vector<ReadElement> elements;
    EXPECT_GE(file.size(), 8u);
    if (file.size() < 8) return elements;
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "icns");
    EXPECT_EQ(BigEndian32(&file[4]), file.size());
    std::vector<ReadElement> all;
    for (size_t at = 8; at < file.size();) {
        if (file.size() - at < 8) {
            ADD_FAILURE() << "a partial element header at " << at;
            return {};
        }
        const uint32_t length = BigEndian32(&file[at + 4]);
        if (length < 8 || length > file.size() - at) {
            ADD_FAILURE() << "element length " << length << " at " << at;
            return {};
        }
        all.push_back({std::string(file.begin() + at, file.begin() + at + 4),
                       std::vector<uint8_t>(file.begin() + at + 8, file.begin() + at + length)});
        at += length;
    }
    EXPECT_FALSE(all.empty());
    if (all.empty()) return {};
    EXPECT_EQ(all[0].type, "TOC ");
    const std::vector<uint8_t> &toc = all[0].data;
    EXPECT_EQ(toc.size(), 8 * (all.size() - 1));
    for (size_t i = 1; i < all.size(); ++i) {
        if (8 * i > toc.size()) break;
        EXPECT_EQ(std::string(toc.begin() + 8 * (i - 1), toc.begin() + 8 * (i - 1) + 4), all[i].type);
        EXPECT_EQ(BigEndian32(&toc[8 * (i - 1) + 4]), all[i].data.size() + 8);
    }
    elements.assign(all.begin() + 1, all.end());
    return elements;
}

} // namespace gmtest
