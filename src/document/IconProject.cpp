#include "document/IconProject.h"

#include "document/ModuleRowText.h"
#include "icon/IcoPicture.h"
#include "icon/IconEngine.h"
#include "icon/IconFromImage.h"
#include "icon/IconLayout.h"

#include <algorithm>
#include <iterator>

namespace {

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

bool IsSpace(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); }

// A module's rows in the order of a sorted list box: each row goes in front of
// the first one that is not less than it, compared as the list box compares,
// case-insensitively in the user's locale.
class SortedGroupRows : public IconGroupRows {
public:
    explicit SortedGroupRows(std::vector<ModuleGroupRow> &rows) : m_rows(rows) {}

    void AddRow(const wchar_t *name) override {
        if (!name) return;
        ModuleGroupRow row = ModuleGroupRow::Of(name);
        size_t at = 0;
        while (at < m_rows.size() && CompareStringW(GetUserDefaultLCID(), NORM_IGNORECASE, m_rows[at].text.c_str(), -1,
                                                    row.text.c_str(), -1) == CSTR_LESS_THAN)
            ++at;
        m_rows.insert(m_rows.begin() + static_cast<std::ptrdiff_t>(at), std::move(row));
    }

private:
    std::vector<ModuleGroupRow> &m_rows;
};

// Reads a picture file into picture; the outcome says why no picture came of it.
Outcome LoadPictureFile(CImage &picture, const std::wstring &path) {
    Outcome outcome;
    outcome.path = path;
    // An icon file is its largest image; anything else is for the platform's decoders.
    const HRESULT loaded = IsIcoFileAt(path.c_str()) ? LoadIcoPicture(path.c_str(), picture, &outcome.pictureSize)
                                                     : picture.Load(path.c_str(), &outcome.pictureSize);
    if (loaded == kPictureTooLarge) {
        outcome.problem = Problem::PictureTooLarge;
    } else if (FAILED(loaded) || picture.IsNull()) {
        // Why the file could not be read, if it could not; otherwise it did not decode.
        const DWORD attributes = GetFileAttributesW(path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            outcome.problem = Problem::PictureUnreadable;
            outcome.systemError = attributes == INVALID_FILE_ATTRIBUTES ? GetLastError() : 0;
        } else {
            outcome.problem = Problem::PictureNotDecoded;
            outcome.outOfMemory = loaded == E_OUTOFMEMORY;
        }
    }
    return outcome;
}

} // namespace

int32_t ReadCustomSize(std::wstring_view text, SizeTextRule rule) {
    const bool wholeText = rule == SizeTextRule::WholeText;
    size_t at = 0;
    bool negative = false;
    if (!wholeText) {
        while (at < text.size() && IsSpace(text[at])) ++at;
        if (at < text.size() && (text[at] == L'+' || text[at] == L'-')) negative = text[at++] == L'-';
    }
    const size_t digitsStart = at;
    int64_t value = 0;
    for (; at < text.size() && IsDigit(text[at]); ++at) {
        value = value * 10 + (text[at] - L'0');
        // Beyond any int32_t: no size, rather than a number that wrapped.
        if (value > INT32_MAX) return 0;
    }
    if (at == digitsStart || negative) return 0;
    if (wholeText && at != text.size()) return 0;
    return value >= 1 ? static_cast<int32_t>(value) : 0;
}

ModuleGroupRow ModuleGroupRow::Of(const wchar_t *resourceName) {
    ModuleGroupRow row;
    row.text = ModuleRowText(resourceName);
    if (IS_INTRESOURCE(resourceName))
        row.id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(resourceName));
    else if (resourceName)
        row.name = resourceName;
    return row;
}

bool ModuleGroupRow::IsNamed(std::wstring_view given) const {
    const std::wstring own = id ? L"#" + std::to_wstring(id) : name;
    return CompareStringOrdinal(own.c_str(), static_cast<int>(own.size()), given.data(), static_cast<int>(given.size()),
                                TRUE) == CSTR_EQUAL;
}

void IconProject::SetBitCount(int32_t bits) {
    m_bitCount = iconlayout::IsIconBitCount(bits) ? bits : kDefaultBitCount;
    m_shownSizesBits = bits;
}

