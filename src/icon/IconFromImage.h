// A platform icon made from one icon image's bytes, for showing it: the preview
// of a new source picture and of the first image taken from a module.
#pragma once

#include "classlib/Handles.h"
#include "icon/IconImage.h"

#include <cstddef>
#include <vector>

// The icon, or none when the platform cannot make one. A bitmap image is asked
// for at biWidth x biHeight / 2 with CreateIconFromResourceEx and, failing that,
// unless it has 16 bits, once more with CreateIconFromResource. A PNG image is
// asked for at 32 x 32, the preview's size: PNG images are mostly 256 pixels
// square, and an icon static grows to the size of its icon.
gm::Icon IconFromImage(const IconImage &image);

// The icon group directory (RT_GROUP_ICON's bytes) of count images: a 6-byte
// header, then one 14-byte entry per image whose icon id is its index plus 1.
// What the platform reads to pick one of a group's images for a size.
std::vector<BYTE> GroupDirectoryOf(const IconImage *images, size_t count);

// The image the platform itself picks from a group for a side x side slot (as
// the shell does, LookupIconIdFromDirectoryEx over the group's directory),
// made into an icon of that size; none when it picks none or cannot make it.
gm::Icon IconPickedForSlot(const IconImage *images, size_t count, int side);
