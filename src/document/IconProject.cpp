#include "document/IconProject.h"

#include "document/ModuleRowText.h"
#include "icon/IconEngine.h"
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

    void AddRow(const wchar_t *name) override
    {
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

} // namespace

int32_t ReadCustomSize(std::wstring_view text, bool wholeText)
{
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

ModuleGroupRow ModuleGroupRow::Of(const wchar_t *resourceName)
{
    ModuleGroupRow row;
    row.text = ModuleRowText(resourceName);
    if (IS_INTRESOURCE(resourceName))
        row.id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(resourceName));
    else if (resourceName)
        row.name = resourceName;
    return row;
}

bool ModuleGroupRow::IsNamed(std::wstring_view given) const
{
    const std::wstring own = id ? L"#" + std::to_wstring(id) : name;
    return CompareStringOrdinal(own.c_str(), static_cast<int>(own.size()), given.data(), static_cast<int>(given.size()),
                                TRUE) == CSTR_EQUAL;
}

void IconProject::SetBitCount(int32_t bits)
{
    m_bitCount = iconlayout::IsIconBitCount(bits) ? bits : kDefaultBitCount;
}

void IconProject::ChangeSource()
{
    ResetSelection();
    m_sizesOpen = true;
}

void IconProject::ChangeSource(const std::function<void(CImage &)> &load)
{
    ChangeSource();
    m_picture.Destroy();
    load(m_picture);
}

void IconProject::ResetSelection()
{
    m_chosenFormats.clear();
    m_keyedFormats.clear();
    m_waitingImages.clear();
    m_rows.clear();
    m_moduleRows.clear();
}

bool IconProject::IsChosen(const IconFormat &format) const
{
    return std::any_of(m_chosenFormats.begin(), m_chosenFormats.end(),
                       [&](const IconFormat &f) { return f.SameFormat(format); });
}

void IconProject::AddFormat(const IconFormat &format, size_t position, bool built)
{
    m_rows.insert(m_rows.begin() + static_cast<std::ptrdiff_t>(std::min(position, m_rows.size())),
                  FormatListRow{format, built});
    m_chosenFormats.push_back(format);
    if (KeyOf(format) == 0) m_keyedFormats.push_back(format);
}

void IconProject::RemoveFormat(const IconFormat &format)
{
    auto row = std::find_if(m_rows.begin(), m_rows.end(),
                            [&](const FormatListRow &r) { return r.format.SameFormat(format); });
    if (row != m_rows.end()) m_rows.erase(row);
    auto chosen = std::find_if(m_chosenFormats.begin(), m_chosenFormats.end(),
                               [&](const IconFormat &f) { return f.SameFormat(format); });
    if (chosen != m_chosenFormats.end()) m_chosenFormats.erase(chosen);
}

void IconProject::ToggleSquareSize(int32_t side, bool ticked)
{
    const IconFormat format{side, side, m_bitCount};
    if (ticked)
        AddFormat(format);
    else
        RemoveFormat(format);
}

CustomSizeAdded IconProject::AddCustomSize(std::wstring_view widthText, std::wstring_view heightText)
{
    const IconFormat format{ReadCustomSize(widthText, false), ReadCustomSize(heightText, false), m_bitCount};
    if (format.width <= 0) return CustomSizeAdded::BadWidth;
    if (format.height <= 0) return CustomSizeAdded::BadHeight;
    if (IsChosen(format)) return CustomSizeAdded::AlreadyChosen;
    AddFormat(format);
    return CustomSizeAdded::Added;
}

bool IconProject::DeleteCustomSize(int32_t width, int32_t height)
{
    const IconFormat format{width, height, m_bitCount};
    if (!IsChosen(format)) return false;
    RemoveFormat(format);
    return true;
}

bool IconProject::DeleteCustomSize(uintptr_t key)
{
    const std::optional<IconFormat> format = FormatOfKey(key);
    if (!format || !IsChosen(*format)) return false;
    RemoveFormat(*format);
    return true;
}

uintptr_t IconProject::KeyOf(const IconFormat &format) const
{
    for (size_t at = 0; at < m_keyedFormats.size(); ++at)
        if (m_keyedFormats[at].SameFormat(format)) return at + 1;
    return 0;
}

std::optional<IconFormat> IconProject::FormatOfKey(uintptr_t key) const
{
    if (key == 0 || key > m_keyedFormats.size()) return std::nullopt;
    return m_keyedFormats[key - 1];
}

