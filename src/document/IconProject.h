// Names in src/document, the icon document and what it needs no window for:
// IconProject (this header); the clipboard's and the web's sources
// (PictureSources.h); the program's own files (OwnFiles.h); a downloaded
// file's name (UrlFileName.h); picture or module by a file's name
// (SourceFileKind.h); a module row's text (ModuleRowText.h).
//
// The icon document: everything an icon file is decided from, the source
// picture included, apart from any window. The main dialog owns one, fills its
// controls from it and hands it the user's actions; glyphmint-cli makes one per
// run. Sizes, formats per depth, module rows and their order, and building
// and saving are decided here once, so the window and the command line give
// the same bytes.
#pragma once

#include "icon/IconBuild.h"
#include "icon/IconFormat.h"
#include "icon/IconImage.h"
#include "picture/Image.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The one rule of a typed width or height. The window takes the leading
// number of its edit (white space, an optional sign, digits up to the first
// other character: "12abc" is 12); the command line takes only a text of
// digits and nothing else (wholeText). 0 when the text gives no size: no
// number, a number below 1, or one beyond 2147483647.
int32_t ReadCustomSize(std::wstring_view text, bool wholeText);

// Checked at start, and for any depth icons do not have.
inline constexpr int32_t kDefaultBitCount = 24;
// The sides of the square size boxes, in dialog order.
inline constexpr int32_t kSquareSides[] = {16, 20, 24, 32, 64, 128};

// One row of the format list, top row first.
struct FormatListRow {
    IconFormat format;
    bool built = false; // built, or taken from a module: shows the tick
};

// One row of the module icon list: an icon group of the module.
struct ModuleGroupRow {
    std::wstring text; // "Icon [10]", "Icon [MAINICON]"
    WORD id = 0;       // the integer name; 0 for a string name
    std::wstring name; // the string name; empty for an integer one

    // The row of a name as EnumResourceNames hands it: an integer or a string.
    static ModuleGroupRow Of(const wchar_t *resourceName);
    // The name as FindResource takes it, valid while the row lives.
    const wchar_t *ResourceName() const { return id ? MAKEINTRESOURCEW(id) : name.c_str(); }
    // "#10" names group 10, any other text the group of that name, in any case.
    bool IsNamed(std::wstring_view given) const;
};

// What the size controls show at one depth.
struct SizesAtDepth {
    std::vector<int32_t> squareSides;     // ticked boxes, in chosen order
    std::vector<IconFormat> customSizes;  // the custom size entries, in chosen order
    bool customTicked() const { return !customSizes.empty(); }
};

// What a build left behind: the format that failed and why, or nothing.
struct BuildOutcome {
    BuildFailure failure = BuildFailure::None;
    IconFormat failedFormat;
    bool ok() const { return failure == BuildFailure::None; }
};

enum class SaveStep {
    NoPath,         // nothing happened
    BuildFailed,    // nothing was kept of the build; waiting images stay
    NothingToWrite, // no picture or no rows, and no waiting image
    Written,
    NotWritten,     // the images are gone all the same, as after a save
};
struct SaveOutcome {
    SaveStep step = SaveStep::NoPath;
    BuildOutcome build;
    std::wstring problem; // why the file was not written
};

enum class CustomSizeAdded { Added, BadWidth, BadHeight, AlreadyChosen };

class IconProject {
public:
    IconProject() = default;
    IconProject(const IconProject &) = delete;
    IconProject &operator=(const IconProject &) = delete;

    // "Transparent Color" and the swatch's colour (magenta at start).
    COLORREF TransparentColor() const { return m_clrTransparent; }
    void SetTransparentColor(COLORREF color) { m_clrTransparent = color; }
    bool TransparentOn() const { return m_transparentOn; }
    void SetTransparentOn(bool on) { m_transparentOn = on; }
    // The colour while it is on, otherwise none (CLR_INVALID).
    COLORREF ChosenTransparentColor() const { return m_transparentOn ? m_clrTransparent : CLR_INVALID; }

    // "Smooth scaling" and "PNG for 256×256".
    const BuildChoices &Choices() const { return m_choices; }
    void SetChoices(const BuildChoices &choices) { m_choices = choices; }

    // The current colour depth; one icons do not have becomes the default.
    int32_t BitCount() const { return m_bitCount; }
    void SetBitCount(int32_t bits);

    // The size boxes can be used: from a source change until a save or a module is opened.
    bool SizesOpen() const { return m_sizesOpen; }

