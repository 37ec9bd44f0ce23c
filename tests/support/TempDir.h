// A fresh temporary folder for one test, removed with its contents at the end.
// Header-only, so that test programs without the GUI harness can use it.
#pragma once

#include <windows.h>

#include <atomic>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace gmtest {

// A fresh folder under the system's temporary folder, removed with its contents
// at the end. When the folder cannot be made the constructor throws, which fails
// the test that wanted it: a path is never empty (the drive's root).
class TempDir {
public:
    TempDir() {
        wchar_t base[MAX_PATH + 1] = {};
        const DWORD n = ::GetTempPathW(MAX_PATH, base);
        if (n == 0 || n > MAX_PATH)
            throw std::runtime_error("TempDir: no temporary folder (GetTempPath failed, error " +
                                     std::to_string(::GetLastError()) + ")");
        // One counter for the whole program: the constructor is inline.
        static std::atomic<int> counter{0};
        // Only a name already taken is worth another try, and only a few.
        for (int attempt = 0; attempt < 20; ++attempt) {
            std::wstring candidate = std::wstring(base) + L"glyphmint-test-" +
                                     std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(counter++);
            if (::CreateDirectoryW(candidate.c_str(), nullptr)) {
                m_path = candidate;
                return;
            }
            const DWORD error = ::GetLastError();
            if (error != ERROR_ALREADY_EXISTS)
                throw std::runtime_error("TempDir: cannot make a folder in the temporary folder (error " +
                                         std::to_string(error) + ")");
        }
        throw std::runtime_error("TempDir: every folder name tried is taken");
    }
    ~TempDir() {
        if (m_path.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(std::filesystem::path(m_path), ec);
    }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const std::wstring &Path() const { return m_path; }
    std::wstring File(const std::wstring &name) const { return m_path + L"\\" + name; }

private:
    std::wstring m_path;
};

} // namespace gmtest
