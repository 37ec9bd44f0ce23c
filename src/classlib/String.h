// CString: std::wstring with printf-style formatting and string resources.
#pragma once

#include <windows.h>

#include <cstdarg>
#include <string>

class CString : public std::wstring {
public:
    CString() = default;
    CString(const wchar_t *text) : std::wstring(text ? text : L"") {}
    CString(const std::wstring &text) : std::wstring(text) {}
    CString(std::wstring &&text) : std::wstring(std::move(text)) {}

    // printf formatting with the Windows runtime's rules: %s takes a wide string.
    static CString Formatted(const wchar_t *fmt, ...);

    // The string resource of this module; false (and empty) when there is none.
    bool LoadString(UINT id);

private:
    void FormatV(const wchar_t *fmt, va_list args);
};

// The system's own description of an error code, without the trailing line break.
CString SystemErrorText(DWORD error);

// Paths the system gives, whatever their length (long paths included); empty
// when it gives none.
std::wstring ModuleFilePath(HMODULE module);
std::wstring TempFolderPath(); // with its trailing backslash, as GetTempPath gives it
std::wstring WindowsFolderPath();
