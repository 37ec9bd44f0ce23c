// Which source a file named without an open dialog goes to (dropped on the
// window, or named on the command line): the source whose open dialog lists
// it. Decided by the dialogs' own filters, so the two can never disagree.
#pragma once

#include <string_view>

// The open dialogs' filters, as the dialogs show them.
inline constexpr wchar_t kPictureFilter[] =
    L"Picture Files(*.jpg, *.bmp, *.gif, *.png, *.ico, *.tif)|"
    L"*.jpg; *.jpeg; *.jpe; *.jfif; *.bmp; *.gif; *.png; *.ico; *.tif; *.tiff||";
inline constexpr wchar_t kModuleFilter[] = L"Exe Files(*.exe, *.dll, *.ocx, *.*)|*.exe; *.dll; *.ocx; *.*||";

enum class SourceFileKind { Picture, Module };

// Whether the first pattern list of a filter ("Text|*.a; *.b|...") lists the
// file named at the end of path. Patterns are "*.*" or "*.ext"; extensions
// compare without regard to ASCII case, as the file system does.
bool FilterListsFile(std::wstring_view filter, std::wstring_view path);

// A picture when the picture dialog lists it; every other file is a module,
// since the module dialog also lists *.*.
SourceFileKind SourceFileKindOf(std::wstring_view path);
