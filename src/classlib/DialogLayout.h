// A dialog laid out again at a display scale: the template's font made at a
// dpi and measured as the dialog manager measures it, and the dialog's dpi
// change left to its own code.
#pragma once

#include "classlib/DialogTemplate.h"
#include "classlib/Handles.h"

#include <windows.h>

namespace gm {

// The font a dialog template names, made at dpi as the dialog manager makes it
// (its point size at dpi, its weight, italic and character set); none when the
// template names no font.
Font DialogFontForDpi(const DialogTemplateLayout &layout, UINT dpi);
// A dialog font's base units, as the dialog manager measures them: the average
// width of the 52 Latin letters, rounded, and the character height.
SIZE DialogBaseUnits(HFONT font);
// Leaves a dialog's layout to its own code when its monitor's dpi changes:
// Windows 10 1703 and later otherwise lay per-monitor dialogs out themselves too.
void TakeOverDialogDpiChange(HWND dialog);

} // namespace gm
