// The display's dpi for the programs a test starts: Wine reads it from the
// registry when a process starts (LogPixels under HKCU\Control Panel\Desktop,
// and HKCC\Software\Fonts for its fonts), so a program started while a scope
// lives is drawn at that dpi; the test program itself keeps its own.
// Header-only, so that test programs without the GUI harness can use it.
#pragma once

#include <windows.h>

#include <optional>
#include <stdexcept>
#include <string>

namespace gmtest {

class DisplayDpiScope {
public:
    explicit DisplayDpiScope(DWORD dpi) {
        for (Setting &s : m_settings) {
            s.before = Read(s);
            Write(s, dpi);
        }
    }
    // The values as they were (none where there was none).
    ~DisplayDpiScope() {
        for (Setting &s : m_settings) {
            if (s.before) Write(s, *s.before);
            else ::RegDeleteKeyValueW(s.root, s.key, L"LogPixels");
        }
    }
    DisplayDpiScope(const DisplayDpiScope &) = delete;
    DisplayDpiScope &operator=(const DisplayDpiScope &) = delete;

private:
    struct Setting {
        HKEY root;
        const wchar_t *key;
        std::optional<DWORD> before;
    };
    static std::optional<DWORD> Read(const Setting &s) {
        DWORD value = 0, size = sizeof(value), type = 0;
        if (::RegGetValueW(s.root, s.key, L"LogPixels", RRF_RT_REG_DWORD, &type, &value, &size) != ERROR_SUCCESS)
            return std::nullopt;
        return value;
    }
    static void Write(const Setting &s, DWORD dpi) {
        if (::RegSetKeyValueW(s.root, s.key, L"LogPixels", REG_DWORD, &dpi, sizeof(dpi)) != ERROR_SUCCESS)
            throw std::runtime_error("DisplayDpiScope: cannot set LogPixels to " + std::to_string(dpi));
    }
    Setting m_settings[2] = {{HKEY_CURRENT_USER, L"Control Panel\\Desktop", std::nullopt},
                             {HKEY_CURRENT_CONFIG, L"Software\\Fonts", std::nullopt}};
};

} // namespace gmtest
