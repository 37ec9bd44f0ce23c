#include "icon/IcoCheck.h"

#include "icon/IcoFileImages.h"
#include "icon/IconLayout.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <tuple>

namespace icocheck {
namespace {

using icofile::FileImage;
using icofile::ImageState;

std::string Size(int64_t width, int64_t height) { return std::to_string(width) + "x" + std::to_string(height); }

// An image's own size and depth, as its bytes say (not its directory entry).
struct OwnFormat {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bits = 0; // 0: not known (a PNG of no valid depth)
    bool png = false;
    // The bytes the image needs, by its header or its PNG chunks; none for a
    // PNG whose chunks run past its entry's bytes.
    std::optional<uint64_t> ownBytes;
};

std::optional<OwnFormat> OwnFormatOf(const uint8_t *file, const FileImage &image) {
    const uint8_t *bytes = file + image.offset;
    if (image.state == ImageState::Readable && image.parts->form == moduleicon::ImageForm::Png)
        return OwnFormat{image.parts->width, image.parts->height, icofile::PngBitsPerPixel(bytes, image.size), true,
                         icofile::PngEnd(bytes, image.size)};
    if (image.state != ImageState::Readable && image.state != ImageState::NoAndMask) return std::nullopt;
    const auto extent = moduleicon::BitmapExtentOf(bytes, image.size);
    if (!extent) return std::nullopt;
    return OwnFormat{extent->width, extent->height, extent->colorBits, false, extent->end};
}

// The depth a directory entry states: its bit count (times its planes), or
// for a bit count of 0 what its colour count implies; 0 when it states none.
int64_t EntryBits(const icofile::DirectoryEntry &entry) {
    if (entry.bitCount != 0) return int64_t{entry.bitCount} * std::max<int64_t>(entry.planes, 1);
    switch (entry.colorCount) {
    case 2: return 1;
    case 4: return 2;
    case 16: return 4;
    default: return 0;
    }
}

// A side as a directory entry's byte holds it: 256 (and any larger side) may
// be 0, as the format has no room for more; otherwise its low 8 bits.
bool EntrySideAgrees(uint8_t stored, int32_t side) {
    return stored == static_cast<uint8_t>(side) || (side >= 256 && stored == 0);
}

// Whether every alpha byte of a 32-bit bitmap's colour rows is 0.
bool AlphaAllZero(const uint8_t *bytes, const moduleicon::ImageParts &parts) {
    const uint64_t pixels = uint64_t(parts.width) * uint64_t(parts.height);
    const uint8_t *xorRows = bytes + parts.xorOffset;
    // 32-bit rows have no padding: width * 4 bytes each.
    for (uint64_t i = 0; i < pixels; ++i)
        if (xorRows[4 * i + 3] != 0) return false;
    return true;
}

std::string ImageLine(const uint8_t *file, const FileImage &image) {
    const std::string bytes = std::to_string(image.entry.bytesInResource) + " bytes";
    const auto own = OwnFormatOf(file, image);
    if (!own) return std::to_string(image.index) + ": unreadable, " + bytes;
    const std::string depth = own->bits ? std::to_string(own->bits) + " bits" : std::string("unknown depth");
    return std::to_string(image.index) + ": " + Size(own->width, own->height) + ", " + depth + ", " +
           (own->png ? "PNG" : "bitmap") + ", " + bytes;
}

class Findings {
public:
    explicit Findings(Report &report) : m_report(report) {}
    void Add(const std::string &text) {
        m_report.lines.push_back("warning: " + text);
        ++m_report.warnings;
    }

private:
    Report &m_report;
};

void CheckImage(const uint8_t *file, size_t fileSize, const FileImage &image, Findings &findings) {
    const std::string name = "image " + std::to_string(image.index);
    const icofile::DirectoryEntry &entry = image.entry;
    switch (image.state) {
    case ImageState::PastEnd:
        findings.Add(name + " lies past the end of the file (" + std::to_string(entry.bytesInResource) +
                     " bytes at offset " + std::to_string(entry.imageOffset) + "; the file has " +
                     std::to_string(fileSize) + ")");
        return;
    case ImageState::Unreadable: findings.Add(name + " cannot be read (its header or rows are damaged)"); return;
    case ImageState::NoAndMask:
        findings.Add(name + " has no AND mask (its bytes end after its colour rows)");
        break;
    case ImageState::Readable: break;
    }
    const auto own = OwnFormatOf(file, image);
    if (!own) return;

    // What the directory says against what the image is.
    if (!EntrySideAgrees(entry.width, own->width) || !EntrySideAgrees(entry.height, own->height))
        findings.Add(name + ": the directory says " + Size(entry.width ? entry.width : 256, entry.height ? entry.height : 256) +
                     ", the image is " + Size(own->width, own->height));
    const int64_t stated = EntryBits(entry);
    if (stated != 0 && own->bits != 0 && stated != own->bits)
        findings.Add(name + ": the directory says " + std::to_string(stated) + " bits, the image has " +
                     std::to_string(own->bits));
    if (!own->ownBytes)
        findings.Add(name + ": the directory says " + std::to_string(entry.bytesInResource) +
                     " bytes, the image's chunks run past them");
    else if (image.state == ImageState::Readable && *own->ownBytes != entry.bytesInResource)
        findings.Add(name + ": the directory says " + std::to_string(entry.bytesInResource) +
                     " bytes, the image has " + std::to_string(*own->ownBytes));

    if (image.state != ImageState::Readable) return;
    const uint8_t *bytes = file + image.offset;
    if (!own->png && own->width == 256 && own->height == 256)
        findings.Add(name + " is 256x256 stored as a bitmap (" + std::to_string(entry.bytesInResource) +
                     " bytes); Windows' own icons store it as PNG, far smaller");
    if (!own->png && iconlayout::GetLE16(bytes + moduleicon::kBiBitCount) == 32 && AlphaAllZero(bytes, *image.parts))
        findings.Add(name + " is a 32-bit bitmap without any alpha (every alpha byte is 0)");
}

std::string JoinPlaces(const std::vector<size_t> &places) {
    std::string text;
    for (size_t i = 0; i < places.size(); ++i) {
        if (i > 0) text += i + 1 == places.size() ? " and " : ", ";
        text += std::to_string(places[i]);
    }
    return text;
}

} // namespace

std::optional<Report> CheckIcoFile(const uint8_t *bytes, size_t size) {
    const auto contents = icofile::ReadIcoContents(bytes, size);
    if (!contents || !icofile::HasReadableImage(*contents)) return std::nullopt;
    Report report;
    for (const FileImage &image : contents->images) report.lines.push_back(ImageLine(bytes, image));

    Findings findings(report);
    if (contents->DirectoryCutShort())
        findings.Add("the directory lists " + std::to_string(contents->declaredCount) +
                     " images, but the file ends after " + std::to_string(contents->images.size()) + " of its entries");
    for (const FileImage &image : contents->images) CheckImage(bytes, size, image, findings);

    // Images alike in size and depth, by their own bytes: Windows shows only one of them.
    std::map<std::tuple<int32_t, int32_t, int32_t>, std::vector<size_t>> alike;
    std::vector<bool> sidePresent(std::size(kWindowsSetSides), false);
    for (const FileImage &image : contents->images) {
        if (image.state != ImageState::Readable) continue;
        const auto own = OwnFormatOf(bytes, image);
        alike[{own->width, own->height, own->bits}].push_back(image.index);
        for (size_t s = 0; s < std::size(kWindowsSetSides); ++s)
            if (own->width == kWindowsSetSides[s] && own->height == kWindowsSetSides[s]) sidePresent[s] = true;
    }
    // In the order of their first image.
    std::vector<std::pair<std::tuple<int32_t, int32_t, int32_t>, std::vector<size_t>>> repeated;
    for (const auto &entry : alike)
        if (entry.second.size() > 1) repeated.push_back(entry);
    std::sort(repeated.begin(), repeated.end(),
              [](const auto &a, const auto &b) { return a.second.front() < b.second.front(); });
    for (const auto &[format, places] : repeated)
        findings.Add("images " + JoinPlaces(places) + (places.size() == 2 ? " are both " : " are all ") +
                     Size(std::get<0>(format), std::get<1>(format)) + " at " + std::to_string(std::get<2>(format)) +
                     " bits");
    for (size_t s = 0; s < std::size(kWindowsSetSides); ++s)
        if (!sidePresent[s])
            findings.Add("no " + Size(kWindowsSetSides[s], kWindowsSetSides[s]) +
                         " image (Windows shows 16, 24, 32, 48 and 256)");
    return report;
}

} // namespace icocheck
