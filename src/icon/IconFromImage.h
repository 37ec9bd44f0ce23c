// A platform icon made from one icon image's bytes, for showing it: the preview
// of a new source picture and of the first image taken from a module.
#pragma once

#include "classlib/Handles.h"
#include "icon/IconImage.h"

#include <cstddef>

// The icon, or none when the platform cannot make one. A bitmap image is asked
// for at biWidth x biHeight / 2 with CreateIconFromResourceEx and, failing that,
// unless it has 16 bits, once more with CreateIconFromResource. A PNG image is
// asked for at 32 x 32, the preview's size: PNG images are mostly 256 pixels
// square, and an icon static grows to the size of its icon.
gm::Icon IconFromImage(const IconImage &image);

// The image the platform itself picks from a group for a side x side slot (as
// the shell does, LookupIconIdFromDirectoryEx over the group's directory),
// made into an icon of that size; none when it picks none or cannot make it.
gm::Icon IconPickedForSlot(const IconImage *images, size_t count, int side);
