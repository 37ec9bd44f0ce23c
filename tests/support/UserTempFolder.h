// The user's temporary folder for one test: TMP names a fresh folder while the
// object lives (children started meanwhile inherit it), so whatever the
// program keeps under the temporary folder is seen apart from anything else,
// and goes with the test.
#pragma once

#include "support/Harness.h"
#include "support/TempDir.h"

#include <windows.h>

#include <string>

namespace gmtest {

class UserTempFolder {
public:
    UserTempFolder() : m_tmp(L"TMP", m_folder.Path().c_str()) {}
    UserTempFolder(const UserTempFolder &) = delete;
    UserTempFolder &operator=(const UserTempFolder &) = delete;

    const std::wstring &Path() const { return m_folder.Path(); }
    // Where the program is to keep the files it makes for itself, written out
    // by hand: "<temp>\Glyphmint\<process id>".
    std::wstring OwnFolder(DWORD processId = GetCurrentProcessId()) const {
        return m_folder.Path() + L"\\Glyphmint\\" + std::to_wstring(processId);
    }
    std::wstring OwnFile(const std::wstring &name, DWORD processId = GetCurrentProcessId()) const {
        return OwnFolder(processId) + L"\\" + name;
    }

private:
    TempDir m_folder;
    ScopedEnvironmentVariable m_tmp;
};

} // namespace gmtest
