// The text of a module icon row, as the icon document's module rows (and so
// the module icon list and glyphmint-cli's --list) show it.
#pragma once

#include <string>

// "Icon [id]" or "Icon [name]", cut to 255 characters.
std::wstring ModuleRowText(const wchar_t *resourceName);
