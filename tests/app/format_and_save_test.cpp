// Format options and Save Icon of the main dialog, driven by real messages:
// clicks on the radios, check boxes and buttons, text typed into the edits, the
// list view and combo read back as the user sees them. Every file written is
// parsed here and loaded back by the platform.
#include "app/MainDialogFixture.h"
#include "classlib/Handles.h"
#include "res/resource.h"
#include "support/Harness.h"
#include "support/IcoDirectory.h"

#include <commctrl.h>
#include <shlobj.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

using gmtest::DialogAnswerer;
using gmtest::FolderEntries;

namespace {

const COLORREF kMagenta = RGB(255, 0, 255);

int RadioFor(int bits) {
    switch (bits) {
    case 1: return IDC_BITS_1;
    case 4: return IDC_BITS_4;
    case 8: return IDC_BITS_8;
    case 16: return IDC_BITS_16;
    case 32: return IDC_BITS_32;
    default: return IDC_BITS_24;
    }
}

int BoxFor(int side) {
    switch (side) {
    case 16: return IDC_SIZE_16;
    case 20: return IDC_SIZE_20;
    case 24: return IDC_SIZE_24;
    case 32: return IDC_SIZE_32;
    case 64: return IDC_SIZE_64;
    default: return IDC_SIZE_128;
    }
}

std::vector<uint8_t> ReadBytes(const std::wstring &path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The system's text for an error code, without the line break it ends with.
// --- A small .ico reader: the directory and each image's own header. ---

uint16_t Le16(const std::vector<uint8_t> &b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }
uint32_t Le32(const std::vector<uint8_t> &b, size_t at) {
    return static_cast<uint32_t>(Le16(b, at)) | (static_cast<uint32_t>(Le16(b, at + 2)) << 16);
}

struct IcoImage {
    // Directory entry.
    int entryWidth, entryHeight, colorCount, planes, bitCount;
    uint32_t bytes, offset;
    // The image's BITMAPINFOHEADER.
    int32_t biWidth, biHeight;
    int biBitCount;
    uint32_t biSizeImage;
    // Whether every AND row is clear (no transparent pixel).
    bool maskAllOpaque;
};

struct IcoFile {
    std::string error; // empty when the file is a well-formed icon file
    std::vector<IcoImage> images;
};

IcoFile ParseIco(const std::vector<uint8_t> &b) {
    IcoFile ico;
    if (b.size() < 6) return {"shorter than the directory header", {}};
    if (Le16(b, 0) != 0 || Le16(b, 2) != 1) return {"not an icon directory", {}};
    const size_t count = Le16(b, 4);
    uint64_t expectedOffset = 6 + 16 * count;
    if (b.size() < expectedOffset) return {"directory entries cut short", {}};
    for (size_t i = 0; i < count; ++i) {
        const size_t e = 6 + 16 * i;
        IcoImage img{};
        img.entryWidth = b[e];
        img.entryHeight = b[e + 1];
        img.colorCount = b[e + 2];
        if (b[e + 3] != 0) return {"reserved byte of an entry is not 0", {}};
        img.planes = Le16(b, e + 4);
        img.bitCount = Le16(b, e + 6);
        img.bytes = Le32(b, e + 8);
        img.offset = Le32(b, e + 12);
        // Images lie back to back in entry order.
        if (img.offset != expectedOffset)
            return {"image " + std::to_string(i) + " is not where the last one ended", {}};
        expectedOffset += img.bytes;
        if (img.bytes < 40 || expectedOffset > b.size())
            return {"image " + std::to_string(i) + " runs past the end", {}};
        const size_t h = img.offset;
        img.biWidth = static_cast<int32_t>(Le32(b, h + 4));
        img.biHeight = static_cast<int32_t>(Le32(b, h + 8));
        img.biBitCount = Le16(b, h + 14);
        img.biSizeImage = Le32(b, h + 20);
        const uint32_t clrUsed = Le32(b, h + 32);
        const uint64_t table = img.biBitCount <= 8 ? 4ull * (clrUsed ? clrUsed : 1u << img.biBitCount) : 0;
        const uint64_t rows = static_cast<uint64_t>(img.biHeight / 2);
        const uint64_t xorStride = (static_cast<uint64_t>(img.biWidth) * img.biBitCount + 31) / 32 * 4;
        const uint64_t andStride = (static_cast<uint64_t>(img.biWidth) + 31) / 32 * 4;
        const uint64_t andAt = 40 + table + xorStride * rows;
        if (andAt + andStride * rows != img.bytes) return {"image " + std::to_string(i) + " has the wrong size", {}};
        img.maskAllOpaque = std::all_of(b.begin() + static_cast<ptrdiff_t>(h + andAt),
                                        b.begin() + static_cast<ptrdiff_t>(h + img.bytes),
                                        [](uint8_t v) { return v == 0; });
        ico.images.push_back(img);
    }
    if (expectedOffset != b.size()) return {"bytes after the last image", {}};
    return ico;
}

// --- The platform as the reader: one image of the file, loaded by its size. ---

struct LoadedIcon {
    bool loaded = false;
    int width = 0, height = 0;
    std::vector<COLORREF> colors; // top row first
    std::vector<bool> transparent;
    COLORREF At(int x, int y) const { return colors[static_cast<size_t>(y) * width + x]; }
    bool TransparentAt(int x, int y) const { return transparent[static_cast<size_t>(y) * width + x]; }
};

std::vector<COLORREF> ReadPixels(HBITMAP bitmap, int w, int h) {
    BITMAPINFO bmi{};
    bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    gm::WindowDC screen;
    if (GetDIBits(screen.get(), bitmap, 0, h, px.data(), &bmi, DIB_RGB_COLORS) != h) return {};
    std::vector<COLORREF> out;
    for (uint32_t p : px) out.push_back(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
    return out;
}

LoadedIcon LoadIconFromFile(const std::wstring &path, int w, int h) {
    LoadedIcon out;
    gm::Icon icon(static_cast<HICON>(LoadImageW(nullptr, path.c_str(), IMAGE_ICON, w, h, LR_LOADFROMFILE)));
    ICONINFO info{};
    if (!icon || !GetIconInfo(icon.get(), &info)) return out;
    const gm::Bitmap color(info.hbmColor);
    const gm::Bitmap mask(info.hbmMask);
    BITMAP bm{};
    GetObjectW(color ? color.get() : mask.get(), sizeof bm, &bm);
    out.width = bm.bmWidth;
    out.height = color ? bm.bmHeight : bm.bmHeight / 2;
    std::vector<COLORREF> masks;
    if (color) {
        out.colors = ReadPixels(color.get(), out.width, out.height);
        masks = ReadPixels(mask.get(), out.width, out.height);
    } else {
        // A monochrome icon is one bitmap twice as high: the AND mask above the XOR image.
        masks = ReadPixels(mask.get(), out.width, 2 * out.height);
        if (!masks.empty()) {
            out.colors.assign(masks.begin() + static_cast<ptrdiff_t>(out.width) * out.height, masks.end());
            masks.resize(static_cast<size_t>(out.width) * out.height);
        }
    }
    if (out.colors.empty() || masks.empty()) return out;
    for (COLORREF m : masks) out.transparent.push_back(m == RGB(255, 255, 255));
    out.loaded = true;
    return out;
}

class FormatAndSave : public MainDialogTest {
protected:

    // A click on an enabled button, radio or check box.
    void Click(int id) {
        ASSERT_TRUE(Enabled(id)) << "control " << id << " is disabled";
        SendMessageW(Item(id), BM_CLICK, 0, 0);
    }
    void Type(int id, const std::wstring &text) { gmtest::TypeText(Item(id), text); }
    void Depth(int bits) { Click(RadioFor(bits)); }
    void AddCustom(const std::wstring &width, const std::wstring &height) {
        Type(IDC_CUSTOM_WIDTH, width);
        Type(IDC_CUSTOM_HEIGHT, height);
        Click(IDC_ADD_SIZE);
    }
    // The source-change sequence with a picture file, as every source command runs it.
    void Load(const std::wstring &path) {
        dlg.ChangeSource([&](CImage &image) { image.Load(path.c_str()); });
    }
    // A 64x64 picture: the top half magenta (transparent at start), the bottom half green.
    std::wstring HalfMagentaPicture() {
        std::wstring path = temp.File(L"half.bmp");
        EXPECT_TRUE(gmtest::WritePicture(path, 64, 64, [](int, int y) { return y < 32 ? 0xFFFF00FFu : 0xFF00A050u; }));
        return path;
    }
    void Save(const std::wstring &path) {
        Type(IDC_SAVE_PATH, path);
        Click(IDC_SAVE_ICON);
    }

    // Runs a click that must not open any message box; a box that does open is
    // closed so the test goes on and fails here.
    void ClickWithoutMessage(int id) {
        gmtest::MessageWatch watch;
        Click(id);
        EXPECT_FALSE(watch.Seen()) << watch.Describe();
    }

    struct Message {
        bool shown = false;
        std::wstring caption, text;
        HICON icon = nullptr;
    };
    // Clicks Save Icon expecting a message box owned by the main dialog; reads and closes it.
    Message SaveExpectingMessage(const std::wstring &path) {
        Type(IDC_SAVE_PATH, path);
        Message m;
        DialogAnswerer answer(wnd, DialogAnswerer::ReadAndCloseMessageBox(&m.caption, &m.text, &m.icon));
        SendMessageW(Item(IDC_SAVE_ICON), BM_CLICK, 0, 0);
        m.shown = answer.Finish();
        return m;
    }

    // Rows of the format list as "size bits", top first.
    std::vector<std::wstring> Rows() const {
        std::vector<std::wstring> rows;
        HWND list = Item(IDC_FORMAT_LIST);
        for (int i = 0; i < ListView_GetItemCount(list); ++i) {
            wchar_t size[64] = {}, bits[64] = {};
            ListView_GetItemText(list, i, 0, size, 64);
            ListView_GetItemText(list, i, 1, bits, 64);
            rows.push_back(std::wstring(size) + L" " + bits);
        }
        return rows;
    }
    std::vector<int> RowImages() const {
        std::vector<int> images;
        HWND list = Item(IDC_FORMAT_LIST);
        for (int i = 0; i < ListView_GetItemCount(list); ++i) {
            LVITEMW item{};
            item.mask = LVIF_IMAGE;
            item.iItem = i;
            ListView_GetItem(list, &item);
            images.push_back(item.iImage);
        }
        return images;
    }
    // The format of a row, as the dialog's document holds it.
    IconFormat RowFormat(int row) const {
        const std::vector<FormatListRow> &rows = dlg.Project().Rows();
        return row >= 0 && static_cast<size_t>(row) < rows.size() ? rows[static_cast<size_t>(row)].format
                                                                  : IconFormat{};
    }
    std::vector<std::wstring> Chosen() const {
        std::vector<std::wstring> out;
        for (const IconFormat &f : dlg.ChosenFormats())
            out.push_back(std::to_wstring(f.width) + L"x" + std::to_wstring(f.height) + L"@" +
                          std::to_wstring(f.colorBits));
        return out;
    }
    std::vector<std::wstring> ComboTexts() const {
        std::vector<std::wstring> texts;
        HWND combo = Item(IDC_CUSTOM_SIZES);
        for (int i = 0; i < SendMessageW(combo, CB_GETCOUNT, 0, 0); ++i) {
            wchar_t text[128] = {};
            SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
            texts.push_back(text);
        }
        return texts;
    }
    int ComboIndexOf(const std::wstring &text) const {
        std::vector<std::wstring> texts = ComboTexts();
        auto at = std::find(texts.begin(), texts.end(), text);
        return at == texts.end() ? -1 : static_cast<int>(at - texts.begin());
    }
    DWORD_PTR ComboData(int index) const {
        return static_cast<DWORD_PTR>(SendMessageW(Item(IDC_CUSTOM_SIZES), CB_GETITEMDATA, index, 0));
    }
    // The format of the document's custom size list an entry's item data leads to, as "WxH@bits"; empty for none.
    std::wstring ComboFormat(int index) const {
        const std::vector<IconFormat> sizes = dlg.Project().ShownSizes().customSizes;
        const DWORD_PTR at = ComboData(index);
        if (at >= sizes.size()) return L"";
        const IconFormat &f = sizes[at];
        return std::to_wstring(f.width) + L"x" + std::to_wstring(f.height) + L"@" + std::to_wstring(f.colorBits);
    }
    int ComboSelection() const { return static_cast<int>(SendMessageW(Item(IDC_CUSTOM_SIZES), CB_GETCURSEL, 0, 0)); }
    // The ticked size check boxes, 1043 to 1049.
    std::vector<int> Ticked() const {
        std::vector<int> ids;
        for (int id = IDC_SIZE_16; id <= IDC_SIZE_CUSTOM; ++id)
            if (Checked(id)) ids.push_back(id);
        return ids;
    }
    bool SizeBoxesEnabled(bool enabled) const {
        for (int id = IDC_SIZE_16; id <= IDC_SIZE_CUSTOM; ++id)
            if (Enabled(id) != enabled) return false;
        return true;
    }

    gmtest::TempDir temp;
};

const int kCustomControls[] = {IDC_CUSTOM_WIDTH, IDC_CUSTOM_HEIGHT, IDC_ADD_SIZE, IDC_DELETE_SIZE, IDC_CUSTOM_SIZES};

using FormatOptions = FormatAndSave;

TEST_F(FormatOptions, EachDepthShowsOnlyItsOwnSizes) {
    Load(HalfMagentaPicture());
    Click(IDC_SIZE_16); // at 24 bits, checked at start
    Depth(8);
    EXPECT_TRUE(Ticked().empty());
    Click(IDC_SIZE_16);

    // The newest choice on top; each row owns a format of its own.
    EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"16x16 8", L"16x16 24"}));
    EXPECT_EQ(RowImages(), (std::vector<int>{0, 0}));
    EXPECT_EQ(RowFormat(0).colorBits, 8);
    EXPECT_EQ(RowFormat(1).colorBits, 24);
    EXPECT_EQ(RowFormat(1).width, 16);
    EXPECT_EQ(RowFormat(1).height, 16);
    EXPECT_EQ(Chosen(), (std::vector<std::wstring>{L"16x16@24", L"16x16@8"}));

