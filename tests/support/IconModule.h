// The modules the tests of icons from executables read: the test build's own
// glyph_test_icons.dll (drawn by tests/iconmodule/make_icon_module.py) and
// Wine's shell32.dll. The helpers read resources straight through the
// platform, as an oracle apart from the program's own module reader.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace gmtest {

// Beside the running test program.
inline std::wstring TestIconModulePath() {
    wchar_t exe[MAX_PATH + 1] = {};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring path(exe);
    return path.substr(0, path.rfind(L'\\') + 1) + L"glyph_test_icons.dll";
}

inline std::wstring SystemModulePath(const wchar_t *name) {
    wchar_t dir[MAX_PATH + 1] = {};
    GetSystemDirectoryW(dir, MAX_PATH);
    return std::wstring(dir) + L"\\" + name;
}

// A module loaded as data for one scope.
class DataModule {
public:
    explicit DataModule(const std::wstring &path)
        : m_module(LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {}
    ~DataModule() {
        if (m_module) FreeLibrary(m_module);
    }
    DataModule(const DataModule &) = delete;
    DataModule &operator=(const DataModule &) = delete;
    HMODULE get() const { return m_module; }

    // The bytes of one resource; empty when there is none.
    std::vector<uint8_t> Resource(const wchar_t *name, const wchar_t *type) const {
        HRSRC found = m_module ? FindResourceW(m_module, name, type) : nullptr;
        HGLOBAL loaded = found ? LoadResource(m_module, found) : nullptr;
        const auto *bytes = loaded ? static_cast<const uint8_t *>(LockResource(loaded)) : nullptr;
        if (!bytes) return {};
        return std::vector<uint8_t>(bytes, bytes + SizeofResource(m_module, found));
    }

    // Every icon group name the module declares: numbers as "#N", strings as they are.
    std::vector<std::wstring> IconGroupNames() const {
        std::vector<std::wstring> names;
        if (m_module) EnumResourceNamesW(m_module, RT_GROUP_ICON, AddName, reinterpret_cast<LONG_PTR>(&names));
        return names;
    }

    // The icon ids of a group, read from its entries (offset 12 of each 14-byte entry).
    std::vector<uint16_t> GroupIconIds(const wchar_t *group) const {
        const auto bytes = Resource(group, RT_GROUP_ICON);
        std::vector<uint16_t> ids;
        if (bytes.size() < 6) return ids;
        const size_t count = bytes[4] | bytes[5] << 8;
        for (size_t i = 0; i < count && 6 + 14 * (i + 1) <= bytes.size(); ++i)
            ids.push_back(static_cast<uint16_t>(bytes[6 + 14 * i + 12] | bytes[6 + 14 * i + 13] << 8));
        return ids;
    }

private:
    // A lambda would not do: 32-bit callbacks are stdcall.
    static BOOL CALLBACK AddName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR names) {
        reinterpret_cast<std::vector<std::wstring> *>(names)->push_back(
            IS_INTRESOURCE(name) ? L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(name)) : name);
        return TRUE;
    }

    HMODULE m_module;
};

inline bool StartsWithPng(const std::vector<uint8_t> &bytes) {
    return bytes.size() >= 8 && std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8) == 0;
}

// The image bytes as an .ico file must hold them: biSizeImage (bytes 20 to 23)
// 0 for a bitmap, a PNG unchanged.
inline std::vector<uint8_t> AsSavedInIcoFile(std::vector<uint8_t> bytes) {
    if (!StartsWithPng(bytes) && bytes.size() >= 24) std::memset(bytes.data() + 20, 0, 4);
    return bytes;
}

} // namespace gmtest