SizesAtDepth IconProject::SizesAt(int32_t bits) const
{
    SizesAtDepth sizes;
    for (const IconFormat &format : m_chosenFormats) {
        if (format.colorBits != bits) continue;
        const bool square = format.width == format.height &&
                            std::find(std::begin(kSquareSides), std::end(kSquareSides), format.width) !=
                                std::end(kSquareSides);
        if (square)
            sizes.squareSides.push_back(format.width);
        else
            sizes.customSizes.push_back(format);
    }
    return sizes;
}

template <class Build> BuildOutcome IconProject::BuildRowsWith(const Build &build)
{
    if (m_rows.empty()) return {};
    const COLORREF transparent = ChosenTransparentColor();
    std::vector<IconFormat> formats;
    formats.reserve(m_rows.size());
    for (FormatListRow &row : m_rows) {
        // A row carries the colour its last build used.
        row.format.transparentColor = transparent;
        formats.push_back(row.format);
    }
    BuiltImages built = build(formats, transparent);
    if (!built.ok()) return {built.failure, formats[built.failedFormat]};
    m_waitingImages.insert(m_waitingImages.end(), std::make_move_iterator(built.images.begin()),
                           std::make_move_iterator(built.images.end()));
    // The ticks go on only now: a build that fails keeps none of its images.
    for (FormatListRow &row : m_rows) row.built = true;
    return {};
}

BuildOutcome IconProject::BuildRows()
{
    if (m_picture.IsNull()) return {};
    return BuildRowsWith([&](const std::vector<IconFormat> &formats, COLORREF transparent) {
        return BuildImages(m_picture.GetHandle(), formats, transparent, m_choices);
    });
}

BuildOutcome IconProject::BuildRows(const IconSource &source, const std::function<void(size_t)> &afterEach)
{
    // An empty source is a picture that could not be read: BuildImages says why.
    return BuildRowsWith([&](const std::vector<IconFormat> &formats, COLORREF transparent) {
        return BuildImages(source, formats, transparent, m_choices, afterEach);
    });
}

std::wstring IconProject::WriteWaitingImages(const wchar_t *path)
{
    const std::vector<IconImage> images = std::move(m_waitingImages);
    m_waitingImages.clear();
    m_sizesOpen = false;
    return WriteIconFile(path, images);
}

SaveOutcome IconProject::Save(const wchar_t *path)
{
    SaveOutcome outcome;
    if (!path || !*path) return outcome;
    outcome.build = BuildRows();
    if (!outcome.build.ok()) {
        outcome.step = SaveStep::BuildFailed;
        return outcome;
    }
    if (m_waitingImages.empty()) {
        outcome.step = SaveStep::NothingToWrite;
        return outcome;
    }
    outcome.problem = WriteWaitingImages(path);
    outcome.step = outcome.problem.empty() ? SaveStep::Written : SaveStep::NotWritten;
    return outcome;
}

DWORD IconProject::OpenModule(const std::wstring &path)
{
    ResetSelection();
    // The picture stays; only what was chosen for it goes.
    m_sizesOpen = false;
    m_strModulePath = path;
    SortedGroupRows rows(m_moduleRows);
    if (CIconEngine().ListIconGroups(path.c_str(), rows)) return 0;
    const DWORD reason = GetLastError();
    return reason ? reason : ERROR_RESOURCE_TYPE_NOT_FOUND;
}

int IconProject::FindModuleRow(std::wstring_view name) const
{
    for (size_t row = 0; row < m_moduleRows.size(); ++row)
        if (m_moduleRows[row].IsNamed(name)) return static_cast<int>(row);
    return -1;
}

bool IconProject::TakeModuleGroup(size_t row, size_t *first)
{
    if (row >= m_moduleRows.size()) return false;
    const auto group = CIconEngine().LoadIconGroup(m_moduleRows[row].ResourceName(), m_strModulePath.c_str());
    if (!group) return false;
    if (first) *first = m_waitingImages.size();
    int32_t lastBits = kDefaultBitCount;
    for (size_t i = 0; i < group->images.size(); ++i) {
        IconImage &image = group->images[i];
        // A module row carries the current colour, on or off.
        const IconFormat format{image.width, image.height, image.colorBits, m_clrTransparent};
        // The group's rows go at its own positions 0 ... n - 1, above rows of a group chosen before.
        AddFormat(format, i, true);
        lastBits = format.colorBits;
        // The image is taken as read: its bytes move into the waiting images.
        m_waitingImages.push_back(std::move(image));
    }
    SetBitCount(lastBits);
    return true;
}