    struct Case {
        int bits;
        std::vector<int> ticked;
    } cases[] = {
        {24, {IDC_SIZE_16}}, {4, {}}, {8, {IDC_SIZE_16}}, {1, {}}, {16, {}}, {32, {}}, {24, {IDC_SIZE_16}},
    };
    for (const Case &c : cases) {
        Depth(c.bits);
        EXPECT_TRUE(Checked(RadioFor(c.bits))) << c.bits;
        EXPECT_EQ(Ticked(), c.ticked) << c.bits;
    }
    EXPECT_EQ(Rows().size(), 2u) << "a switch of depth changes no format";

    // Unticking at 24 bits takes the 24-bit row, not the 8-bit one above it with the same size text.
    Click(IDC_SIZE_16);
    EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"16x16 8"}));
    EXPECT_EQ(Chosen(), (std::vector<std::wstring>{L"16x16@8"}));
}

TEST_F(FormatOptions, ABoxShowsItsSizeAddedAsACustomSizeAndUntickingRemovesIt) {
    Load(HalfMagentaPicture());
    Click(IDC_SIZE_CUSTOM);
    AddCustom(L"32", L"32");
    // The box shows the format at once: the document holds 32x32 at 24 bits.
    EXPECT_EQ(Ticked(), (std::vector<int>{IDC_SIZE_32, IDC_SIZE_CUSTOM}));
    EXPECT_TRUE(ComboTexts().empty());
    Click(IDC_SIZE_16);
    ASSERT_EQ(Rows(), (std::vector<std::wstring>{L"16x16 24", L"32x32 24"}));

    Click(IDC_SIZE_32);
    EXPECT_FALSE(Checked(IDC_SIZE_32));
    EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"16x16 24"}));
    EXPECT_EQ(Chosen(), (std::vector<std::wstring>{L"16x16@24"}));
}

