// Writing a file so that a failure never leaves half of one: the bytes go to
// a new file beside the target, which is moved over the target only once it is
// complete and closed. Whatever has not been committed is removed. The .ico
// writer, the .icns writer and the PNG sets all write this way.
#pragma once

#include "classlib/Handles.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// The full path of path as the system resolves it; empty when it cannot.
std::wstring FullPathOf(const wchar_t *path);

class StagedFile {
public:
    StagedFile() = default;
    // A new file in the target's folder (target a full path); empty, with the
    // system's error set, when none can be made there.
    explicit StagedFile(const std::wstring &target);
    ~StagedFile();
    StagedFile(StagedFile &&other) noexcept;
    StagedFile &operator=(StagedFile &&other) noexcept;
    StagedFile(const StagedFile &) = delete;
    StagedFile &operator=(const StagedFile &) = delete;

    explicit operator bool() const { return !path_.empty(); }
    // The open file; null once it is closed.
    HANDLE handle() const { return file_.get(); }
    // Appends bytes; false when the file is closed or not all of them were written.
    bool Write(const void *bytes, size_t count);
    // Closes the file; false when closing failed. Commit closes it too.
    bool Close();
    // Closes the file and moves it over the target (a file there is replaced,
    // unless it is read-only). False, with the system's error, when it cannot.
    // Without replace, the move itself refuses any file there
    // (ERROR_ALREADY_EXISTS), also one made since any earlier look.
    bool Commit(bool replace = true);

private:
    void Discard();

    std::wstring target_;
    std::wstring path_;
    gm::File file_;
};

// A whole file's bytes.
struct FileBytes {
    std::wstring path; // full path
    std::span<const uint8_t> bytes;
};

// Writes every file, all of them first beside their targets and only then
// moved over them, in order. Empty when all were written; otherwise why not,
// in words (the system's text), with the file it concerns in failedPath. A
// failure while writing leaves every target as it was.
std::wstring WriteFiles(std::span<const FileBytes> files, std::wstring *failedPath = nullptr);
