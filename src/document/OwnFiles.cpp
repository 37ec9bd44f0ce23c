#include "document/OwnFiles.h"

#include "classlib/String.h"

#include <vector>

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

// Every file in the folder, then the folder. The program writes only files
// there; a folder inside is removed only when empty.
void RemoveFolderAndFiles(const std::wstring &folder) {
    WIN32_FIND_DATAW found{};
    {
        const FolderSearch search(folder + L"\\*", found);
        for (bool more = search.Found(); more; more = search.Next(found)) {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring path = folder + L'\\' + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveDirectoryW(path.c_str());
            else
                DeleteFileW(path.c_str());
        }
    }
    RemoveDirectoryW(folder.c_str());
}

// Whether a process of that id runs. A process that cannot be opened for
// another reason than its absence (another user's) counts as running: its
// folder is never taken.
bool ProcessRuns(DWORD id) {
    const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, id);
    if (!process) return GetLastError() != ERROR_INVALID_PARAMETER;
    const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return running;
}

// The folders under shared of processes that no longer run, with their files.
// An id reused since by another process keeps its folder until that one ends.
void RemoveFoldersOfEndedCopies(const std::wstring &shared) {
    std::vector<std::wstring> ended;
    WIN32_FIND_DATAW found{};
    {
        const FolderSearch search(shared + L"\\*", found);
        for (bool more = search.Found(); more; more = search.Next(found)) {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
            const std::optional<DWORD> owner = OwnerOfFolderName(found.cFileName);
            if (owner && *owner != GetCurrentProcessId() && !ProcessRuns(*owner)) ended.emplace_back(found.cFileName);
        }
    }
    for (const std::wstring &name : ended) RemoveFolderAndFiles(shared + L'\\' + name);
}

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

std::optional<DWORD> OwnerOfFolderName(std::wstring_view name) {
    if (name.empty() || name.size() > 10 || (name[0] == L'0' && name.size() > 1)) return std::nullopt;
    unsigned long long id = 0;
    for (const wchar_t c : name) {
        if (c < L'0' || c > L'9') return std::nullopt;
        id = id * 10 + static_cast<unsigned>(c - L'0');
    }
    if (id > 0xFFFFFFFFull) return std::nullopt;
    return static_cast<DWORD>(id);
}

OwnFilePath OwnFolder::Place(std::wstring_view name) {
    std::wstring folder = m_path;
    const bool firstUse = folder.empty();
    if (firstUse) {
        const std::wstring temp = TempFolder();
        // Never a relative path: that would be the current folder again.
        if (temp.empty()) return {std::wstring(name), ERROR_PATH_NOT_FOUND};
        folder = OwnFolderPath(temp, GetCurrentProcessId());
    }
    OwnFilePath file{folder + L'\\' + std::wstring(name)};
    // The parent is shared by every copy and stays; only this process's folder is its own.
    // Both are made again when someone removed them since.
    const std::wstring shared = folder.substr(0, folder.rfind(L'\\'));
    file.error = MakeFolder(shared);
    if (!file.error && firstUse) RemoveFoldersOfEndedCopies(shared);
    if (!file.error) file.error = MakeFolder(folder);
    if (!file.error) m_path = folder;
    return file;
}

void OwnFolder::Remove() {
    if (m_path.empty()) return;
    RemoveFolderAndFiles(m_path);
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
