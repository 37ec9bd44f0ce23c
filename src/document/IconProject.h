// Names in src/document, the icon document and what it needs no window for:
// IconProject (this header); the clipboard's and the web's sources
// (PictureSources.h); the program's own files (OwnFiles.h); a downloaded
// file's name (UrlFileName.h); picture or module by a file's name
// (SourceFileKind.h); a module row's text (ModuleRowText.h); what came of an
// action and its words for the window and the CLI (Outcome.h); the check of
// an icon file (IconCheck.h).
//
// The icon document: everything an icon file is decided from, the source
// picture included, apart from any window. The main dialog owns one, fills its
// controls from it and hands it the user's actions; glyphmint-cli makes one per
// run. Sizes, formats per depth, module rows and their order, and building
// and saving are decided here once, so the window and the command line give
// the same bytes.
#pragma once

#include "classlib/Handles.h"
#include "document/Outcome.h"
#include "icon/IconBuild.h"
#include "icon/IconFormat.h"
#include "icon/IconImage.h"
#include "picture/Image.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// How a typed width or height is read. The window takes the leading number of
// its edit: white space, an optional sign, digits up to the first other
// character ("12abc" is 12). glyphmint-cli takes only a text of digits and
// nothing else. Either gives 0 when the text gives no size: no number, a
// number below 1, or one beyond 2147483647.
enum class SizeTextRule { LeadingNumber, WholeText };
int32_t ReadCustomSize(std::wstring_view text, SizeTextRule rule);

// What choosing a format already chosen does: a size box chooses it once more
// (it is then built and written twice); Add and "Windows Sizes" refuse it;
// glyphmint-cli's -f raises the topmost row holding it to the top, so that an
// image kept from an icon file takes the place the format was given at.
enum class RepeatRule { ChooseAgain, Refuse, Raise };

// What opening an icon file as the picture does besides: the window keeps its
// images as rows; glyphmint-cli does so with --keep-images.
enum class IconFileImages { PictureOnly, Keep };

// Checked at start, and for any depth icons do not have.
inline constexpr int32_t kDefaultBitCount = 24;

// The sides of the window's square size boxes, in dialog order; any other
// size at a depth is one of its custom sizes.
inline constexpr int32_t kSquareSides[] = {16, 20, 24, 32, 64, 128};

// The sides of the 32-bit images Windows 10 and 11 show most, at 100 to 200%
// scaling (Explorer's views, the taskbar, Start, title bars, Alt+Tab).
inline constexpr int32_t kWindowsSizes[] = {16, 20, 24, 32, 40, 48, 64, 96, 128, 256};

// The transparent colour: the swatch's colour, and whether "Transparent Color"
// is checked. Off, the colour is kept for when it is checked again.
struct TransparentChoice {
    COLORREF color = RGB(255, 0, 255);
    bool on = true;
    // What the engine takes: the colour while on, otherwise none (CLR_INVALID).
    COLORREF Chosen() const { return on ? color : CLR_INVALID; }
};

// One row of the format list, top row first.
struct FormatListRow {
    IconFormat format;
    bool built = false;      // built, or taken as it is from a module or an icon file: shows the tick
    bool fromModule = false; // taken from a module's group: its image is the module's own
    // A picture of its own for this row's image: its file and the picture read
    // from it. None: the row is built from the source picture.
    std::wstring picturePath;
    std::shared_ptr<const CImage> picture;
    // An image kept from the icon file opened as the picture: written as that
    // file holds it, never built. keptFrom names the file.
    std::shared_ptr<const IconImage> keptImage;
    std::wstring keptFrom;
    // A module row's image among the waiting images (its tag there); 0 for any other row.
    uint64_t waitingTag = 0;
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
    // The name as the row shows it: 10, MAINICON.
    std::wstring ShownName() const { return id ? std::to_wstring(id) : name; }
    // "#10" names group 10, any other text the group of that name, in any case.
    bool IsNamed(std::wstring_view given) const;
};

// What the size controls show at one depth.
struct SizesAtDepth {
    std::vector<int32_t> squareSides;    // sides of ticked boxes, in chosen order
    std::vector<IconFormat> customSizes; // the custom size entries, in chosen order
    bool customTicked() const { return !customSizes.empty(); }
};

// Whoever follows a build or a save stage by stage (glyphmint-cli's times).
struct BuildWatcher {
    std::function<void()> pictureRead;                  // the picture's pixels are read, once for every image
    std::function<void(const IconFormat &)> imageBuilt; // one image is built
    std::function<void()> fileWritten;                  // the icon file is written, or failed to be
};

enum class CustomSizeAdded { Added, BadWidth, BadHeight, AlreadyChosen };

