// Message boxes of the program.
#pragma once

#include <windows.h>

// MessageBoxW, the program's one way to show a message box; the button pressed.
int ShowMessage(HWND owner, const wchar_t *text, const wchar_t *caption, UINT type);
