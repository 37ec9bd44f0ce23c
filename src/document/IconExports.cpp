// The icon document's other outputs: an .icns file (Save), a PNG set and the
// Store's assets, each from the images Save would write, built the same way.
#include "document/IconProject.h"

#include "classlib/String.h"
#include "icon/IcnsLayout.h"
#include "icon/IconEngine.h"
#include "icon/IconLayout.h"
#include "icon/IconPng.h"
#include "icon/PngSetNames.h"
#include "icon/StagedFile.h"
#include "icon/StoreAssets.h"

#include <algorithm>
#include <new>

namespace {

bool EndsWithNoCase(std::wstring_view text, std::wstring_view end) {
    return text.size() >= end.size() &&
           CompareStringOrdinal(text.data() + text.size() - end.size(), static_cast<int>(end.size()), end.data(),
                                static_cast<int>(end.size()), TRUE) == CSTR_EQUAL;
}

// The folder's last part, as a package names the folder its assets are in.
std::wstring LastPart(std::wstring folder) {
    while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
    const size_t slash = folder.find_last_of(L"\\/:");
    return slash == std::wstring::npos ? folder : folder.substr(slash + 1);
}

Outcome NotWritten(std::wstring path, std::wstring why) {
    Outcome outcome = Outcome::Of(Problem::NotWritten, std::move(path));
    outcome.detail = std::move(why);
    return outcome;
}

} // namespace

bool IconProject::SavesIcns() const { return EndsWithNoCase(m_savePath, L".icns"); }

std::vector<IconFormat> IconProject::FormatsToWrite() const {
    std::vector<IconFormat> formats;
    for (const IconImage &image : m_waitingImages) formats.push_back({image.width, image.height, image.colorBits});
    // Without a picture only the kept rows have an image (ImagesOfRows).
    for (const FormatListRow &row : m_rows)
        if (!m_picture.IsNull() || row.keptImage) formats.push_back(row.format);
    return formats;
}

Outcome IconProject::CheckSaveFormat() const {
    const std::vector<IconFormat> formats = FormatsToWrite();
    if (formats.empty()) return {};
    if (SavesIcns()) {
        std::vector<icnslayout::SetImage> set;
        for (const IconFormat &f : formats) set.push_back({f.width, f.height, f.colorBits});
        if (!icnslayout::ChooseImages(set).taken.empty()) return {};
        return Outcome::Of(Problem::NoIcnsImage, m_savePath);
    }
    for (const IconFormat &f : formats) {
        // A format no icon image can have is told of by the build, as always.
        if (iconlayout::IcoHoldsSize(f.width, f.height) ||
            !iconlayout::IconImageLayoutFor(f.width, f.height, f.colorBits))
            continue;
        Outcome refused = Outcome::Of(Problem::TooLargeForIco, m_savePath);
        refused.format = f;
        return refused;
    }
    return {};
}

std::wstring IconProject::PngSetName() const {
    const std::wstring stem = FileNameStem(m_savePath);
    return stem.empty() ? L"icon" : stem;
}

std::vector<std::wstring> IconProject::PngSetFiles(const std::wstring &folder, const std::wstring &name) const {
    std::vector<PngSetImage> images;
    for (const IconFormat &f : FormatsToWrite()) images.push_back({f.width, f.height, f.colorBits});
    std::vector<std::wstring> paths = PngSetFileNames(name, images);
    for (std::wstring &path : paths) path = PathInFolder(folder, path);
    return paths;
}

std::vector<std::wstring> IconProject::StoreAssetFiles(const std::wstring &folder) {
    std::vector<std::wstring> paths;
    for (const StoreAsset &asset : StoreAssetTable()) paths.push_back(PathInFolder(folder, asset.fileName));
    return paths;
}

Outcome IconProject::WriteExport(const std::wstring &folder, std::span<const std::wstring> paths,
                                 std::span<const std::vector<uint8_t>> bytes, bool replace) const {
    if (!replace) {
        const auto there = std::find_if(paths.begin(), paths.end(), [](const std::wstring &path) {
            return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
        });
        if (there != paths.end()) {
            Outcome exists = Outcome::Of(Problem::ExportFilesExist, *there);
            const auto others = std::count_if(there + 1, paths.end(), [](const std::wstring &path) {
                return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
            });
            exists.detail = std::to_wstring(others);
            return exists;
        }
    }
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    bool made = false;
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // A folder not there yet is made, as a save makes its file; only the last part of the path.
        if (!CreateDirectoryW(folder.c_str(), nullptr)) return NotWritten(folder, std::wstring(SystemErrorText(GetLastError())));
        made = true;
    } else if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return NotWritten(folder, L"it is a file, not a folder");
    }
    std::vector<FileBytes> files;
    for (size_t i = 0; i < paths.size() && i < bytes.size(); ++i) {
        const std::wstring full = FullPathOf(paths[i].c_str());
        if (full.empty()) {
            if (made) RemoveDirectoryW(folder.c_str());
            return NotWritten(paths[i], std::wstring(SystemErrorText(GetLastError())));
        }
        files.push_back({full, bytes[i]});
    }
    std::wstring failedPath;
    const std::wstring why = WriteFiles(files, &failedPath);
    if (why.empty()) return {};
    // Nothing half-done stays: the files are gone, and so is a folder made for them.
    if (made) RemoveDirectoryW(folder.c_str());
    return NotWritten(failedPath.empty() ? folder : failedPath, why);
}

