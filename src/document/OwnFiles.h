// Where the files the program makes for itself go: the screen capture's
// bitmap and each download. Never the current folder: the open dialogs move it
// to the user's own folders (and started from a shortcut it is the install
// folder), where a file of the same name would be replaced. Instead a folder
// of this process under the user's temporary folder,
//
//     %TEMP%\Glyphmint\<process id>
//
// one per process, so two copies running at once never write or delete each
// other's files. A copy that crashed or was ended from outside leaves its
// folder behind: the first use of the folder by a later copy removes those of
// processes that no longer run (never one of a process that runs). The window
// and glyphmint-cli both take their paths here.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

// The folder for a temporary folder as GetTempPath gives it (with or without
// its final backslash) and a process id: "<temp>\Glyphmint\<id>".
std::wstring OwnFolderPath(std::wstring_view tempFolder, DWORD processId);

// The process id a folder of that name under "<temp>\Glyphmint" belongs to:
// the id as OwnFolderPath writes it (decimal digits, no leading zero); nothing
// for any other name, which is no folder of ours.
std::optional<DWORD> OwnerOfFolderName(std::wstring_view name);

// A file's place in the folder: its full path, also when the folder could not
// be made (for the message), and the system's error code when it could not.
struct OwnFilePath {
    std::wstring path;
    DWORD error = 0;
    bool ok() const { return error == 0; }
};

// This process's folder, made when a file is first placed in it. When it goes
// (or Remove is called) every file in it goes along, and the folder itself.
class OwnFolder {
public:
    OwnFolder() = default;
    ~OwnFolder() { Remove(); }
    OwnFolder(const OwnFolder &) = delete;
    OwnFolder &operator=(const OwnFolder &) = delete;

    // Where a file of this plain name goes, the folder made (its parent too)
    // when missing. The first time, the folders of ended copies go.
    OwnFilePath Place(std::wstring_view name);
    // Every file left in the folder, and the folder; the next Place makes it again.
    void Remove();

private:
    // Once made, so the folder is found again whatever the temporary folder says by then.
    std::wstring m_path;
};

// One file the program made, deleted when its owner lets it go. Move-only.
// Owning a path the owner already holds (a download of the same name,
// written anew over the old one) keeps the file.
class OwnFile {
public:
    OwnFile() = default;
    explicit OwnFile(std::wstring path) : m_path(std::move(path)) {}
    ~OwnFile() { reset(); }
    OwnFile(OwnFile &&other) noexcept : m_path(std::move(other.m_path)) { other.m_path.clear(); }
    OwnFile &operator=(OwnFile &&other) noexcept;
    OwnFile(const OwnFile &) = delete;
    OwnFile &operator=(const OwnFile &) = delete;

    const std::wstring &get() const { return m_path; }
    // Deletes the file held, unless it is path, and holds path.
    void reset(std::wstring path = {});

private:
    std::wstring m_path;
};
