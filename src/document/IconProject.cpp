#include "document/IconProject.h"

#include "document/IconCheck.h"
#include "document/ModuleRowText.h"
#include "icon/IcoFileImages.h"
#include "icon/IcoPicture.h"
#include "icon/IconEngine.h"
#include "icon/IconFromImage.h"
#include "icon/IconLayout.h"

#include <algorithm>
#include <cstring>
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

// A record of its own holding a copy of the image's bytes, parts located as
// the original's; no bytes when memory runs out.
IconImage CopyOfImage(const IconImage &image) {
    IconImage copy;
    if (!image.imageBytes || !copy.AllocateBytes(image.imageSize)) return copy;
    std::memcpy(copy.imageBytes, image.imageBytes, image.imageSize);
    CIconEngine().LocateImageParts(&copy);
    return copy;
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

void IconProject::SetTransparency(const TransparentChoice &transparency) {
    const COLORREF before = ChosenTransparentColor();
    m_transparency = transparency;
    if (ChosenTransparentColor() != before && PreviewBuiltFromPicture()) ++m_changes.preview;
}

void IconProject::SetTransparentColor(COLORREF color) {
    TransparentChoice transparency = m_transparency;
    transparency.color = color;
    SetTransparency(transparency);
}

void IconProject::SetTransparentOn(bool on) {
    TransparentChoice transparency = m_transparency;
    transparency.on = on;
    SetTransparency(transparency);
}

void IconProject::SetBitCount(int32_t bits) {
    m_bitCount = iconlayout::IsIconBitCount(bits) ? bits : kDefaultBitCount;
    ShowSizesOf(bits);
}

void IconProject::ShowSizesOf(int32_t bits) {
    m_shownSizesBits = bits;
    m_customSizeTicked = ShownSizes().customTicked();
}

void IconProject::SetCustomSizesOn(bool on) {
    m_customSizesOn = on;
    m_customSizeTicked = on;
}

void IconProject::SetChoices(const BuildChoices &choices) {
    if (m_previewGroup || (choices != m_choices && !m_picture.IsNull())) ++m_changes.preview;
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
    ++m_changes.picture;
    ++m_changes.preview;
}

Outcome IconProject::ChangeSourceToFile(const std::wstring &path, IconFileImages images) {
    Outcome outcome;
    ChangeSource([&](CImage &picture) { outcome = LoadPictureFile(picture, path); });
    // A file the loader refuses is refused whole: nothing of it is kept.
    if (images == IconFileImages::Keep && outcome.ok() && !m_picture.IsNull() && IsIcoFileAt(path.c_str()))
        KeepIconFileImages(path, outcome.skippedImages);
    return outcome;
}

void IconProject::KeepIconFileImages(const std::wstring &path, std::vector<size_t> &skipped) {
    auto set = ReadIcoFileImages(path.c_str());
    if (!set) return;
    skipped = set->skipped;
    for (size_t i = 0; i < set->images.size(); ++i) {
        IconImage &image = set->images[i];
        // A kept row carries the current colour, on or off, as a module's row does.
        AddFormat({image.width, image.height, image.colorBits, m_transparency.color}, i, true);
        m_rows[i].keptImage = std::make_shared<const IconImage>(std::move(image));
        m_rows[i].keptFrom = path;
    }
    // The kept rows are shown at the radios' depth as chosen sizes are.
    ShowSizesOf(m_bitCount);
}

void IconProject::ResetSelection() {
    m_chosenFormats.clear();
    m_waitingImages.clear();
    m_waitingTags.clear();
    m_rows.clear();
    m_moduleRows.clear();
    ++m_changes.moduleRows;
    if (m_previewGroup) ++m_changes.preview;
    m_previewGroup.reset();
    // Nothing is chosen at any depth: the sizes shown are the radios' depth's.
    ShowSizesOf(m_bitCount);
}

bool IconProject::IsChosen(const IconFormat &format) const {
    return std::any_of(m_chosenFormats.begin(), m_chosenFormats.end(),
                       [&](const IconFormat &f) { return f.SameFormat(format); });
}

bool IconProject::ChooseFormat(const IconFormat &format, RepeatRule rule) {
    if (rule != RepeatRule::ChooseAgain && IsChosen(format)) {
        if (rule == RepeatRule::Refuse) return false;
        const auto held = std::find_if(m_rows.begin(), m_rows.end(),
                                       [&](const FormatListRow &r) { return r.format.SameFormat(format); });
        if (held != m_rows.end()) std::rotate(m_rows.begin(), held, held + 1);
        return true;
    }
    AddFormat(format, 0, false);
    return true;
}

void IconProject::AddFormat(const IconFormat &format, size_t position, bool built) {
    FormatListRow row;
    row.format = format;
    row.built = built;
    m_rows.insert(m_rows.begin() + static_cast<std::ptrdiff_t>(std::min(position, m_rows.size())), std::move(row));
    m_chosenFormats.push_back(format);
}

void IconProject::RemoveFormat(const IconFormat &format) {
    auto row = std::find_if(m_rows.begin(), m_rows.end(),
                            [&](const FormatListRow &r) { return r.format.SameFormat(format); });
    if (row != m_rows.end()) m_rows.erase(row);
    auto chosen = std::find_if(m_chosenFormats.begin(), m_chosenFormats.end(),
                               [&](const IconFormat &f) { return f.SameFormat(format); });
    if (chosen != m_chosenFormats.end()) m_chosenFormats.erase(chosen);
}

void IconProject::EraseWaitingImage(size_t at) {
    m_waitingImages.erase(m_waitingImages.begin() + static_cast<std::ptrdiff_t>(at));
    m_waitingTags.erase(m_waitingTags.begin() + static_cast<std::ptrdiff_t>(at));
    if (!m_previewGroup) return;
    // The preview's group keeps pointing at its own images.
    if (at < m_previewGroup->first)
        --m_previewGroup->first;
    else if (at < m_previewGroup->first + m_previewGroup->count) {
        --m_previewGroup->count;
        ++m_changes.preview;
    }
}

void IconProject::RemoveRows(std::span<const size_t> rows) {
    std::vector<size_t> places(rows.begin(), rows.end());
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
    // From the bottom, so the places above stay true.
    for (auto place = places.rbegin(); place != places.rend(); ++place) {
        if (*place >= m_rows.size()) continue;
        const FormatListRow &row = m_rows[*place];
        const auto chosen = std::find_if(m_chosenFormats.begin(), m_chosenFormats.end(),
                                         [&](const IconFormat &f) { return f.SameFormat(row.format); });
        if (chosen != m_chosenFormats.end()) m_chosenFormats.erase(chosen);
        if (row.waitingTag != 0) {
            const auto tag = std::find(m_waitingTags.begin(), m_waitingTags.end(), row.waitingTag);
            if (tag != m_waitingTags.end()) EraseWaitingImage(static_cast<size_t>(tag - m_waitingTags.begin()));
        }
        m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(*place));
    }
    if (m_previewGroup && m_previewGroup->count == 0) m_previewGroup.reset();
}