void IconProject::SetChoices(const BuildChoices &choices) {
    m_choices = choices;
    m_previewGroup.reset();
}

void IconProject::ChangeSource() {
    ResetSelection();
    m_sizesOpen = true;
}

void IconProject::ChangeSource(const std::function<void(CImage &)> &load) {
    ChangeSource();
    m_picture.Destroy();
    load(m_picture);
}

Outcome IconProject::ChangeSourceToFile(const std::wstring &path) {
    Outcome outcome;
    ChangeSource([&](CImage &picture) { outcome = LoadPictureFile(picture, path); });
    return outcome;
}

void IconProject::ResetSelection() {
    m_chosenFormats.clear();
    m_keyedFormats.clear();
    m_waitingImages.clear();
    m_rows.clear();
    m_moduleRows.clear();
    m_previewGroup.reset();
}

bool IconProject::IsChosen(const IconFormat &format) const {
    return std::any_of(m_chosenFormats.begin(), m_chosenFormats.end(),
                       [&](const IconFormat &f) { return f.SameFormat(format); });
}

bool IconProject::ChooseFormat(const IconFormat &format, RepeatRule rule) {
    if (rule == RepeatRule::Refuse && IsChosen(format)) return false;
    AddFormat(format, 0, false);
    return true;
}

void IconProject::AddFormat(const IconFormat &format, size_t position, bool built) {
    FormatListRow row;
    row.format = format;
    row.built = built;
    m_rows.insert(m_rows.begin() + static_cast<std::ptrdiff_t>(std::min(position, m_rows.size())), std::move(row));
    m_chosenFormats.push_back(format);
    if (KeyOf(format) == 0) m_keyedFormats.push_back(format);
}

void IconProject::RemoveFormat(const IconFormat &format) {
    auto row = std::find_if(m_rows.begin(), m_rows.end(),
                            [&](const FormatListRow &r) { return r.format.SameFormat(format); });
    if (row != m_rows.end()) m_rows.erase(row);
    auto chosen = std::find_if(m_chosenFormats.begin(), m_chosenFormats.end(),
                               [&](const IconFormat &f) { return f.SameFormat(format); });
    if (chosen != m_chosenFormats.end()) m_chosenFormats.erase(chosen);
}

void IconProject::ToggleSquareSize(int32_t side, bool ticked) {
    const IconFormat format{side, side, m_bitCount};
    if (ticked)
        ChooseFormat(format, RepeatRule::ChooseAgain);
    else
        RemoveFormat(format);
}

void IconProject::ChooseWindowsSizes() {
    SetBitCount(32);
    // Each new row goes on top: the largest first.
    for (auto side = std::rbegin(kWindowsSizes); side != std::rend(kWindowsSizes); ++side)
        ChooseFormat({*side, *side, 32}, RepeatRule::Refuse);
    BuildChoices choices = m_choices;
    choices.smoothScaling = true;
    choices.pngFor256 = true;
    SetChoices(choices);
}

CustomSizeAdded IconProject::AddCustomSize(std::wstring_view widthText, std::wstring_view heightText) {
    const IconFormat format{ReadCustomSize(widthText, SizeTextRule::LeadingNumber),
                            ReadCustomSize(heightText, SizeTextRule::LeadingNumber), m_bitCount};
    if (format.width <= 0) return CustomSizeAdded::BadWidth;
    if (format.height <= 0) return CustomSizeAdded::BadHeight;
    return ChooseFormat(format, RepeatRule::Refuse) ? CustomSizeAdded::Added : CustomSizeAdded::AlreadyChosen;
}

bool IconProject::DeleteCustomSize(int32_t width, int32_t height) {
    const IconFormat format{width, height, m_bitCount};
    if (!IsChosen(format)) return false;
    RemoveFormat(format);
    return true;
}

bool IconProject::DeleteCustomSize(uintptr_t key) {
    const std::optional<IconFormat> format = FormatOfKey(key);
    if (!format || !IsChosen(*format)) return false;
    RemoveFormat(*format);
    return true;
}

uintptr_t IconProject::KeyOf(const IconFormat &format) const {
    for (size_t at = 0; at < m_keyedFormats.size(); ++at)
        if (m_keyedFormats[at].SameFormat(format)) return at + 1;
    return 0;
}

