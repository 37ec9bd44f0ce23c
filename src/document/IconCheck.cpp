#include "document/IconCheck.h"

#include "icon/IcoCheck.h"
#include "icon/IcoPicture.h"

#include <windows.h>

bool CheckIconBytes(const uint8_t *bytes, size_t size, std::vector<std::wstring> &lines, size_t *warnings) {
    lines.clear();
    if (warnings) *warnings = 0;
    const auto report = icocheck::CheckIcoFile(bytes, size);
    if (!report) return false;
    // The report is ASCII.
    for (const std::string &line : report->lines) lines.emplace_back(line.begin(), line.end());
    if (warnings) *warnings = report->warnings;
    return true;
}

Outcome CheckIconFile(const std::wstring &path, std::vector<std::wstring> &lines, size_t *warnings) {
    lines.clear();
    if (warnings) *warnings = 0;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        Outcome outcome = Outcome::Of(Problem::IconUnreadable, path);
        outcome.systemError = attributes == INVALID_FILE_ATTRIBUTES ? GetLastError() : 0;
        return outcome;
    }
    // Read as the picture loader reads an icon file, with its limit on size.
    const auto file = ReadIcoFileBytes(path.c_str());
    if (!file) {
        Outcome outcome = Outcome::Of(Problem::IconUnreadable, path);
        outcome.systemError = GetLastError();
        if (outcome.systemError == ERROR_SUCCESS) outcome.problem = Problem::NotAnIcon;
        return outcome;
    }
    if (!CheckIconBytes(file->data(), file->size(), lines, warnings)) return Outcome::Of(Problem::NotAnIcon, path);
    return {};
}