TEST_F(FormatOptions, CustomSizeSurvivesADepthSwitchAndCanBeDeleted) {
    Load(HalfMagentaPicture());
    for (int id : kCustomControls) EXPECT_FALSE(Enabled(id)) << id;
    Click(IDC_SIZE_CUSTOM);
    for (int id : kCustomControls) EXPECT_TRUE(Enabled(id)) << id;

    AddCustom(L"20", L"30");
    EXPECT_EQ(ComboTexts(), (std::vector<std::wstring>{L"20x30"}));
    EXPECT_EQ(ComboSelection(), 0);
    EXPECT_EQ(ComboFormat(0), L"20x30@24");
    EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"20x30 24"}));
    EXPECT_EQ(Chosen(), (std::vector<std::wstring>{L"20x30@24"}));

    // A depth without custom sizes unticks the custom box but leaves its controls usable.
    Depth(8);
    EXPECT_TRUE(ComboTexts().empty());
    EXPECT_EQ(ComboSelection(), CB_ERR);
    EXPECT_FALSE(Checked(IDC_SIZE_CUSTOM));
    EXPECT_EQ(gmtest::WindowText(Item(IDC_CUSTOM_WIDTH)), L"");
    EXPECT_EQ(gmtest::WindowText(Item(IDC_CUSTOM_HEIGHT)), L"");
    for (int id : kCustomControls) EXPECT_TRUE(Enabled(id)) << id;

    Depth(24);
    EXPECT_EQ(Ticked(), (std::vector<int>{IDC_SIZE_CUSTOM}));
    EXPECT_EQ(ComboTexts(), (std::vector<std::wstring>{L"20x30"}));
    EXPECT_EQ(ComboSelection(), 0);
    EXPECT_EQ(ComboFormat(0), L"20x30@24");

    Click(IDC_DELETE_SIZE);
    EXPECT_TRUE(Rows().empty());
    EXPECT_TRUE(Chosen().empty());
    EXPECT_TRUE(ComboTexts().empty());
    EXPECT_EQ(ComboSelection(), CB_ERR);
}

TEST_F(FormatOptions, DeleteTakesTheSelectedEntryByItsSize) {
    Load(HalfMagentaPicture());
    Click(IDC_SIZE_CUSTOM);
    AddCustom(L"40", L"10");
    AddCustom(L"100", L"5");
    // The combo sorts its texts; the new entry is the selected one.
    ASSERT_EQ(ComboTexts(), (std::vector<std::wstring>{L"100x5", L"40x10"}));
    EXPECT_EQ(ComboSelection(), 0);
    EXPECT_EQ(ComboFormat(0), L"100x5@24");
    EXPECT_EQ(ComboFormat(1), L"40x10@24");

    // The user picks 40x10 from the drop-down.
    SendMessageW(Item(IDC_CUSTOM_SIZES), CB_SETCURSEL, 1, 0);
    Click(IDC_DELETE_SIZE);
    EXPECT_EQ(ComboTexts(), (std::vector<std::wstring>{L"100x5"}));
    EXPECT_EQ(ComboSelection(), 0);
    EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"100x5 24"}));
    EXPECT_EQ(Chosen(), (std::vector<std::wstring>{L"100x5@24"}));
}