std::optional<IconFormat> IconProject::FormatOfKey(uintptr_t key) const {
    if (key == 0 || key > m_keyedFormats.size()) return std::nullopt;
    return m_keyedFormats[key - 1];
}

SizesAtDepth IconProject::SizesAt(int32_t bits, std::span<const int32_t> boxSides) const {
    SizesAtDepth sizes;
    for (const IconFormat &format : m_chosenFormats) {
        if (format.colorBits != bits) continue;
        const bool square = format.width == format.height &&
                            std::find(boxSides.begin(), boxSides.end(), format.width) != boxSides.end();
        if (square)
            sizes.squareSides.push_back(format.width);
        else
            sizes.customSizes.push_back(format);
    }
    return sizes;
}

Outcome IconProject::BuildRowsWith(const IconSource &source, const BuildWatcher &watcher) {
    const COLORREF transparent = ChosenTransparentColor();
    // The rows built from the source go as one batch, the picture read once;
    // a row with a picture of its own is built from that alone.
    std::vector<IconFormat> formats, fromSource;
    std::vector<size_t> sourceRows;
    formats.reserve(m_rows.size());
    for (size_t i = 0; i < m_rows.size(); ++i) {
        FormatListRow &row = m_rows[i];
        // A row carries the colour its last build used.
        row.format.transparentColor = transparent;
        formats.push_back(row.format);
        if (!row.picture) {
            fromSource.push_back(row.format);
            sourceRows.push_back(i);
        }
    }
    const auto failedAt = [&](const BuiltImages &built, const IconFormat &format) {
        Outcome failed;
        failed.problem = Problem::ImageNotBuilt;
        failed.failure = built.failure;
        failed.format = format;
        return failed;
    };
    // An empty source is a picture that could not be read: BuildImages says why.
    BuiltImages built = BuildImages(source, fromSource, transparent, m_choices, [&](size_t i) {
        if (watcher.imageBuilt) watcher.imageBuilt(fromSource[i]);
    });
    if (!built.ok()) return failedAt(built, fromSource[built.failedFormat]);
    std::vector<IconImage> images(m_rows.size());
    for (size_t i = 0; i < sourceRows.size(); ++i) images[sourceRows[i]] = std::move(built.images[i]);
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (!m_rows[i].picture) continue;
        BuiltImages own = BuildImages(m_rows[i].picture->GetHandle(), {&formats[i], 1}, transparent, m_choices);
        if (!own.ok()) return failedAt(own, formats[i]);
        images[i] = std::move(own.images.front());
        if (watcher.imageBuilt) watcher.imageBuilt(formats[i]);
    }
    m_waitingImages.insert(m_waitingImages.end(), std::make_move_iterator(images.begin()),
                           std::make_move_iterator(images.end()));
    // The ticks go on only now: a build that fails keeps none of its images.
    for (FormatListRow &row : m_rows) row.built = true;
    return {};
}

Outcome IconProject::SetRowPicture(size_t row, const std::wstring &path) {
    if (!RowTakesPicture(row)) return {};
    auto picture = std::make_shared<CImage>();
    Outcome outcome = LoadPictureFile(*picture, path);
    if (!outcome.ok()) return outcome;
    m_rows[row].picturePath = path;
    m_rows[row].picture = std::move(picture);
    return outcome;
}

void IconProject::ClearRowPicture(size_t row) {
    if (row >= m_rows.size()) return;
    m_rows[row].picturePath.clear();
    m_rows[row].picture.reset();
}

Outcome IconProject::BuildRows(const BuildWatcher &watcher) {
    if (m_picture.IsNull() || m_rows.empty()) return {};
    // Read once for every image.
    const IconSource source = CIconEngine().ReadSource(m_picture.GetHandle());
    if (watcher.pictureRead) watcher.pictureRead();
    return BuildRowsWith(source, watcher);
}

