// A dialog resource read back as data (DLGTEMPLATEEX, the form DIALOGEX
// scripts compile to): the dialog's size, style and font, and each control's
// rectangle in dialog units, in template order. The window code lays a dialog
// out again from it when the display scale changes.
#pragma once

#include <windows.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace gm {

struct DialogTemplateItem {
    DWORD id = 0;
    DWORD style = 0;
    RECT units = {}; // left, top, right, bottom in dialog units
};

struct DialogTemplateLayout {
    DWORD style = 0;
    DWORD exStyle = 0;
    SIZE units = {}; // the client area in dialog units
    // The font the template names (DS_SETFONT); pointSize 0 when it names none.
    WORD pointSize = 0;
    WORD weight = 0;
    BYTE italic = 0;
    BYTE charset = 0;
    std::wstring face;
    std::vector<DialogTemplateItem> items;
};

// The layout of `size` bytes of an extended dialog template; nullopt for any
// other form, or for a template that is cut short or whose strings run past its end.
std::optional<DialogTemplateLayout> ParseDialogTemplateEx(const BYTE *data, size_t size);

// Dialog units into pixels at the dialog font's base units (its average
// character width and its height), as the dialog manager maps them.
RECT DialogUnitsToPixels(const RECT &units, SIZE baseUnits);

} // namespace gm