TEST_F(FormatOptions, DeleteTakesExactlyTheEntryShownWhateverItsSize) {
    // In 16 bits 65537 is 1, 2147483647 is 65535 and 65536 is 0: an entry keyed
    // by 16-bit halves of its size stands for another entry, or for none.
    struct Case {
        const wchar_t *deleted, *kept;
    } cases[] = {
        {L"65537x1", L"1x1"},
        {L"1x1", L"65537x1"},
        {L"2147483647x65536", L"65535x65536"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(gmtest::Narrow(c.deleted));
        Load(HalfMagentaPicture());
        Click(IDC_SIZE_CUSTOM);
        for (const wchar_t *entry : {c.deleted, c.kept}) {
            const std::wstring text = entry;
            const size_t x = text.find(L'x');
            AddCustom(text.substr(0, x), text.substr(x + 1));
        }
        const std::wstring keptRow = std::wstring(c.kept) + L" 24";
        ASSERT_EQ(Rows().size(), 2u);
        SendMessageW(Item(IDC_CUSTOM_SIZES), CB_SETCURSEL, ComboIndexOf(c.deleted), 0);
        Click(IDC_DELETE_SIZE);
        EXPECT_EQ(ComboTexts(), std::vector<std::wstring>{c.kept});
        EXPECT_EQ(Rows(), std::vector<std::wstring>{keptRow});
        EXPECT_EQ(Chosen(), std::vector<std::wstring>{std::wstring(c.kept) + L"@24"});
    }
}

TEST_F(FormatOptions, CustomSquareOfABoxSizeShowsAsTheBox) {
    Load(HalfMagentaPicture());
    Depth(32);
    Click(IDC_SIZE_CUSTOM);
    AddCustom(L"64", L"64");
    EXPECT_TRUE(ComboTexts().empty());
    EXPECT_TRUE(Checked(IDC_SIZE_64));

    Depth(4);
    EXPECT_FALSE(Checked(IDC_SIZE_64));
    Depth(32);
    EXPECT_EQ(Ticked(), (std::vector<int>{IDC_SIZE_64}));
    EXPECT_TRUE(ComboTexts().empty());

    // It is now that box's format: unticking it removes the row.
    Click(IDC_SIZE_64);
    EXPECT_TRUE(Rows().empty());
    EXPECT_TRUE(Chosen().empty());
}

TEST_F(FormatOptions, SameFormatIsRefusedSilentlyAtTheSameDepthOnly) {
    Load(HalfMagentaPicture());
    Click(IDC_SIZE_16);
    Click(IDC_SIZE_CUSTOM);
    AddCustom(L"20", L"30");

    struct Case {
        const wchar_t *width, *height;
        int bits;
        size_t rows;
    } cases[] = {
        {L"20", L"30", 24, 2}, // a custom size added already
        {L"16", L"16", 24, 2}, // a box ticked already
        {L"20", L"30", 8, 3},  // the same size at another depth is another format
    };
    for (const Case &c : cases) {
        Depth(c.bits);
        Type(IDC_CUSTOM_WIDTH, c.width);
        Type(IDC_CUSTOM_HEIGHT, c.height);
        std::vector<std::wstring> comboBefore = ComboTexts();
        ClickWithoutMessage(IDC_ADD_SIZE);
        EXPECT_EQ(Rows().size(), c.rows) << c.width << "x" << c.height << "@" << c.bits;
        EXPECT_EQ(Chosen().size(), c.rows);
        EXPECT_EQ(ComboTexts().size(), comboBefore.size() + (c.rows == 3 ? 1 : 0));
    }
    Depth(24);
    EXPECT_EQ(ComboTexts(), (std::vector<std::wstring>{L"20x30"}));
}

TEST_F(FormatOptions, TypedSizesAreReadAsLeadingNumbersAndShownAsTheDocumentHoldsThem) {
    Load(HalfMagentaPicture());
    Click(IDC_SIZE_CUSTOM);
    struct Case {
        const wchar_t *width, *height, *entry;
        int w, h;
    } cases[] = {
        {L"12abc", L"7", L"12x7", 12, 7},
        {L"032", L"16", L"32x16", 32, 16},
        {L"  5", L"+9", L"5x9", 5, 9},
    };
    for (const Case &c : cases) {
        AddCustom(c.width, c.height);
        int at = ComboIndexOf(c.entry);
        ASSERT_GE(at, 0) << c.entry;
        EXPECT_EQ(ComboSelection(), at) << c.entry;
        EXPECT_EQ(ComboFormat(at), std::to_wstring(c.w) + L"x" + std::to_wstring(c.h) + L"@24") << c.entry;
        EXPECT_EQ(RowFormat(0).width, c.w) << c.entry;
        EXPECT_EQ(RowFormat(0).height, c.h) << c.entry;
        EXPECT_EQ(Rows().front(), std::to_wstring(c.w) + L"x" + std::to_wstring(c.h) + L" 24");
    }
    Depth(1);
    Depth(24);
    for (const Case &c : cases) {
        int at = ComboIndexOf(c.entry);
        ASSERT_GE(at, 0) << c.entry;
        EXPECT_EQ(ComboFormat(at), std::to_wstring(c.w) + L"x" + std::to_wstring(c.h) + L"@24") << c.entry;
    }
    EXPECT_EQ(ComboTexts().size(), std::size(cases));
}

TEST_F(FormatOptions, SizeThatIsNotAPositiveNumberOnlyMovesTheFocus) {
    Load(HalfMagentaPicture());
    Click(IDC_SIZE_CUSTOM);
    struct Case {
        const wchar_t *width, *height;
        int focus;
    } cases[] = {
        {L"abc", L"5", IDC_CUSTOM_WIDTH}, {L"0", L"5", IDC_CUSTOM_WIDTH},   {L"-3", L"4", IDC_CUSTOM_WIDTH},
        {L"5", L"", IDC_CUSTOM_HEIGHT},   {L"5", L"x9", IDC_CUSTOM_HEIGHT}, {L"", L"", IDC_CUSTOM_WIDTH},
    };
    for (const Case &c : cases) {
        SetFocus(Item(IDC_SAVE_PATH));
        Type(IDC_CUSTOM_WIDTH, c.width);
        Type(IDC_CUSTOM_HEIGHT, c.height);
        ClickWithoutMessage(IDC_ADD_SIZE);
        EXPECT_EQ(GetFocus(), Item(c.focus)) << c.width << "x" << c.height;
        EXPECT_TRUE(Rows().empty());
        EXPECT_TRUE(ComboTexts().empty());
        EXPECT_TRUE(Chosen().empty());
    }
}

TEST_F(FormatOptions, WindowsSizesChoosesTheTenThirtyTwoBitSizesOnceWithTheirChoices) {
    EXPECT_FALSE(Enabled(IDC_WINDOWS_SIZES)) << "no source yet";
    Load(HalfMagentaPicture());
    // One of them chosen already, and one at another depth.
    Depth(32);
    Click(IDC_SIZE_32);
    Depth(8);
    Click(IDC_SIZE_16);
    Click(IDC_WINDOWS_SIZES);

    EXPECT_TRUE(Checked(RadioFor(32)));
    EXPECT_FALSE(Checked(RadioFor(8)));
    EXPECT_TRUE(Checked(IDC_SMOOTH_SCALING));
    EXPECT_TRUE(Checked(IDC_PNG_256));
    EXPECT_EQ(Ticked(), (std::vector<int>{IDC_SIZE_16, IDC_SIZE_20, IDC_SIZE_24, IDC_SIZE_32, IDC_SIZE_64, IDC_SIZE_128,
                                          IDC_SIZE_CUSTOM}));
    // The sorted list of the custom entries at 32 bits.
    EXPECT_EQ(ComboTexts(), (std::vector<std::wstring>{L"256x256", L"40x40", L"48x48", L"96x96"}));
    EXPECT_EQ(Rows(),
              (std::vector<std::wstring>{L"16x16 32", L"20x20 32", L"24x24 32", L"40x40 32", L"48x48 32", L"64x64 32",
                                         L"96x96 32", L"128x128 32", L"256x256 32", L"16x16 8", L"32x32 32"}));
    // A second click adds nothing.
    Click(IDC_WINDOWS_SIZES);
    EXPECT_EQ(Rows().size(), 11u);

    const std::wstring path = temp.File(L"windows.ico");
    Save(path);
    const std::vector<gmtest::IcoEntry> entries = gmtest::ReadIcoDirectory(gmtest::ReadFileBytes(path));
    const int sides[] = {16, 20, 24, 40, 48, 64, 96, 128, 256, 16, 32};
    ASSERT_EQ(entries.size(), std::size(sides));
    static const uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    for (size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "image " << i);
        EXPECT_EQ(entries[i].width, sides[i]);
        EXPECT_EQ(entries[i].bitCount, i == 9 ? 8 : 32);
        const bool png = entries[i].image.size() >= 8 &&
                         std::equal(std::begin(kPngSignature), std::end(kPngSignature), entries[i].image.begin());
        EXPECT_EQ(png, sides[i] == 256) << "only the 256 is stored as PNG";
    }
    // The platform picks and reads the sizes Windows asks for.
    for (int side : {48, 256}) {
        gm::Icon icon(static_cast<HICON>(LoadImageW(nullptr, path.c_str(), IMAGE_ICON, side, side, LR_LOADFROMFILE)));
        ASSERT_TRUE(icon) << side;
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon.get(), &info));
        gm::Bitmap color(info.hbmColor), mask(info.hbmMask);
        BITMAP bm{};
        GetObjectW(color.get(), sizeof bm, &bm);
        EXPECT_EQ(bm.bmWidth, side);
    }
}

