// The icon groups of an executable module (exe, dll, ocx or any file holding
// RT_GROUP_ICON resources): the names the module lists, and the images of one
// group as a set. The operations are CIconEngine's.
#pragma once

#include "icon/IconImage.h"

#include <windows.h>

#include <vector>

// Receives one call per icon group that ListIconGroups finds: the window's
// module icon list or the command line's listing.
class IconGroupRows {
public:
    // name is an integer identifier (IS_INTRESOURCE) or a string valid only
    // during the call.
    virtual void AddRow(const wchar_t *name) = 0;

protected:
    ~IconGroupRows() = default;
};

// The images of one group as read from a module, in group order. set.images
// points at images, so the object stays where it was made.
struct IconGroupSet {
    IconResource set;
    std::vector<IconImage> images;

    IconGroupSet() = default;
    IconGroupSet(const IconGroupSet &) = delete;
    IconGroupSet &operator=(const IconGroupSet &) = delete;
};