IconProject::RowMoves IconProject::PlanMoves(std::span<const size_t> rows, bool up) const {
    RowMoves plan;
    const size_t count = m_rows.size();
    plan.order.resize(count);
    for (size_t i = 0; i < count; ++i) plan.order[i] = i;
    plan.places.assign(rows.begin(), rows.end());
    std::vector<size_t> turns(rows.size());
    for (size_t i = 0; i < turns.size(); ++i) turns[i] = i;
    // Rows nearest the end they move to go first, so a block of rows moves together.
    std::sort(turns.begin(), turns.end(), [&](size_t a, size_t b) { return up ? rows[a] < rows[b] : rows[a] > rows[b]; });
    // The nearest place a row may still move into, counted from the end it moves to.
    size_t free = 0;
    for (size_t i : turns) {
        const size_t at = rows[i];
        if (at >= count) continue;
        const size_t fromEnd = up ? at : count - 1 - at;
        const size_t to = up ? at - 1 : at + 1;
        if (fromEnd > free && !m_rows[plan.order[at]].fromModule && !m_rows[plan.order[to]].fromModule) {
            std::swap(plan.order[at], plan.order[to]);
            plan.places[i] = to;
            free = fromEnd;
        } else {
            free = fromEnd + 1;
        }
    }
    return plan;
}