TEST_F(FormatOptions, ARowTakesAPictureOfItsOwnFromTheButtonOrADropAndGivesItBack) {
    const std::wstring own = temp.File(L"own.png"), dropped = temp.File(L"dropped.bmp");
    ASSERT_TRUE(
        gmtest::WritePicture(own, 20, 20, [](int x, int y) { return (x + y) % 3 ? 0xFF00C0FFu : 0xFF2020FFu; }));
    ASSERT_TRUE(gmtest::WriteSolidPicture(dropped, 8, 8, 0xFF00FF00u));
    const std::wstring source = HalfMagentaPicture();
    Load(source);
    Depth(32);
    Click(IDC_SIZE_16);
    Click(IDC_SIZE_24);
    EXPECT_FALSE(Enabled(IDC_PICTURE_FOR_SIZE)) << "no row selected";

    HWND list = Item(IDC_FORMAT_LIST);
    const auto select = [&](int row) {
        LVITEMW state{};
        state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        state.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
    };
    const auto pictureColumn = [&](int row) {
        wchar_t text[MAX_PATH] = {};
        ListView_GetItemText(list, row, 2, text, MAX_PATH);
        return std::wstring(text);
    };
    // Rows: 24x24 on top, 16x16 below.
    select(1);
    ASSERT_TRUE(Enabled(IDC_PICTURE_FOR_SIZE));
    {
        DialogAnswerer answer(wnd, DialogAnswerer::AnswerOpenFile(own));
        SendMessageW(Item(IDC_PICTURE_FOR_SIZE), BM_CLICK, 0, 0);
        ASSERT_TRUE(answer.Finish());
    }
    EXPECT_EQ(pictureColumn(1), L"own.png");
    EXPECT_EQ(pictureColumn(0), L"");
    ASSERT_EQ(gmtest::WindowText(Item(IDC_PICTURE_FOR_SIZE)), L"Source Picture") << "it offers the way back";

    // The file's 16x16 is the one that picture alone gives; the 24x24 the source's.
    const auto builtAlone = [&](const std::wstring &picture, const IconFormat &format) {
        IconProject alone;
        EXPECT_TRUE(alone.ChangeSourceToFile(picture).ok());
        alone.ChooseFormat(format, RepeatRule::Refuse);
        alone.SetSavePath(temp.File(L"alone.ico"));
        EXPECT_TRUE(alone.Save().ok());
        return gmtest::ReadIcoDirectory(gmtest::ReadFileBytes(temp.File(L"alone.ico"))).at(0).image;
    };
    const std::wstring path = temp.File(L"own.ico");
    Save(path);
    std::vector<gmtest::IcoEntry> entries = gmtest::ReadIcoDirectory(gmtest::ReadFileBytes(path));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].image, builtAlone(source, {24, 24, 32}));
    EXPECT_EQ(entries[1].image, builtAlone(own, {16, 16, 32}));

    // A picture dropped on the top row becomes its own.
    RECT rowRect{};
    rowRect.left = LVIR_BOUNDS;
    ASSERT_TRUE(SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&rowRect)));
    POINT at{rowRect.left + 10, (rowRect.top + rowRect.bottom) / 2};
    MapWindowPoints(list, wnd, &at, 1);
    std::wstring names = dropped + L'\0' + L'\0';
    HGLOBAL block = GlobalAlloc(GHND, sizeof(DROPFILES) + names.size() * sizeof(wchar_t));
    ASSERT_TRUE(block);
    auto *header = static_cast<DROPFILES *>(GlobalLock(block));
    header->pFiles = sizeof(DROPFILES);
    header->pt = at;
    header->fWide = TRUE;
    std::memcpy(reinterpret_cast<char *>(header) + sizeof(DROPFILES), names.data(), names.size() * sizeof(wchar_t));
    GlobalUnlock(block);
    SendMessageW(wnd, WM_DROPFILES, reinterpret_cast<WPARAM>(block), 0);
    EXPECT_EQ(pictureColumn(0), L"dropped.bmp");
    EXPECT_FALSE(dlg.SourceImage().IsNull());
    EXPECT_EQ(dlg.SourceImage().GetWidth(), 64) << "the source stays";

    // "Source Picture" puts the selected row back on the source (a click
    // offering a picture instead would open a dialog no one answers).
    select(1);
    ASSERT_EQ(gmtest::WindowText(Item(IDC_PICTURE_FOR_SIZE)), L"Source Picture");
    Click(IDC_PICTURE_FOR_SIZE);
    EXPECT_EQ(pictureColumn(1), L"");
    EXPECT_EQ(gmtest::WindowText(Item(IDC_PICTURE_FOR_SIZE)), L"Picture for Size...");
}

