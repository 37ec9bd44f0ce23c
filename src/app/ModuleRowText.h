// The text of a module icon row, shared by the module icon list and
// glyphmint-cli's --list, apart from the list box so that the CLI does not
// carry the window classes with it.
#pragma once

#include <string>

// "Icon [id]" or "Icon [name]", cut to 255 characters.
std::wstring ModuleRowText(const wchar_t *resourceName);