std::vector<size_t> IconProject::MoveRows(std::span<const size_t> rows, bool up) {
    RowMoves plan = PlanMoves(rows, up);
    std::vector<FormatListRow> moved;
    moved.reserve(m_rows.size());
    for (size_t from : plan.order) moved.push_back(std::move(m_rows[from]));
    m_rows = std::move(moved);
    return plan.places;
}

bool IconProject::CanMoveRows(std::span<const size_t> rows, bool up) const {
    const RowMoves plan = PlanMoves(rows, up);
    return !std::equal(plan.places.begin(), plan.places.end(), rows.begin(), rows.end());
}

void IconProject::ToggleSquareSize(int32_t side, bool ticked) {
    const IconFormat format{side, side, m_bitCount};
    if (ticked)
        ChooseFormat(format, RepeatRule::ChooseAgain);
    else
        RemoveFormat(format);
}

void IconProject::ChooseWindowsSizes() {
    // Each new row goes on top: the largest first.
    for (auto side = std::rbegin(kWindowsSizes); side != std::rend(kWindowsSizes); ++side)
        ChooseFormat({*side, *side, 32}, RepeatRule::Refuse);
    SetBitCount(32);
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
    if (!ChooseFormat(format, RepeatRule::Refuse)) return CustomSizeAdded::AlreadyChosen;
    // After a module group of a depth the radios do not offer, the size
    // controls showed that depth: they show the one the size was added at.
    if (m_shownSizesBits != m_bitCount) ShowSizesOf(m_bitCount);
    return CustomSizeAdded::Added;
}

bool IconProject::DeleteCustomSize(const IconFormat &format) {
    if (!IsChosen(format)) return false;
    RemoveFormat(format);
    return true;
}

bool IconProject::DeleteCustomSize(int32_t width, int32_t height) { return DeleteCustomSize({width, height, m_bitCount}); }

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

Outcome IconProject::ImagesOfRowsWith(const IconSource *source, std::vector<IconImage> &images,
                                      const BuildWatcher &watcher) const {
    const COLORREF transparent = ChosenTransparentColor();
    // The rows built from the source go as one batch, the picture read once;
    // a row with a picture of its own is built from that alone, and a kept
    // row is not built at all.
    std::vector<IconFormat> formats, fromSource;
    std::vector<size_t> sourceRows;
    formats.reserve(m_rows.size());
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const FormatListRow &row = m_rows[i];
        IconFormat format = row.format;
        format.transparentColor = transparent;
        formats.push_back(format);
        if (!row.picture && !row.keptImage && source) {
            fromSource.push_back(format);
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
    images.clear();
    images.resize(m_rows.size());
    if (source) {
        // An empty source is a picture that could not be read: BuildImages says why.
        BuiltImages built = BuildImages(*source, fromSource, transparent, m_choices, [&](size_t i) {
            if (watcher.imageBuilt) watcher.imageBuilt(fromSource[i]);
        });
        if (!built.ok()) return failedAt(built, fromSource[built.failedFormat]);
        for (size_t i = 0; i < sourceRows.size(); ++i) images[sourceRows[i]] = std::move(built.images[i]);
    }
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].keptImage) {
            images[i] = CopyOfImage(*m_rows[i].keptImage);
            if (!images[i].imageBytes) {
                BuiltImages none;
                none.failure = BuildFailure::OutOfResources;
                return failedAt(none, formats[i]);
            }
            continue;
        }
        if (!m_rows[i].picture || !source) continue;
        BuiltImages own = BuildImages(m_rows[i].picture->GetHandle(), {&formats[i], 1}, transparent, m_choices);
        if (!own.ok()) return failedAt(own, formats[i]);
        images[i] = std::move(own.images.front());
        if (watcher.imageBuilt) watcher.imageBuilt(formats[i]);
    }
    // Without a picture only the kept rows have an image.
    if (!source)
        images.erase(std::remove_if(images.begin(), images.end(), [](const IconImage &i) { return !i.imageBytes; }),
                     images.end());
    return {};
}