class IconProject {
public:
    IconProject() = default;
    IconProject(const IconProject &) = delete;
    IconProject &operator=(const IconProject &) = delete;

    // Counts of changes, one for each part of the document a view redraws at
    // some cost: a view compares them with the counts it last showed.
    struct ChangeCounts {
        uint32_t picture = 0;    // the source picture was replaced
        uint32_t preview = 0;    // PreviewIcon gives another icon; 0 until a source or group is taken
        uint32_t moduleRows = 0; // the module rows were listed anew
    };
    const ChangeCounts &Changes() const { return m_changes; }

    // "Transparent Color" and the swatch's colour (magenta and checked at start).
    const TransparentChoice &Transparency() const { return m_transparency; }
    void SetTransparency(const TransparentChoice &transparency);
    COLORREF TransparentColor() const { return m_transparency.color; }
    void SetTransparentColor(COLORREF color);
    bool TransparentOn() const { return m_transparency.on; }
    void SetTransparentOn(bool on);
    COLORREF ChosenTransparentColor() const { return m_transparency.Chosen(); }

    // "Smooth scaling", "PNG for 256×256" and "Keep proportions". The preview goes back to the
    // picture's, which shows what Save would build.
    const BuildChoices &Choices() const { return m_choices; }
    void SetChoices(const BuildChoices &choices);

    // Where Save writes.
    const std::wstring &SavePath() const { return m_savePath; }
    // With Keep, Save of an .ico file fails with IconExists when a file is at
    // the path by the time it writes, and leaves that file as it is.
    void SetSavePath(std::wstring path, ExistingFile existing = ExistingFile::Replace) {
        m_savePath = std::move(path);
        m_existing = existing;
    }

    // The current colour depth; one icons do not have becomes the default.
    int32_t BitCount() const { return m_bitCount; }
    void SetBitCount(int32_t bits);
    // The depth whose sizes the size controls show: the current one, or after
    // a module group is taken the depth of its last image, even one the radios
    // do not offer (a 2-bit image shows the 2-bit sizes under "24 Bit Color").
    int32_t ShownSizesBitCount() const { return m_shownSizesBits; }

    // "Custom Size" as the user last checked it: its edits, Add, Delete and
    // the list of custom sizes can be used. Off at start; a depth that shows
    // custom sizes ticks the box without turning this on.
    bool CustomSizesOn() const { return m_customSizesOn; }
    void SetCustomSizesOn(bool on);
    // The tick of the "Custom Size" box: as the user last clicked it, until a
    // depth is shown anew (a radio, "Windows Sizes", a module group), which
    // ticks it when that depth has custom sizes; off after a reset.
    bool CustomSizeTicked() const { return m_customSizeTicked; }

    // The size boxes can be used: from a source change until a save or a module is opened.
    bool SizesOpen() const { return m_sizesOpen; }

    // The source-change sequence's part: every choice goes, the sizes open.
    void ChangeSource();
    // The same, then the picture is let go and load puts the new one in place
    // (a picture that does not load leaves the document without one).
    void ChangeSource(const std::function<void(CImage &)> &load);
    // The same with a picture file; the outcome says why no picture came of it.
    // An icon file's largest image is the picture; with Keep each of its
    // images also becomes a ticked row taken as it is, in the file's order on
    // top, and the outcome names the images that could not be read.
    Outcome ChangeSourceToFile(const std::wstring &path, IconFileImages images = IconFileImages::PictureOnly);
    // The source picture; empty until a source is loaded.
    const CImage &Picture() const { return m_picture; }
    // Every format, waiting image and module row goes; the rest stays.
    void ResetSelection();

    // Formats.
    const std::vector<FormatListRow> &Rows() const { return m_rows; }
    // Every chosen format in the order chosen.
    const std::list<IconFormat> &ChosenFormats() const { return m_chosenFormats; }
    bool IsChosen(const IconFormat &format) const;
    // A new top row, and the format at the end of the chosen list; false, with
    // nothing changed, when the rule refuses a format already chosen.
    bool ChooseFormat(const IconFormat &format, RepeatRule rule);
    // The topmost row of the format and its first entry in the chosen list.
    void RemoveFormat(const IconFormat &format);
    // A square size box ticked or unticked at the current depth; a format
    // already chosen is chosen once more.
    void ToggleSquareSize(int32_t side, bool ticked);
    // "Windows Sizes": 32 bits, every 32-bit Windows size not chosen yet (rows
    // 16 on top to 256 at the bottom, so the file holds them smallest first),
    // "Smooth scaling" and "PNG for 256×256".
    void ChooseWindowsSizes();
    // "Add" with the two edits' texts at the current depth, which the size
    // controls then show.
    CustomSizeAdded AddCustomSize(std::wstring_view widthText, std::wstring_view heightText);
    // "Delete" of a custom size entry (one of ShownSizes().customSizes, at
    // whatever depth): its first chosen format and its topmost row go; false
    // when none is chosen.
    bool DeleteCustomSize(const IconFormat &format);
    // The same for width x height at the current depth.
    bool DeleteCustomSize(int32_t width, int32_t height);
    // What the size controls show at a depth, given the sides of their square
    // boxes: a square format of one of those sides ticks its box, any other
    // format is a custom size entry.
    SizesAtDepth SizesAt(int32_t bits, std::span<const int32_t> boxSides) const;
    // The same at the depth the size controls show, for the window's boxes.
    SizesAtDepth ShownSizes() const { return SizesAt(m_shownSizesBits, kSquareSides); }

