// Checking an icon: the report of icocheck (icon/IcoCheck.h) in the
// document's words, for an icon file on disk (glyphmint-cli --check) and, in
// IconProject::CheckIcon, for the icon the rows would make.
#pragma once

#include "document/Outcome.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The lines of the check of an icon file's bytes (one per image, then the
// warnings) and how many are warnings; false for bytes the picture loader refuses.
bool CheckIconBytes(const uint8_t *bytes, size_t size, std::vector<std::wstring> &lines, size_t *warnings);

// The same for the icon file at path; the outcome says why there is no report.
Outcome CheckIconFile(const std::wstring &path, std::vector<std::wstring> &lines, size_t *warnings);