    // The source-change sequence's part: every choice goes, the sizes open.
    void ChangeSource();
    // The same, then the picture is let go and load puts the new one in place
    // (a picture that does not load leaves the document without one).
    void ChangeSource(const std::function<void(CImage &)> &load);
    // The source picture; empty until a source is loaded.
    const CImage &Picture() const { return m_picture; }
    // Every format, waiting image and module row goes; the rest stays.
    void ResetSelection();

    // Formats.
    const std::vector<FormatListRow> &Rows() const { return m_rows; }
    // Every chosen format in the order chosen.
    const std::list<IconFormat> &ChosenFormats() const { return m_chosenFormats; }
    bool IsChosen(const IconFormat &format) const;
    // A row at position (0: on top; beyond the end: at the bottom) and the format at the end of the chosen list.
    void AddFormat(const IconFormat &format, size_t position = 0, bool built = false);
    // The topmost row of the format and its first entry in the chosen list.
    void RemoveFormat(const IconFormat &format);
    // A square size box ticked or unticked at the current depth; a format
    // already chosen is chosen once more.
    void ToggleSquareSize(int32_t side, bool ticked);
    // "Add" with the two edits' texts at the current depth.
    CustomSizeAdded AddCustomSize(std::wstring_view widthText, std::wstring_view heightText);
    // "Delete" of the entry for width x height at the current depth: its first
    // chosen format and its row go; false when none is chosen.
    bool DeleteCustomSize(int32_t width, int32_t height);
    // The same for the entry of a key (KeyOf), whatever the current depth.
    bool DeleteCustomSize(uintptr_t key);
    // The key a custom size entry of the window keeps as its item data: either
    // side can be up to 2147483647, more than a 32-bit item holds twice. Every
    // format chosen since the selection was last reset has one, never shared
    // with another format; 0 for any other format.
    uintptr_t KeyOf(const IconFormat &format) const;
    // The format of a key; none for 0 or a key from before the last reset.
    std::optional<IconFormat> FormatOfKey(uintptr_t key) const;
    // What the size boxes and the custom size list show at a depth.
    SizesAtDepth SizesAt(int32_t bits) const;

    // Images waiting to be written, in the order they were added.
    const std::vector<IconImage> &WaitingImages() const { return m_waitingImages; }

    // One image per row from the document's picture, top row first, added to
    // the waiting images; the rows get the tick. Nothing without a picture or
    // rows. A failure keeps nothing of this build.
    BuildOutcome BuildRows();
    // The same from a picture already read (an empty one fails the build);
    // afterEach as BuildImages takes it.
    BuildOutcome BuildRows(const IconSource &source, const std::function<void(size_t)> &afterEach = {});
    // Writes every waiting image, in order, to path and lets them go, written
    // or not; the sizes close. Empty when written, otherwise why not.
    std::wstring WriteWaitingImages(const wchar_t *path);
    // Save Icon: builds, then writes what waits.
    SaveOutcome Save(const wchar_t *path);

    // Icons from executables.
    // Every choice goes, the sizes close and the module's groups become the
    // rows, in the module icon list's order. 0, or the system's error code
    // when the module cannot be read or lists no icon group.
    DWORD OpenModule(const std::wstring &path);
    const std::wstring &ModulePath() const { return m_strModulePath; }
    const std::vector<ModuleGroupRow> &ModuleRows() const { return m_moduleRows; }
    // The row of the group so named (ModuleGroupRow::IsNamed), or -1.
    int FindModuleRow(std::wstring_view name) const;
    // The group's images join the waiting images unchanged, each with a ticked
    // row at the group's own position, and the depth becomes the last image's
    // (24 for a group without images). False, with nothing changed, when the
    // group or one of its images cannot be read. first: the index of its first
    // waiting image.
    bool TakeModuleGroup(size_t row, size_t *first = nullptr);

private:
    template <class Build> BuildOutcome BuildRowsWith(const Build &build);

    CImage m_picture;

    COLORREF m_clrTransparent = RGB(255, 0, 255);
    bool m_transparentOn = true;
    BuildChoices m_choices;
    int32_t m_bitCount = kDefaultBitCount;
    bool m_sizesOpen = false;
    std::vector<FormatListRow> m_rows;
    std::list<IconFormat> m_chosenFormats;
    // Every format chosen since the last reset, once: its key is its place plus one.
    std::vector<IconFormat> m_keyedFormats;
    std::vector<IconImage> m_waitingImages;
    std::wstring m_strModulePath;
    std::vector<ModuleGroupRow> m_moduleRows;
};