Outcome IconProject::Save(const BuildWatcher &watcher) {
    if (m_savePath.empty()) return Outcome::Of(Problem::NoPath);
    Outcome outcome = BuildRows(watcher);
    if (!outcome.ok()) return outcome;
    if (m_waitingImages.empty()) return Outcome::Of(Problem::NothingToWrite);
    const std::vector<IconImage> images = std::move(m_waitingImages);
    m_waitingImages.clear();
    m_sizesOpen = false;
    outcome.detail = WriteIconFile(m_savePath.c_str(), images);
    if (watcher.fileWritten) watcher.fileWritten();
    if (!outcome.detail.empty()) {
        outcome.problem = Problem::NotWritten;
        outcome.path = m_savePath;
    }
    return outcome;
}

gm::Icon IconProject::PreviewIcon(int side) const {
    if (m_previewGroup) {
        const size_t first = m_previewGroup->first;
        const size_t end = std::min(first + m_previewGroup->count, m_waitingImages.size());
        gm::Icon icon;
        if (side != kPreviewSide && first < end) icon = IconPickedForSlot(&m_waitingImages[first], end - first, side);
        for (size_t i = first; i < end && !icon; ++i) icon = IconFromImage(m_waitingImages[i]);
        return icon;
    }
    const IconFormat preview{side, side, 24};
    BuiltImages built = BuildImages(m_picture.GetHandle(), {&preview, 1}, ChosenTransparentColor(), m_choices);
    return built.ok() ? IconFromImage(built.images.front()) : gm::Icon();
}

Outcome IconProject::OpenModule(const std::wstring &path) {
    ResetSelection();
    // The picture stays; only what was chosen for it goes.
    m_sizesOpen = false;
    m_strModulePath = path;
    Outcome outcome;
    outcome.path = path;
    SortedGroupRows rows(m_moduleRows);
    if (CIconEngine().ListIconGroups(path.c_str(), rows)) return outcome;
    const DWORD reason = GetLastError();
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        outcome.problem = Problem::ModuleUnreadable;
        outcome.systemError = attributes == INVALID_FILE_ATTRIBUTES ? GetLastError() : 0;
    } else if (reason != 0 && reason != ERROR_RESOURCE_TYPE_NOT_FOUND && reason != ERROR_RESOURCE_DATA_NOT_FOUND) {
        // A module without icon groups simply lists none; anything else is no module.
        outcome.problem = Problem::NotAModule;
    }
    return outcome;
}

int IconProject::FindModuleRow(std::wstring_view name) const {
    for (size_t row = 0; row < m_moduleRows.size(); ++row)
        if (m_moduleRows[row].IsNamed(name)) return static_cast<int>(row);
    return -1;
}

Outcome IconProject::TakeModuleGroup(std::wstring_view name) {
    const int row = FindModuleRow(name);
    Outcome outcome = row >= 0 ? TakeModuleGroup(static_cast<size_t>(row)) : Outcome::Of(Problem::GroupMissing);
    outcome.path = m_strModulePath;
    // The name as given, as the rows show names: 10 for "#10".
    outcome.group = !name.empty() && name[0] == L'#' ? std::wstring(name.substr(1)) : std::wstring(name);
    return outcome;
}

Outcome IconProject::TakeModuleGroup(size_t row, size_t *first) {
    Outcome outcome;
    outcome.path = m_strModulePath;
    if (row >= m_moduleRows.size()) {
        outcome.problem = Problem::GroupMissing;
        return outcome;
    }
    outcome.group = m_moduleRows[row].ShownName();
    const auto group = CIconEngine().LoadIconGroup(m_moduleRows[row].ResourceName(), m_strModulePath.c_str());
    if (!group) {
        outcome.problem = Problem::GroupDamaged;
        return outcome;
    }
    if (first) *first = m_waitingImages.size();
    m_previewGroup = PreviewGroup{m_waitingImages.size(), group->images.size()};
    int32_t lastBits = kDefaultBitCount;
    for (size_t i = 0; i < group->images.size(); ++i) {
        IconImage &image = group->images[i];
        // A module row carries the current colour, on or off.
        const IconFormat format{image.width, image.height, image.colorBits, m_transparency.color};
        // The group's rows go at its own positions 0 ... n - 1, above rows of a group chosen before.
        AddFormat(format, i, true);
        m_rows[i].fromModule = true;
        lastBits = format.colorBits;
        // The image is taken as read: its bytes move into the waiting images.
        m_waitingImages.push_back(std::move(image));
    }
    SetBitCount(lastBits);
    return outcome;
}
