#include "icon/StagedFile.h"

#include "classlib/String.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <new>
#include <vector>

namespace {

// Names for new files, never the same twice in one process: a set of files is
// written into one folder at once.
std::atomic<uint32_t> nextName{0};

} // namespace

std::wstring FullPathOf(const wchar_t *path) {
    const DWORD needed = GetFullPathNameW(path, 0, nullptr, nullptr);
    if (needed == 0) return {};
    std::wstring full(needed, L'\0');
    const DWORD got = GetFullPathNameW(path, needed, full.data(), nullptr);
    if (got == 0 || got >= needed) return {};
    full.resize(got);
    return full;
}

StagedFile::StagedFile(const std::wstring &target) : target_(target) {
    const size_t slash = target.find_last_of(L"\\/");
    if (slash == std::wstring::npos) {
        SetLastError(ERROR_INVALID_NAME);
        return;
    }
    const std::wstring folder = target.substr(0, slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::wstring candidate = folder + L"~glyphmint-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                 std::to_wstring(nextName++) + L".tmp";
        HANDLE h = CreateFileW(candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                               nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            file_.reset(h);
            path_ = std::move(candidate);
            return;
        }
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) return;
    }
}

StagedFile::~StagedFile() { Discard(); }

StagedFile::StagedFile(StagedFile &&other) noexcept
    : target_(std::move(other.target_)), path_(std::move(other.path_)), file_(std::move(other.file_)) {
    other.path_.clear();
}

StagedFile &StagedFile::operator=(StagedFile &&other) noexcept {
    if (this != &other) {
        Discard();
        target_ = std::move(other.target_);
        path_ = std::move(other.path_);
        file_ = std::move(other.file_);
        other.path_.clear();
    }
    return *this;
}

void StagedFile::Discard() {
    if (path_.empty()) return;
    file_.reset();
    DeleteFileW(path_.c_str());
    path_.clear();
}

bool StagedFile::Write(const void *bytes, size_t count) {
    const auto *at = static_cast<const uint8_t *>(bytes);
    while (count > 0) {
        if (!file_) return false;
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(count, std::numeric_limits<DWORD>::max()));
        DWORD written = 0;
        if (!WriteFile(file_.get(), at, chunk, &written, nullptr) || written != chunk) return false;
        at += chunk;
        count -= chunk;
    }
    return true;
}

bool StagedFile::Close() {
    if (!file_) return !path_.empty();
    return CloseHandle(file_.release()) != 0;
}

bool StagedFile::Commit(bool replace) {
    if (path_.empty() || !Close()) return false;
    if (!replace) {
        if (!MoveFileExW(path_.c_str(), target_.c_str(), 0)) return false;
        path_.clear();
        return true;
    }
    // Wine lets a rename replace a read-only file; Windows refuses, as a
    // direct write would. The user marked that file to be kept.
    const DWORD attributes = GetFileAttributesW(target_.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    if (!MoveFileExW(path_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING)) return false;
    path_.clear();
    return true;
}

std::wstring WriteFiles(std::span<const FileBytes> files, std::wstring *failedPath) {
    const auto failed = [failedPath](const std::wstring &path) {
        const DWORD error = GetLastError();
        if (failedPath) *failedPath = path;
        return error != ERROR_SUCCESS ? std::wstring(SystemErrorText(error)) : std::wstring(L"it could not be written");
    };
    std::vector<StagedFile> staged;
    try {
        staged.reserve(files.size());
    } catch (const std::bad_alloc &) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return failed(files.empty() ? std::wstring() : files.front().path);
    }
    // Each file is closed as soon as it is written: a set of many files holds
    // no more than one handle at a time.
    for (const FileBytes &file : files) {
        SetLastError(ERROR_SUCCESS);
        StagedFile next(file.path);
        if (!next || !next.Write(file.bytes.data(), file.bytes.size()) || !next.Close()) return failed(file.path);
        staged.push_back(std::move(next));
    }
    for (size_t i = 0; i < staged.size(); ++i) {
        SetLastError(ERROR_SUCCESS);
        if (!staged[i].Commit()) return failed(files[i].path);
    }
    return {};
}