using SaveIcon = FormatAndSave;

TEST_F(SaveIcon, NewestRowIsTheFirstImageOfTheFile) {
    // Through the open-file dialog once, as the user brings a picture in.
    std::wstring picture = HalfMagentaPicture();
    {
        DialogAnswerer answer(wnd, DialogAnswerer::AnswerOpenFile(picture));
        SendMessageW(Item(IDC_FROM_FILE), BM_CLICK, 0, 0);
        ASSERT_TRUE(answer.Finish());
    }
    ASSERT_FALSE(dlg.SourceImage().IsNull());
    Click(IDC_SIZE_16);
    Depth(32);
    Click(IDC_SIZE_32);
    ASSERT_EQ(Rows(), (std::vector<std::wstring>{L"32x32 32", L"16x16 24"}));

    std::wstring path = temp.File(L"order.ico");
    Save(path);

    IcoFile ico = ParseIco(ReadBytes(path));
    ASSERT_EQ(ico.error, "");
    ASSERT_EQ(ico.images.size(), 2u);
    struct Want {
        int side, bits;
    } want[] = {{32, 32}, {16, 24}};
    for (size_t i = 0; i < 2; ++i) {
        const IcoImage &img = ico.images[i];
        const int side = want[i].side;
        SCOPED_TRACE(testing::Message() << "image " << i);
        EXPECT_EQ(img.entryWidth, side);
        EXPECT_EQ(img.entryHeight, side);
        EXPECT_EQ(img.colorCount, 0);
        EXPECT_EQ(img.planes, 1);
        EXPECT_EQ(img.bitCount, want[i].bits);
        EXPECT_EQ(img.biWidth, side);
        EXPECT_EQ(img.biHeight, 2 * side);
        EXPECT_EQ(img.biBitCount, want[i].bits);
        EXPECT_EQ(img.biSizeImage, 0u);

        // Magenta, the transparent colour at start, is the top half.
        LoadedIcon icon = LoadIconFromFile(path, side, side);
        ASSERT_TRUE(icon.loaded);
        ASSERT_EQ(icon.width, side);
        ASSERT_EQ(icon.height, side);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const bool top = y < side / 2;
                ASSERT_EQ(icon.TransparentAt(x, y), top) << x << "," << y;
                ASSERT_EQ(icon.At(x, y), top ? RGB(0, 0, 0) : RGB(0, 0xA0, 0x50)) << x << "," << y;
            }
    }

    // Every row built and shown with the green tick; the size boxes wait for the next source.
    EXPECT_EQ(RowImages(), (std::vector<int>{1, 1}));
    EXPECT_EQ(Rows().size(), 2u);
    EXPECT_EQ(dlg.BuiltImageCount(), 0u);
    EXPECT_TRUE(SizeBoxesEnabled(false));
    for (int bits : {1, 4, 8, 16, 24, 32}) EXPECT_TRUE(Enabled(RadioFor(bits)));
    EXPECT_TRUE(Enabled(IDC_TRANSPARENT));
    EXPECT_EQ(FolderEntries(temp.Path()), (std::vector<std::wstring>{L"half.bmp", L"order.ico"}))
        << "nothing else is left beside the icon";
}

TEST_F(SaveIcon, SmallPictureIsScaledUpToALargeRow) {
    // Four 8x8 quadrants of a 16x16 picture.
    const COLORREF quadrant[4] = {RGB(200, 30, 30), RGB(30, 200, 30), RGB(30, 30, 200), RGB(220, 200, 20)};
    auto quadrantOf = [](int x, int y, int side) { return (x < side / 2 ? 0 : 1) + (y < side / 2 ? 0 : 2); };
    std::wstring picture = temp.File(L"small.png");
    ASSERT_TRUE(gmtest::WritePicture(picture, 16, 16, [&](int x, int y) {
        COLORREF c = quadrant[quadrantOf(x, y, 16)];
        return 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    }));
    Load(picture);
    Click(IDC_SIZE_128);
    std::wstring path = temp.File(L"large.ico");
    Save(path);

    IcoFile ico = ParseIco(ReadBytes(path));
    ASSERT_EQ(ico.error, "");
    ASSERT_EQ(ico.images.size(), 1u);
    EXPECT_EQ(ico.images[0].entryWidth, 128);
    EXPECT_EQ(ico.images[0].biWidth, 128);
    EXPECT_EQ(ico.images[0].biHeight, 256);
    EXPECT_EQ(ico.images[0].biBitCount, 24);
    EXPECT_TRUE(ico.images[0].maskAllOpaque);

    LoadedIcon icon = LoadIconFromFile(path, 128, 128);
    ASSERT_TRUE(icon.loaded);
    ASSERT_EQ(icon.width, 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            ASSERT_EQ(icon.At(x, y), quadrant[quadrantOf(x, y, 128)]) << x << "," << y;
            ASSERT_FALSE(icon.TransparentAt(x, y)) << x << "," << y;
        }
}