    // "Picture for Size...": the row's image is built from the picture of this
    // file, at the row's size with the same choices, instead of from the
    // source. A picture that cannot be read leaves the row as it was; the
    // outcome says why. A row taken from a module takes no picture.
    Outcome SetRowPicture(size_t row, const std::wstring &path);
    // The row's image is built from the source picture again.
    void ClearRowPicture(size_t row);
    // The row is built from a picture (the source's or its own), not taken as it is.
    bool RowTakesPicture(size_t row) const {
        return row < m_rows.size() && !m_rows[row].fromModule && !m_rows[row].keptImage;
    }

    // Remove: the rows at these places go, whatever their depth, each with
    // its entry in the chosen list (so the size boxes follow) and, for a
    // module's row, its waiting image.
    void RemoveRows(std::span<const size_t> rows);
    // Move Up and Move Down: each of the rows moves one place, unless the row
    // it would pass is at the end, a module's, or selected and held there; a
    // module's rows do not move, as their images come first in the file
    // whatever the list shows. The rows' new places, in the order given.
    std::vector<size_t> MoveRows(std::span<const size_t> rows, bool up);
    // Whether a row of these can move that way.
    bool CanMoveRows(std::span<const size_t> rows, bool up) const;

    // The check of the icon Save would write now (icocheck): its lines, or
    // the outcome of why there is none (an image that cannot be built, nothing
    // to write). Builds, but changes nothing.
    Outcome CheckIcon(std::vector<std::wstring> &lines, size_t *warnings = nullptr) const;

    // Images waiting to be written, in the order they were added.
    const std::vector<IconImage> &WaitingImages() const { return m_waitingImages; }

    // One image per row from the document's picture, top row first, added to
    // the waiting images; the rows get the tick. Nothing without a picture or
    // rows. A failure keeps nothing of this build.
    Outcome BuildRows(const BuildWatcher &watcher = {});
    // Save Icon: builds, then writes every waiting image, in order, to the save
    // path and lets them go, written or not; the sizes close. A save path
    // ending in .icns (any case) writes an .icns file of the images it can
    // hold, the others named in the outcome's leftOut; any other path an .ico
    // file. Refused before anything is built when the file could not hold the
    // images (CheckSaveFormat).
    Outcome Save(const BuildWatcher &watcher = {});

    // The same images leaving in other formats (IconExports.cpp): what Save
    // would write, built the same way (the same choices and pictures of their
    // own), and left waiting: an export keeps every row and image.

    // Whether the save path names an .icns file.
    bool SavesIcns() const;
    // Why Save would refuse the images chosen for the save path's format, as
    // far as the formats tell: an .ico holds no side over 256
    // (Problem::TooLargeForIco); an .icns needs one image it holds
    // (Problem::NoIcnsImage). None when it would not, or there is nothing to write.
    Outcome CheckSaveFormat() const;
    // The PNG set's name: the save path's file name without its extension;
    // "icon" when it names no file.
    std::wstring PngSetName() const;
    // The files "Export PNGs..." writes into folder: for each image Save would
    // write, in its order, folder\NAME-WxH.png (PngSetNames.h).
    std::vector<std::wstring> PngSetFiles(const std::wstring &folder, const std::wstring &name) const;
    // Writes every image Save would write as a 32-bit RGBA PNG file of its own
    // (PngBytesOf: a PNG image's own bytes), named as PngSetFiles says. The
    // folder is made when missing. A file already there is replaced only with
    // replace (otherwise Problem::ExportFilesExist, nothing written); a failure
    // writes nothing (Problem::NotWritten).
    Outcome ExportPngSet(const std::wstring &folder, const std::wstring &name, bool replace);
    // The files ExportStoreAssets writes into folder, as the Store's table lists them (StoreAssets.h).
    static std::vector<std::wstring> StoreAssetFiles(const std::wstring &folder);
    // Writes the Store's assets into folder, as ExportPngSet writes its files:
    // each a 32-bit image of its side built from the picture with the
    // document's choices and its proportions kept (transparent margins), or
    // from the picture of a row of that size that has one of its own. The
    // plated and unplated forms of a size are the same image. manifestLines,
    // when given, gets the manifest's lines that name them.
    Outcome ExportStoreAssets(const std::wstring &folder, bool replace, std::wstring *manifestLines = nullptr);