Outcome IconProject::ImagesOfRows(std::vector<IconImage> &images, const BuildWatcher &watcher) const {
    images.clear();
    if (m_rows.empty()) return {};
    if (m_picture.IsNull()) return ImagesOfRowsWith(nullptr, images, watcher);
    // Read once for every image.
    const IconSource source = CIconEngine().ReadSource(m_picture.GetHandle());
    if (watcher.pictureRead) watcher.pictureRead();
    return ImagesOfRowsWith(&source, images, watcher);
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
    // A row carries the colour its last build used.
    if (!m_picture.IsNull())
        for (FormatListRow &row : m_rows) row.format.transparentColor = ChosenTransparentColor();
    std::vector<IconImage> images;
    const Outcome outcome = ImagesOfRows(images, watcher);
    if (!outcome.ok() || images.empty()) return outcome;
    m_waitingImages.insert(m_waitingImages.end(), std::make_move_iterator(images.begin()),
                           std::make_move_iterator(images.end()));
    m_waitingTags.resize(m_waitingImages.size(), 0);
    // The ticks go on only now: a build that fails keeps none of its images.
    // Without a picture only kept rows were written, and they have theirs.
    if (!m_picture.IsNull())
        for (FormatListRow &row : m_rows) row.built = true;
    return {};
}

Outcome IconProject::CheckIcon(std::vector<std::wstring> &lines, size_t *warnings) const {
    lines.clear();
    if (warnings) *warnings = 0;
    std::vector<IconImage> images;
    for (const IconImage &waiting : m_waitingImages) images.push_back(CopyOfImage(waiting));
    std::vector<IconImage> ofRows;
    const Outcome built = ImagesOfRows(ofRows, {});
    if (!built.ok()) return built;
    images.insert(images.end(), std::make_move_iterator(ofRows.begin()), std::make_move_iterator(ofRows.end()));
    if (images.empty()) return Outcome::Of(Problem::NothingToWrite);
    const auto file = CIconEngine().IconFileBytes(images);
    if (!file || !CheckIconBytes(file->data(), file->size(), lines, warnings))
        return Outcome::Of(Problem::NothingToWrite);
    return {};
}

Outcome IconProject::Save(const BuildWatcher &watcher) {
    if (m_savePath.empty()) return Outcome::Of(Problem::NoPath);
    const Outcome refused = CheckSaveFormat();
    if (!refused.ok()) return refused;
    Outcome outcome = BuildRows(watcher);
    if (!outcome.ok()) return outcome;
    if (m_waitingImages.empty()) return Outcome::Of(Problem::NothingToWrite);
    const std::vector<IconImage> images = std::move(m_waitingImages);
    m_waitingImages.clear();
    m_waitingTags.clear();
    m_sizesOpen = false;
    std::vector<size_t> leftOut;
    DWORD error = 0;
    outcome.detail = SavesIcns() ? WriteIcnsFile(m_savePath.c_str(), images, &leftOut)
                                 : WriteIconFile(m_savePath.c_str(), images, m_existing, &error);
    if (watcher.fileWritten) watcher.fileWritten();
    outcome.path = m_savePath;
    if (!outcome.detail.empty()) {
        const bool kept =
            m_existing == ExistingFile::Keep && (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS);
        outcome.problem = kept ? Problem::IconExists : Problem::NotWritten;
        if (kept) outcome.detail.clear();
        return outcome;
    }
    for (size_t i : leftOut)
        outcome.leftOut.push_back({images[i].width, images[i].height, images[i].colorBits});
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
    ++m_changes.preview;
    int32_t lastBits = kDefaultBitCount;
    for (size_t i = 0; i < group->images.size(); ++i) {
        IconImage &image = group->images[i];
        // A module row carries the current colour, on or off.
        const IconFormat format{image.width, image.height, image.colorBits, m_transparency.color};
        // The group's rows go at its own positions 0 ... n - 1, above rows of a group chosen before.
        AddFormat(format, i, true);
        m_rows[i].fromModule = true;
        m_rows[i].waitingTag = ++m_lastTag;
        lastBits = format.colorBits;
        // The image is taken as read: its bytes move into the waiting images.
        m_waitingImages.push_back(std::move(image));
        m_waitingTags.push_back(m_lastTag);
    }
    SetBitCount(lastBits);
    return outcome;
}
