// The file names of a PNG set: every image of an icon written also as a PNG
// file of its own, NAME-WxH.png. Pure functions over explicit sizes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A path's file name without the extension, the part from its last dot ("app"
// for "C:\out\app.icns", "photo.min" for "photo.min.jpg"); a name that only
// starts with a dot keeps it (".hidden"). Empty when the path names no file:
// "", "out\", ".", "..". The name of a PNG set and of a batch's icons.
std::wstring FileNameStem(std::wstring_view path);

// folder\name, with a separator only where the folder does not end in one (or
// is a drive's current folder, "D:").
std::wstring PathInFolder(std::wstring_view folder, std::wstring_view name);

struct PngSetImage {
    int32_t width;
    int32_t height;
    int32_t colorBits;
};

// One file name for each image, in order: NAME-WxH.png; when another image has
// the same size, NAME-WxH-BITSbpp.png; when another has the same size and
// depth too, the second and later of them end in -2, -3 and so on
// (NAME-WxH-BITSbpp-2.png), so that no two images share a file.
std::vector<std::wstring> PngSetFileNames(std::wstring_view name, std::span<const PngSetImage> images);
