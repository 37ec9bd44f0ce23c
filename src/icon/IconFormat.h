// One wanted output image of an icon file: its size and depth.
#pragma once

#include <cstdint>

struct IconFormat {
    int32_t width = 0;
    int32_t height = 0;
    int32_t colorBits = 0;                  // 1, 4, 8, 16, 24 or 32
    uint32_t transparentColor = 0xFFFFFFFF; // 0x00BBGGRR, or 0xFFFFFFFF for none

    // The transparent colour never takes part: it is set just before a build.
    bool SameFormat(const IconFormat &o) const {
        return width == o.width && height == o.height && colorBits == o.colorBits;
    }
};
