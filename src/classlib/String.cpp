#include "classlib/String.h"

#include <cwchar>
#include <vector>

void CString::FormatV(const wchar_t *fmt, va_list args) {
    // The runtime's own _vsnwprintf, not the C99 one: its %s is a wide string.
    std::vector<wchar_t> buf(256);
    for (;;) {
        va_list copy;
        va_copy(copy, args);
        const int n = ::_vsnwprintf(buf.data(), buf.size(), fmt, copy);
        va_end(copy);
        if (n >= 0 && static_cast<size_t>(n) < buf.size()) {
            assign(buf.data(), static_cast<size_t>(n));
            return;
        }
        if (buf.size() >= (size_t{1} << 24)) {
            clear();
            return;
        }
        buf.resize(buf.size() * 2);
    }
}

CString CString::Formatted(const wchar_t *fmt, ...) {
    CString s;
    va_list args;
    va_start(args, fmt);
    s.FormatV(fmt, args);
    va_end(args);
    return s;
}

bool CString::LoadString(UINT id) {
    // With a zero length LoadStringW lends a pointer to the resource text itself.
    const wchar_t *text = nullptr;
    const int len = ::LoadStringW(::GetModuleHandleW(nullptr), id, reinterpret_cast<LPWSTR>(&text), 0);
    if (len <= 0 || !text) {
        clear();
        return false;
    }
    assign(text, static_cast<size_t>(len));
    return true;
}

CString SystemErrorText(DWORD error) {
    wchar_t *text = nullptr;
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                 FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, error, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    CString reason = n && text ? CString(text) : CString::Formatted(L"Error %lu.", error);
    if (text) LocalFree(text);
    while (!reason.empty() && (reason.back() == L'\n' || reason.back() == L'\r' || reason.back() == L' '))
        reason.pop_back();
    return reason;
}

std::wstring ModuleFilePath(HMODULE module) {
    // The length is known only once a buffer was large enough.
    for (DWORD size = MAX_PATH + 1; size <= 32768 * 2; size *= 2) {
        std::wstring path(size, L'\0');
        const DWORD n = ::GetModuleFileNameW(module, path.data(), size);
        if (n == 0) return {};
        if (n < size) return path.substr(0, n);
    }
    return {};
}

std::wstring TempFolderPath() {
    const DWORD size = ::GetTempPathW(0, nullptr);
    if (size == 0) return {};
    std::wstring path(size, L'\0');
    const DWORD n = ::GetTempPathW(size, path.data());
    return n > 0 && n < size ? path.substr(0, n) : std::wstring();
}

std::wstring WindowsFolderPath() {
    const UINT size = ::GetWindowsDirectoryW(nullptr, 0);
    if (size == 0) return {};
    std::wstring path(size, L'\0');
    const UINT n = ::GetWindowsDirectoryW(path.data(), size);
    return n > 0 && n < size ? path.substr(0, n) : std::wstring();
}