Outcome IconProject::ExportPngSet(const std::wstring &folder, const std::wstring &name, bool replace) {
    std::vector<IconImage> built;
    const Outcome outcome = ImagesOfRows(built, {});
    if (!outcome.ok()) return outcome;
    if (m_waitingImages.empty() && built.empty()) return Outcome::Of(Problem::NothingToWrite);
    std::vector<std::vector<uint8_t>> pngs;
    try {
        for (const auto *images : {&m_waitingImages, &built})
            for (const IconImage &image : *images) {
                pngs.push_back(PngBytesOf(image));
                if (pngs.back().empty()) return NotWritten(folder, L"an image could not be encoded as PNG");
            }
    } catch (const std::bad_alloc &) {
        return NotWritten(folder, std::wstring(SystemErrorText(ERROR_NOT_ENOUGH_MEMORY)));
    }
    const std::vector<std::wstring> paths = PngSetFiles(folder, name);
    return WriteExport(folder, paths, pngs, replace);
}

Outcome IconProject::ExportStoreAssets(const std::wstring &folder, bool replace, std::wstring *manifestLines) {
    const std::vector<StoreAsset> table = StoreAssetTable();
    std::vector<uint32_t> sides;
    for (const StoreAsset &asset : table)
        if (std::find(sides.begin(), sides.end(), asset.side) == sides.end()) sides.push_back(asset.side);

    // Every side from the picture in one build, except a side whose row has a
    // picture of its own: that side from that picture alone.
    BuildChoices choices = m_choices;
    choices.keepProportions = true;
    choices.pngFor256 = false;
    const COLORREF transparent = ChosenTransparentColor();
    std::vector<IconFormat> fromSource;
    std::vector<std::pair<uint32_t, const CImage *>> own;
    for (uint32_t side : sides) {
        const auto row = std::find_if(m_rows.begin(), m_rows.end(), [side](const FormatListRow &r) {
            return r.picture && !r.fromModule && r.format.width == static_cast<int32_t>(side) &&
                   r.format.height == static_cast<int32_t>(side);
        });
        if (row != m_rows.end())
            own.push_back({side, row->picture.get()});
        else
            fromSource.push_back({static_cast<int32_t>(side), static_cast<int32_t>(side), 32});
    }
    const auto failed = [](const BuiltImages &built, const IconFormat &format) {
        Outcome outcome = Outcome::Of(Problem::ImageNotBuilt);
        outcome.failure = built.failure;
        outcome.format = format;
        return outcome;
    };
    std::vector<uint32_t> builtSides;
    std::vector<IconImage> images;
    if (!fromSource.empty()) {
        BuiltImages built = BuildImages(m_picture.GetHandle(), fromSource, transparent, choices);
        if (!built.ok()) return failed(built, fromSource[built.failedFormat]);
        for (size_t i = 0; i < fromSource.size(); ++i) {
            builtSides.push_back(static_cast<uint32_t>(fromSource[i].width));
            images.push_back(std::move(built.images[i]));
        }
    }
    for (const auto &[side, picture] : own) {
        const IconFormat format{static_cast<int32_t>(side), static_cast<int32_t>(side), 32};
        BuiltImages built = BuildImages(picture->GetHandle(), {&format, 1}, transparent, choices);
        if (!built.ok()) return failed(built, format);
        builtSides.push_back(side);
        images.push_back(std::move(built.images.front()));
    }

    std::vector<std::vector<uint8_t>> pngOfSide(images.size());
    std::vector<std::vector<uint8_t>> pngs;
    try {
        for (size_t i = 0; i < images.size(); ++i) {
            pngOfSide[i] = PngBytesOf(images[i]);
            if (pngOfSide[i].empty()) return NotWritten(folder, L"an image could not be encoded as PNG");
        }
        for (const StoreAsset &asset : table) {
            const size_t at = static_cast<size_t>(
                std::find(builtSides.begin(), builtSides.end(), asset.side) - builtSides.begin());
            pngs.push_back(pngOfSide[at]);
        }
    } catch (const std::bad_alloc &) {
        return NotWritten(folder, std::wstring(SystemErrorText(ERROR_NOT_ENOUGH_MEMORY)));
    }
    Outcome written = WriteExport(folder, StoreAssetFiles(folder), pngs, replace);
    if (written.ok() && manifestLines) {
        *manifestLines = StoreManifestLines(LastPart(folder), PngSetName());
    }
    return written;
}