TEST_F(SaveIcon, SavingTwiceWritesTheSameBytes) {
    Load(HalfMagentaPicture());
    Click(IDC_SIZE_16);
    Click(IDC_SIZE_24);
    Depth(8);
    Click(IDC_SIZE_32);
    std::wstring path = temp.File(L"twice.ico");
    Save(path);
    std::vector<uint8_t> first = ReadBytes(path);
    ASSERT_EQ(ParseIco(first).error, "");
    ASSERT_EQ(ParseIco(first).images.size(), 3u);

    // The size boxes are disabled now, but the rows stay and are built again.
    ASSERT_TRUE(SizeBoxesEnabled(false));
    Save(path);
    EXPECT_EQ(ReadBytes(path), first);
    EXPECT_EQ(RowImages(), (std::vector<int>{1, 1, 1}));
    for (int side : {16, 24, 32}) EXPECT_TRUE(LoadIconFromFile(path, side, side).loaded) << side;
}

TEST_F(SaveIcon, TransparentColourCheckBoxDecidesEveryMask) {
    Load(HalfMagentaPicture());
    // One size per depth, so the platform can be asked for each image by its size.
    // Whether a magenta pixel is built as exactly magenta, so that it can match:
    // not at 1 and 4 bits, whose tables lack it; at 16 bits that depends on how
    // the platform widens 5-bit channels.
    enum Magenta { Kept, Lost, PlatformsDiffer };
    struct Row {
        int side, bits;
        Magenta magenta;
    } rows[] = {
        {16, 1, Lost}, {20, 4, Lost}, {24, 8, Kept}, {32, 16, PlatformsDiffer}, {64, 24, Kept}, {128, 32, Kept},
    };
    for (const Row &r : rows) {
        Depth(r.bits);
        Click(BoxFor(r.side));
    }
    std::wstring path = temp.File(L"mask.ico");

    struct Pass {
        bool transparentChecked;
    } passes[] = {{false}, {true}};
    for (const Pass &p : passes) {
        if (Checked(IDC_TRANSPARENT) != p.transparentChecked) Click(IDC_TRANSPARENT);
        Save(path);
        IcoFile ico = ParseIco(ReadBytes(path));
        ASSERT_EQ(ico.error, "");
        ASSERT_EQ(ico.images.size(), std::size(rows));
        for (size_t i = 0; i < std::size(rows); ++i) {
            // The newest row is the first image.
            const Row &r = rows[std::size(rows) - 1 - i];
            SCOPED_TRACE(testing::Message() << r.side << "x" << r.side << "@" << r.bits
                                            << (p.transparentChecked ? " transparent" : " opaque"));
            EXPECT_EQ(ico.images[i].biBitCount, r.bits);
            bool anyTransparent = p.transparentChecked && r.magenta != Lost;
            if (p.transparentChecked && r.magenta == PlatformsDiffer) anyTransparent = !ico.images[i].maskAllOpaque;
            EXPECT_EQ(ico.images[i].maskAllOpaque, !anyTransparent);

            LoadedIcon icon = LoadIconFromFile(path, r.side, r.side);
            ASSERT_TRUE(icon.loaded);
            ASSERT_EQ(icon.width, r.side);
            for (int y = 0; y < r.side; ++y)
                for (int x = 0; x < r.side; ++x)
                    ASSERT_EQ(icon.TransparentAt(x, y), anyTransparent && y < r.side / 2) << x << "," << y;
        }
    }
}

TEST_F(SaveIcon, ImagesBuiltBeforeTheSaveComeFirst) {
    Load(HalfMagentaPicture());
    Click(IDC_SIZE_16);
    // The hidden Build Icon button: its images wait in front of the ones Save builds.
    SendMessageW(wnd, WM_COMMAND, MAKEWPARAM(IDC_BUILD_ICON, BN_CLICKED), 0);
    EXPECT_EQ(dlg.BuiltImageCount(), 1u);
    EXPECT_EQ(RowImages(), (std::vector<int>{1}));

    Click(IDC_TRANSPARENT);
    std::wstring path = temp.File(L"waiting.ico");
    Save(path);
    IcoFile ico = ParseIco(ReadBytes(path));
    ASSERT_EQ(ico.error, "");
    ASSERT_EQ(ico.images.size(), 2u);
    EXPECT_FALSE(ico.images[0].maskAllOpaque) << "built while magenta was transparent";
    EXPECT_TRUE(ico.images[1].maskAllOpaque) << "built by the save, with no transparent colour";
    EXPECT_EQ(dlg.BuiltImageCount(), 0u);
}

TEST_F(SaveIcon, NothingToSaveWritesNothing) {
    struct Case {
        const char *name;
        bool emptyPath;
        bool loadUndecodable; // the size boxes come on, the source stays empty
        bool addRow;
    } cases[] = {
        // In this order: only the last one loads a picture.
        {"no picture and no rows", false, false, false},
        {"undecodable picture with a row", false, true, true},
        {"empty save path", true, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.loadUndecodable) {
            std::wstring broken = temp.File(L"broken.png");
            ASSERT_TRUE(gmtest::WriteBytes(broken, "not a picture"));
            Load(broken);
        } else if (c.emptyPath) {
            Load(HalfMagentaPicture());
        }
        ASSERT_EQ(dlg.SourceImage().IsNull(), !c.emptyPath);
        if (c.addRow) Click(IDC_SIZE_16);
        const bool boxesEnabled = Enabled(IDC_SIZE_16);
        const std::vector<std::wstring> before = FolderEntries(temp.Path());

        Type(IDC_SAVE_PATH, c.emptyPath ? L"" : temp.File(L"none.ico"));
        ClickWithoutMessage(IDC_SAVE_ICON);
        EXPECT_EQ(FolderEntries(temp.Path()), before);
        EXPECT_TRUE(SizeBoxesEnabled(boxesEnabled)) << "left as they were";
        EXPECT_EQ(RowImages(), c.addRow ? std::vector<int>{0} : std::vector<int>{});
        EXPECT_EQ(dlg.BuiltImageCount(), 0u);
    }
}

