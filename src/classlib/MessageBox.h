// Message boxes of the program.
#pragma once

#include <windows.h>

// MessageBoxW; the button pressed.
int ShowMessage(HWND owner, const wchar_t *text, const wchar_t *caption, UINT type);
// A message box owned by the main window with the application's name as caption.
int AfxMessageBox(const wchar_t *text, UINT type = MB_OK);
