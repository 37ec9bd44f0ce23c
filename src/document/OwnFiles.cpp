#include "document/OwnFiles.h"

#include "classlib/String.h"

namespace {

// Made now or made before, as a folder: a file of that name is in the way.
DWORD MakeFolder(const std::wstring &path) {
    if (CreateDirectoryW(path.c_str(), nullptr)) return 0;
    const DWORD error = GetLastError();
    if (error != ERROR_ALREADY_EXISTS) return error;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 0 : error;
}

std::wstring TempFolder() { return TempFolderPath(); }

// FindFirstFile's search, closed with FindClose when the scope ends.
class FolderSearch {
public:
    FolderSearch(const std::wstring &pattern, WIN32_FIND_DATAW &found)
        : m_search(FindFirstFileW(pattern.c_str(), &found)) {}
    ~FolderSearch() {
        if (m_search != INVALID_HANDLE_VALUE) FindClose(m_search);
    }
    FolderSearch(const FolderSearch &) = delete;
    FolderSearch &operator=(const FolderSearch &) = delete;
    bool Found() const { return m_search != INVALID_HANDLE_VALUE; }
    bool Next(WIN32_FIND_DATAW &found) const { return FindNextFileW(m_search, &found) != FALSE; }

private:
    HANDLE m_search;
};

bool SamePath(const std::wstring &a, const std::wstring &b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

} // namespace

std::wstring OwnFolderPath(std::wstring_view tempFolder, DWORD processId) {
    std::wstring path(tempFolder);
    if (!path.empty() && path.back() != L'\\') path += L'\\';
    return path + L"Glyphmint\\" + std::to_wstring(processId);
}

OwnFilePath OwnFolder::Place(std::wstring_view name) {
    std::wstring folder = m_path;
    if (folder.empty()) {
        const std::wstring temp = TempFolder();
        // Never a relative path: that would be the current folder again.
        if (temp.empty()) return {std::wstring(name), ERROR_PATH_NOT_FOUND};
        folder = OwnFolderPath(temp, GetCurrentProcessId());
    }
    OwnFilePath file{folder + L'\\' + std::wstring(name)};
    // The parent is shared by every copy and stays; only this process's folder is its own.
    // Both are made again when someone removed them since.
    file.error = MakeFolder(folder.substr(0, folder.rfind(L'\\')));
    if (!file.error) file.error = MakeFolder(folder);
    if (!file.error) m_path = folder;
    return file;
}

void OwnFolder::Remove() {
    if (m_path.empty()) return;
    WIN32_FIND_DATAW found{};
    const FolderSearch search(m_path + L"\\*", found);
    for (bool more = search.Found(); more; more = search.Next(found)) {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring path = m_path + L'\\' + name;
        // The program writes only files here; a folder is removed only when empty.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            RemoveDirectoryW(path.c_str());
        else
            DeleteFileW(path.c_str());
    }
    RemoveDirectoryW(m_path.c_str());
    m_path.clear();
}

OwnFile &OwnFile::operator=(OwnFile &&other) noexcept {
    if (this != &other) {
        reset(std::move(other.m_path));
        other.m_path.clear();
    }
    return *this;
}

void OwnFile::reset(std::wstring path) {
    if (!m_path.empty() && !SamePath(m_path, path)) DeleteFileW(m_path.c_str());
    m_path = std::move(path);
}