TEST_F(SaveIcon, UnwritablePathIsReportedAndTheOldFileKept) {
    Load(HalfMagentaPicture());
    Click(IDC_SIZE_16);
    Depth(32);
    Click(IDC_SIZE_32);
    std::wstring previousPath = temp.File(L"previous.ico");
    Save(previousPath);
    const std::vector<uint8_t> previous = ReadBytes(previousPath);
    ASSERT_EQ(ParseIco(previous).images.size(), 2u);

    const std::wstring folder = temp.File(L"a folder");
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    const std::wstring readOnly = temp.File(L"read-only.ico");
    ASSERT_TRUE(CopyFileW(previousPath.c_str(), readOnly.c_str(), FALSE));
    ASSERT_TRUE(SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
    // The temporary folder cannot be removed while the file in it is read-only.
    struct Writable {
        std::wstring path;
        ~Writable() { SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL); }
    } writableAtEnd{readOnly};

    // Another program has this one open, sharing reading only.
    const std::wstring inUse = temp.File(L"in-use.ico");
    ASSERT_TRUE(CopyFileW(previousPath.c_str(), inUse.c_str(), FALSE));

    struct Case {
        const char *name;
        std::wstring path;
        DWORD error;
        bool holdOpen;
    } cases[] = {
        {"missing folder", temp.File(L"missing\\icon.ico"), ERROR_PATH_NOT_FOUND, false},
        {"a folder", folder, ERROR_ACCESS_DENIED, false},
        {"read-only file", readOnly, ERROR_ACCESS_DENIED, false},
        {"file in use", inUse, ERROR_ACCESS_DENIED, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::wstring> before = FolderEntries(temp.Path());
        const std::vector<uint8_t> kept = ReadBytes(c.path);
        gm::File held;
        if (c.holdOpen) {
            HANDLE h = CreateFileW(c.path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(h, INVALID_HANDLE_VALUE);
            held.reset(h);
        }
        Message m = SaveExpectingMessage(c.path);
        held.reset();
        ASSERT_TRUE(m.shown);
        EXPECT_EQ(m.caption, L"Glyphmint");
        EXPECT_EQ(m.icon, LoadIconW(nullptr, IDI_ERROR));
        EXPECT_NE(m.text.find(c.path), std::wstring::npos) << std::string(m.text.begin(), m.text.end());
        const std::wstring reason = gmtest::SystemText(c.error);
        ASSERT_FALSE(reason.empty());
        EXPECT_NE(m.text.find(reason), std::wstring::npos) << std::string(m.text.begin(), m.text.end());

        EXPECT_EQ(FolderEntries(temp.Path()), before) << "no file made, none left behind";
        EXPECT_EQ(ReadBytes(c.path), kept);
        EXPECT_TRUE(IsWindow(wnd));
        EXPECT_EQ(Rows().size(), 2u);
        EXPECT_EQ(dlg.BuiltImageCount(), 0u);
    }
    EXPECT_EQ(ReadBytes(readOnly), previous);
    EXPECT_TRUE(GetFileAttributesW(readOnly.c_str()) & FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(ReadBytes(inUse), previous);
    EXPECT_TRUE(GetFileAttributesW(folder.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_TRUE(FolderEntries(folder).empty());

    // Still usable: the next save to a good path writes the file.
    std::wstring good = temp.File(L"good.ico");
    Type(IDC_SAVE_PATH, good);
    ClickWithoutMessage(IDC_SAVE_ICON);
    IcoFile ico = ParseIco(ReadBytes(good));
    ASSERT_EQ(ico.error, "");
    EXPECT_EQ(ico.images.size(), 2u);
    EXPECT_TRUE(LoadIconFromFile(good, 16, 16).loaded);
}

TEST_F(SaveIcon, FormatTooLargeToBuildIsReportedAndNothingWritten) {
    Load(HalfMagentaPicture());
    Depth(32);
    Click(IDC_SIZE_CUSTOM);
    // 40000 x 40000 at 32 bits: its colour rows alone would take 6.4 GB.
    AddCustom(L"40000", L"40000");
    Click(IDC_SIZE_16);
    ASSERT_EQ(Rows(), (std::vector<std::wstring>{L"16x16 32", L"40000x40000 32"}));

    std::wstring path = temp.File(L"kept.ico");
    ASSERT_TRUE(gmtest::WriteBytes(path, "the icon saved before"));
    const std::vector<std::wstring> before = FolderEntries(temp.Path());

    Message m = SaveExpectingMessage(path);
    ASSERT_TRUE(m.shown);
    EXPECT_EQ(m.caption, L"Glyphmint");
    EXPECT_EQ(m.icon, LoadIconW(nullptr, IDI_ERROR));
    EXPECT_NE(m.text.find(L"40000x40000"), std::wstring::npos) << std::string(m.text.begin(), m.text.end());
    EXPECT_NE(m.text.find(L"32"), std::wstring::npos);
    EXPECT_EQ(FolderEntries(temp.Path()), before);
    EXPECT_EQ(ReadBytes(path), std::vector<uint8_t>({'t', 'h', 'e', ' ', 'i', 'c', 'o', 'n', ' ', 's', 'a',
                                                     'v', 'e', 'd', ' ', 'b', 'e', 'f', 'o', 'r', 'e'}));
    // The rows stay for the user to mend; none is marked built, as none was kept.
    EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"16x16 32", L"40000x40000 32"}));
    EXPECT_EQ(RowImages(), (std::vector<int>{0, 0}));
    EXPECT_EQ(dlg.BuiltImageCount(), 0u);
    EXPECT_TRUE(SizeBoxesEnabled(true)) << "nothing was saved";

    // Deleting the bad size (still the selected entry) lets the next save through.
    ASSERT_EQ(ComboTexts(), (std::vector<std::wstring>{L"40000x40000"}));
    Click(IDC_DELETE_SIZE);
    ASSERT_EQ(Rows(), (std::vector<std::wstring>{L"16x16 32"}));
    ClickWithoutMessage(IDC_SAVE_ICON);
    IcoFile ico = ParseIco(ReadBytes(path));
    ASSERT_EQ(ico.error, "");
    ASSERT_EQ(ico.images.size(), 1u);
    EXPECT_EQ(ico.images[0].biBitCount, 32);
    LoadedIcon icon = LoadIconFromFile(path, 16, 16);
    ASSERT_TRUE(icon.loaded);
    EXPECT_TRUE(icon.TransparentAt(3, 3));
    EXPECT_EQ(icon.At(3, 12), RGB(0, 0xA0, 0x50));
}

} // namespace
