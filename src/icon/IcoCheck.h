// What an .ico file holds and what a user should know about it, as lines of
// text: one per image (its place, size, depth, bitmap or PNG, bytes), then one
// per finding, each starting "warning: ". glyphmint-cli --check prints them;
// the window shows them for the file its rows would make. A pure function of
// the file's bytes (outside input: no windows.h, built and fuzzed natively).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace icocheck {

// The sides of the square images Windows takes from an application's icon
// for its common views at 100% (16 small, 24 and 32 lists, 48 large, 256
// extra large): an icon without one of them is shown scaled.
inline constexpr int32_t kWindowsSetSides[] = {16, 24, 32, 48, 256};

struct Report {
    std::vector<std::string> lines; // the image lines, then the warnings
    size_t warnings = 0;            // how many of the lines are warnings
};

// nullopt when the bytes are no icon file or none of its images can be read:
// the files the picture loader refuses.
std::optional<Report> CheckIcoFile(const uint8_t *bytes, size_t size);

} // namespace icocheck