    // The preview's icon for a side x side slot (32 at 100% of the display
    // scale, 48 at 150%, 64 at 200%): the side x side image at 24 bits the
    // picture gives, or after a module group is taken, at 32 the first of its
    // images the platform makes an icon of, at its own size, and at any other
    // side the image the platform picks from the group for that slot, at the
    // slot's size (the first again when it picks none). None when there is neither.
    static constexpr int kPreviewSide = 32;
    gm::Icon PreviewIcon(int side = kPreviewSide) const;

    // Icons from executables.
    // Every choice goes, the sizes close and the module's groups become the
    // rows, in the module icon list's order. A module without icon groups
    // lists none and is no failure.
    Outcome OpenModule(const std::wstring &path);
    const std::wstring &ModulePath() const { return m_strModulePath; }
    const std::vector<ModuleGroupRow> &ModuleRows() const { return m_moduleRows; }
    // The row of the group so named (ModuleGroupRow::IsNamed), or -1.
    int FindModuleRow(std::wstring_view name) const;
    // The group's images join the waiting images unchanged, each with a ticked
    // row at the group's own position; the depth becomes the last image's (24
    // for a group without images, or one the radios do not offer) and the
    // size controls show that image's own depth. Nothing changes when the group
    // or one of its images cannot be read. first: the index of its first
    // waiting image.
    Outcome TakeModuleGroup(size_t row, size_t *first = nullptr);
    // The same for the group so named.
    Outcome TakeModuleGroup(std::wstring_view name);

private:
    // A row at position (0: on top) and the format at the end of the chosen list.
    void AddFormat(const IconFormat &format, size_t position, bool built);
    // Each of the icon file's readable images a row taken as it is, on top in
    // the file's order; the places of the others into skipped.
    void KeepIconFileImages(const std::wstring &path, std::vector<size_t> &skipped);
    // One image per row, as Save would write them after the waiting images:
    // built from the picture (the source, read once, or the row's own), or
    // for a kept row its image as it is. Without a picture only the kept rows'.
    Outcome ImagesOfRows(std::vector<IconImage> &images, const BuildWatcher &watcher) const;
    Outcome ImagesOfRowsWith(const IconSource *source, std::vector<IconImage> &images,
                             const BuildWatcher &watcher) const;
    void EraseWaitingImage(size_t at);
    // What Move Up or Move Down would do: the rows' new order (the old place
    // of each row, top first) and the moved rows' new places.
    struct RowMoves {
        std::vector<size_t> order;
        std::vector<size_t> places;
    };
    RowMoves PlanMoves(std::span<const size_t> rows, bool up) const;
    // The size and depth of every image Save would write, in its order.
    std::vector<IconFormat> FormatsToWrite() const;
    // Writes files, the folder made when missing and removed again when the
    // files cannot be written; refused when any is there and replace is not given.
    Outcome WriteExport(const std::wstring &folder, std::span<const std::wstring> paths,
                        std::span<const std::vector<uint8_t>> bytes, bool replace) const;
    // The size controls show bits: "Custom Size" ticked when it has custom sizes.
    void ShowSizesOf(int32_t bits);
    // The preview is built from the picture, not taken from a module group:
    // it follows the chosen transparent colour.
    bool PreviewBuiltFromPicture() const { return !m_previewGroup && !m_picture.IsNull(); }

    CImage m_picture;

    TransparentChoice m_transparency;
    BuildChoices m_choices;
    std::wstring m_savePath;
    ExistingFile m_existing = ExistingFile::Replace;
    int32_t m_bitCount = kDefaultBitCount;
    int32_t m_shownSizesBits = kDefaultBitCount;
    bool m_sizesOpen = false;
    bool m_customSizesOn = false;
    bool m_customSizeTicked = false;
    ChangeCounts m_changes;
    std::vector<FormatListRow> m_rows;
    std::list<IconFormat> m_chosenFormats;
    std::vector<IconImage> m_waitingImages;
    // Beside each waiting image, the tag of the module row it belongs to (0: none).
    std::vector<uint64_t> m_waitingTags;
    uint64_t m_lastTag = 0;
    // The waiting images of the module group the preview shows, if it shows one:
    // later builds append their images after the group's.
    struct PreviewGroup {
        size_t first = 0;
        size_t count = 0;
    };
    std::optional<PreviewGroup> m_previewGroup;
    std::wstring m_strModulePath;
    std::vector<ModuleGroupRow> m_moduleRows;
};
