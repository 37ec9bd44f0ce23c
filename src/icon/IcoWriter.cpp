// The .ico writer of CIconEngine: a directory, one entry per image, then every
// image's bytes as held in memory.
#include "icon/IconEngine.h"

#include "classlib/Handles.h"
#include "icon/IconLayout.h"
#include "icon/ModuleIconFormat.h"

#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

bool WriteAll(HANDLE file, const void *bytes, DWORD count) {
    DWORD written = 0;
    return WriteFile(file, bytes, count, &written, nullptr) && written == count;
}

// A PNG image (taken from a module) has no bitmap header: it is written whole,
// and its entry says 1 plane at its own depth.
bool IsPng(const IconImage &image) { return moduleicon::IsPngImage(image.imageBytes, image.imageSize); }

// The entry of a bitmap image is read from its own header and a patched copy of
// it is written, so the header must be the first bytes of a block at least that long.
bool HoldsImageBytes(const IconImage &image) {
    return image.imageBytes && (IsPng(image) || (image.imageSize >= iconlayout::kInfoHeaderBytes &&
                                                 reinterpret_cast<const BYTE *>(image.header) == image.imageBytes));
}

std::wstring FullPath(const wchar_t *path) {
    const DWORD needed = GetFullPathNameW(path, 0, nullptr, nullptr);
    if (needed == 0) return {};
    std::wstring full(needed, L'\0');
    const DWORD got = GetFullPathNameW(path, needed, full.data(), nullptr);
    if (got == 0 || got >= needed) return {};
    full.resize(got);
    return full;
}

// The new file is written beside the target and moved over it only once it is
// complete and closed: a failed write must not destroy the user's previous file
// nor leave a half-written one. Whatever has not been committed is removed.
class TempFile {
public:
    explicit TempFile(const std::wstring &target) {
        const size_t slash = target.find_last_of(L"\\/");
        if (slash == std::wstring::npos) return;
        const std::wstring folder = target.substr(0, slash + 1);
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::wstring candidate = folder + L"~glyphmint-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                     std::to_wstring(attempt) + L".tmp";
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
    ~TempFile() {
        if (path_.empty()) return;
        file_.reset();
        DeleteFileW(path_.c_str());
    }
    TempFile(const TempFile &) = delete;
    TempFile &operator=(const TempFile &) = delete;

    HANDLE handle() const { return file_.get(); }
    explicit operator bool() const { return static_cast<bool>(file_); }

    bool Commit(const std::wstring &target) {
        if (!CloseHandle(file_.release())) return false;
        // Wine lets a rename replace a read-only file; Windows refuses, as a
        // direct write would. The user marked that file to be kept.
        const DWORD attributes = GetFileAttributesW(target.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return false;
        }
        if (!MoveFileExW(path_.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) return false;
        path_.clear();
        return true;
    }

private:
    std::wstring path_;
    gm::File file_;
};

// The image's header as the file stores it: biSizeImage 0.
BITMAPINFOHEADER WrittenHeader(const IconImage &image) {
    BITMAPINFOHEADER header = *image.header;
    header.biSizeImage = 0;
    return header;
}

// The image's directory entry: its own size, and its header's planes and bit
// count (a PNG's: 1 plane at its depth).
std::array<uint8_t, iconlayout::kIcoEntryBytes> EntryOf(const IconImage &image, uint32_t offset) {
    const bool png = IsPng(image);
    return iconlayout::IcoDirectoryEntry({image.width, image.height, png ? moduleicon::kPngPlanes : image.header->biPlanes,
                                          png ? static_cast<uint16_t>(image.colorBits) : image.header->biBitCount,
                                          image.imageSize, offset});
}

// The sizes and offsets of a set the format can describe, its records all
// holding their bytes; nullopt otherwise.
std::optional<std::vector<uint32_t>> OffsetsOf(std::span<const IconImage> images) {
    if (images.size() > iconlayout::kIcoMaxImages) return std::nullopt;
    std::vector<uint32_t> sizes(images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        if (!HoldsImageBytes(images[i])) return std::nullopt;
        sizes[i] = images[i].imageSize;
    }
    return iconlayout::IcoImageOffsets(sizes.data(), sizes.size());
}

} // namespace

bool CIconEngine::WriteDirectoryHeader(HANDLE file, uint16_t imageCount) {
    const auto header = iconlayout::IcoDirectoryHeader(imageCount);
    return WriteAll(file, &header[0], 2) && WriteAll(file, &header[2], 2) && WriteAll(file, &header[4], 2);
}

bool CIconEngine::SaveIconFile(const wchar_t *path, const IconResource &set) {
    if (set.imageCount != 0 && !set.images) return false;
    return SaveIconFile(path, std::span<const IconImage>(set.images, set.imageCount));
}

bool CIconEngine::SaveIconFile(const wchar_t *path, std::span<const IconImage> images) {
    if (!path || !*path) return false;
    // A set the format cannot describe, or a record without its bytes, is
    // refused before any file is touched.
    const auto offsets = OffsetsOf(images);
    if (!offsets) return false;
    const uint32_t count = static_cast<uint32_t>(images.size());

    const std::wstring target = FullPath(path);
    if (target.empty()) return false;
    TempFile temp(target);
    if (!temp) return false;

    if (!WriteDirectoryHeader(temp.handle(), static_cast<uint16_t>(count))) return false;
    for (uint32_t i = 0; i < count; ++i) {
        const auto entry = EntryOf(images[i], (*offsets)[i]);
        if (!WriteAll(temp.handle(), entry.data(), static_cast<DWORD>(entry.size()))) return false;
    }
    for (const IconImage &image : images) {
        // A PNG image has no biSizeImage: its bytes go out as they are.
        if (IsPng(image)) {
            if (!WriteAll(temp.handle(), image.imageBytes, image.imageSize)) return false;
            continue;
        }
        const BITMAPINFOHEADER header = WrittenHeader(image);
        if (!WriteAll(temp.handle(), &header, iconlayout::kInfoHeaderBytes) ||
            !WriteAll(temp.handle(), image.imageBytes + iconlayout::kInfoHeaderBytes,
                      image.imageSize - iconlayout::kInfoHeaderBytes))
            return false;
    }
    return temp.Commit(target);
}

std::optional<std::vector<uint8_t>> CIconEngine::IconFileBytes(std::span<const IconImage> images) {
    const auto offsets = OffsetsOf(images);
    if (!offsets) return std::nullopt;
    uint64_t total = iconlayout::kIcoHeaderBytes + uint64_t{iconlayout::kIcoEntryBytes} * images.size();
    for (const IconImage &image : images) total += image.imageSize;
    if (total > SIZE_MAX) return std::nullopt;
    std::vector<uint8_t> file;
    file.reserve(static_cast<size_t>(total));
    const auto header = iconlayout::IcoDirectoryHeader(static_cast<uint16_t>(images.size()));
    file.insert(file.end(), header.begin(), header.end());
    for (size_t i = 0; i < images.size(); ++i) {
        const auto entry = EntryOf(images[i], (*offsets)[i]);
        file.insert(file.end(), entry.begin(), entry.end());
    }
    for (const IconImage &image : images) {
        const size_t at = file.size();
        file.insert(file.end(), image.imageBytes, image.imageBytes + image.imageSize);
        if (!IsPng(image)) {
            const BITMAPINFOHEADER written = WrittenHeader(image);
            std::memcpy(file.data() + at, &written, iconlayout::kInfoHeaderBytes);
        }
    }
    return file;
}
