// "From Exe,Dll,Ocx" and the module icon list of the real main dialog, over the
// test build's own glyph_test_icons.dll and Wine's shell32.dll. Expected image
// bytes are read from the module through the platform, not through our reader.
#include "app/ModuleSourceFixture.h"
#include "classlib/Handles.h"
#include "icon/IconLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <thread>

using gmtest::DataModule;

namespace {

const int kRadios[] = {IDC_BITS_1, IDC_BITS_4, IDC_BITS_8, IDC_BITS_16, IDC_BITS_24, IDC_BITS_32};
const int kBoxes[] = {IDC_SIZE_16, IDC_SIZE_20, IDC_SIZE_24, IDC_SIZE_32, IDC_SIZE_64, IDC_SIZE_128, IDC_SIZE_CUSTOM};

std::vector<uint8_t> FileBytes(const std::wstring &path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ModuleSource : public ModuleSourceTest {
protected:
    std::vector<int> CheckedOf(const int *ids, size_t n) const {
        std::vector<int> checked;
        for (size_t i = 0; i < n; ++i)
            if (Checked(ids[i])) checked.push_back(ids[i]);
        return checked;
    }
    std::vector<int> CheckedRadios() const { return CheckedOf(kRadios, std::size(kRadios)); }
    std::vector<int> CheckedBoxes() const { return CheckedOf(kBoxes, std::size(kBoxes)); }

    HICON ShownPreview() const {
        return reinterpret_cast<HICON>(SendMessageW(Item(IDC_ICON_PREVIEW), STM_GETICON, 0, 0));
    }

    SIZE IconSize(HICON icon) const {
        ICONINFO info{};
        if (!icon || !GetIconInfo(icon, &info)) return {0, 0};
        const gm::Bitmap color(info.hbmColor), mask(info.hbmMask);
        BITMAP bm{};
        GetObjectW(color ? color.get() : mask.get(), sizeof bm, &bm);
        return {bm.bmWidth, color ? bm.bmHeight : bm.bmHeight / 2};
    }

    // The .ico file must hold exactly these module images, in this order, each
    // as the module stores it but for biSizeImage 0.
    void ExpectFileHolds(const std::wstring &path, const std::vector<uint16_t> &iconIds) {
        DataModule data(module);
        const auto file = FileBytes(path);
        ASSERT_GE(file.size(), 6 + 16 * iconIds.size());
        EXPECT_EQ(iconlayout::GetLE16(&file[4]), iconIds.size());
        uint32_t offset = static_cast<uint32_t>(6 + 16 * iconIds.size());
        for (size_t i = 0; i < iconIds.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "image " << i << ", icon " << iconIds[i]);
            const auto expected = gmtest::AsSavedInIcoFile(data.Resource(MAKEINTRESOURCEW(iconIds[i]), RT_ICON));
            ASSERT_FALSE(expected.empty());
            EXPECT_EQ(iconlayout::GetLE32(&file[6 + 16 * i + 8]), expected.size());
            EXPECT_EQ(iconlayout::GetLE32(&file[6 + 16 * i + 12]), offset);
            ASSERT_LE(offset + expected.size(), file.size());
            EXPECT_TRUE(std::equal(expected.begin(), expected.end(), file.begin() + offset));
            offset += static_cast<uint32_t>(expected.size());
        }
        EXPECT_EQ(offset, file.size());
    }
};

} // namespace

TEST_F(ModuleSource, RowsStandInTextOrderAndTheSizeBoxesAreDisabled) {
    ASSERT_TRUE(gmtest::WriteSolidPicture(temp.File(L"red.png"), 40, 40, 0xFFFF0000));
    ASSERT_TRUE(OpenPicture(temp.File(L"red.png")));
    ASSERT_TRUE(Enabled(IDC_SIZE_16));

    ASSERT_TRUE(OpenModule(module));
    EXPECT_EQ(ModuleRows(),
              (std::vector<std::wstring>{L"Icon [10]", L"Icon [2]", L"Icon [BADGROUP]", L"Icon [BADIMAGE]",
                                         L"Icon [EMPTY]", L"Icon [MAINICON]", L"Icon [MISSING]", L"Icon [TWOBIT]"}));
    for (int box : kBoxes) EXPECT_FALSE(Enabled(box)) << box;
    EXPECT_FALSE(dlg.SourceImage().IsNull()) << "the source picture is not touched";

    // Opening again lists the module once, not twice.
    ASSERT_TRUE(OpenModule(module));
    EXPECT_EQ(ModuleRows().size(), 8u);
}

TEST_F(ModuleSource, ChoosingAGroupAddsTickedRowsAndSetsTheRadiosAndSizes) {
    ASSERT_TRUE(OpenModule(module));
    ASSERT_TRUE(ChooseRow(L"Icon [10]"));
    EXPECT_EQ(FormatRows(), (std::vector<FormatRow>{{L"16x16", L"4", 1}, {L"32x32", L"4", 1}, {L"32x32", L"8", 1}}));
    // The last image's depth, and the sizes chosen at that depth.
    EXPECT_EQ(CheckedRadios(), std::vector<int>{IDC_BITS_8});
    EXPECT_EQ(CheckedBoxes(), std::vector<int>{IDC_SIZE_32});
    EXPECT_EQ(dlg.ChosenFormats().size(), 3u);
    for (const IconFormat &f : dlg.ChosenFormats()) EXPECT_EQ(f.transparentColor, dlg.TransparentColor());
    EXPECT_EQ(dlg.BuiltImageCount(), 3u);
    // The preview shows the first image at its own size.
    ASSERT_TRUE(ShownPreview());
    EXPECT_EQ(ShownPreview(), dlg.PreviewIcon());
    const SIZE preview = IconSize(ShownPreview());
    EXPECT_EQ(preview.cx, 16);
    EXPECT_EQ(preview.cy, 16);
}

TEST_F(ModuleSource, ChoosingARowAnotherAndTheFirstAgainSavesTheFirstTwice) {
    ASSERT_TRUE(OpenModule(module));
    ASSERT_TRUE(ChooseRow(L"Icon [10]"));
    ASSERT_TRUE(ChooseRow(L"Icon [2]"));
    ASSERT_TRUE(ChooseRow(L"Icon [10]"));
    // Each group's rows go on top at its own positions.
    const std::vector<FormatRow> ten = {{L"16x16", L"4", 1}, {L"32x32", L"4", 1}, {L"32x32", L"8", 1}};
    const std::vector<FormatRow> two = {{L"16x16", L"1", 1}, {L"32x32", L"32", 1}, {L"24x24", L"24", 1}};
    std::vector<FormatRow> expected = ten;
    expected.insert(expected.end(), two.begin(), two.end());
    expected.insert(expected.end(), ten.begin(), ten.end());
    EXPECT_EQ(FormatRows(), expected);
    EXPECT_EQ(CheckedRadios(), std::vector<int>{IDC_BITS_8});
    EXPECT_EQ(dlg.BuiltImageCount(), 9u);

    // No picture is loaded: the file holds exactly the module's images, in the order chosen.
    Save(temp.File(L"chosen.ico"));
    ExpectFileHolds(temp.File(L"chosen.ico"), {101, 102, 103, 201, 202, 203, 101, 102, 103});
    EXPECT_EQ(dlg.BuiltImageCount(), 0u);
    for (const FormatRow &row : FormatRows()) EXPECT_EQ(row.image, 1);
}

TEST_F(ModuleSource, PngImageIsListedAtItsSizeAndSavedWhole) {
    ASSERT_TRUE(OpenModule(module));
    ASSERT_TRUE(ChooseRow(L"Icon [MAINICON]"));
    EXPECT_EQ(FormatRows(), (std::vector<FormatRow>{{L"48x48", L"32", 1}, {L"256x256", L"32", 1}}));
    EXPECT_EQ(CheckedRadios(), std::vector<int>{IDC_BITS_32});
    EXPECT_EQ(CheckedBoxes(), std::vector<int>{IDC_SIZE_CUSTOM}) << "48x48 and 256x256 are custom sizes";

    Save(temp.File(L"main.ico"));
    ExpectFileHolds(temp.File(L"main.ico"), {301, 302});
    const auto file = FileBytes(temp.File(L"main.ico"));
    ASSERT_GE(file.size(), 6u + 32);
    const uint8_t *png = &file[6 + 16];
    EXPECT_EQ(png[0], 0) << "256 is written as 0";
    EXPECT_EQ(png[1], 0);
    EXPECT_EQ(png[2], 0);
    EXPECT_EQ(iconlayout::GetLE16(png + 4), 1);
    EXPECT_EQ(iconlayout::GetLE16(png + 6), 32);
    gm::Icon loaded(
        static_cast<HICON>(LoadImageW(nullptr, temp.File(L"main.ico").c_str(), IMAGE_ICON, 48, 48, LR_LOADFROMFILE)));
    EXPECT_TRUE(loaded);
}

TEST_F(ModuleSource, GroupOfNoImagesClearsThePreviewAndShowsTheSizesAt24Bits) {
    ASSERT_TRUE(OpenModule(module));
    ASSERT_TRUE(ChooseRow(L"Icon [2]"));
    ASSERT_TRUE(ShownPreview());
    ASSERT_EQ(CheckedRadios(), std::vector<int>{IDC_BITS_24});
    ASSERT_EQ(CheckedBoxes(), std::vector<int>{IDC_SIZE_24});

    ASSERT_TRUE(ChooseRow(L"Icon [EMPTY]"));
    EXPECT_EQ(FormatRows().size(), 3u) << "no rows added";
    EXPECT_EQ(ShownPreview(), nullptr);
    EXPECT_EQ(dlg.PreviewIcon(), nullptr);
    EXPECT_EQ(CheckedRadios(), std::vector<int>{IDC_BITS_24});
    // Refreshed for 24 bits: group 2's 24x24 image is the one format at that depth.
    EXPECT_EQ(CheckedBoxes(), std::vector<int>{IDC_SIZE_24});
    EXPECT_EQ(dlg.BuiltImageCount(), 3u);
}

TEST_F(ModuleSource, ALastImageAtADepthNoRadioOffersShowsItsOwnSizesUnder24Bits) {
    ASSERT_TRUE(OpenModule(module));
    // 16x16 at 4 bits, then 32x32 at 2 bits.
    ASSERT_TRUE(ChooseRow(L"Icon [TWOBIT]"));
    EXPECT_EQ(FormatRows(), (std::vector<FormatRow>{{L"16x16", L"4", 1}, {L"32x32", L"2", 1}}));
    EXPECT_EQ(CheckedRadios(), std::vector<int>{IDC_BITS_24});
    // The sizes chosen at the last image's own depth: its 32x32.
    EXPECT_EQ(CheckedBoxes(), std::vector<int>{IDC_SIZE_32});
    EXPECT_TRUE(ShownPreview()) << "the 4-bit image makes the preview";
}

TEST_F(ModuleSource, ANewSourceAfterAGroupOfADepthNoRadioOffersShowsTheRadiosDepth) {
    ASSERT_TRUE(OpenModule(module));
    ASSERT_TRUE(ChooseRow(L"Icon [TWOBIT]"));
    ASSERT_EQ(CheckedBoxes(), std::vector<int>{IDC_SIZE_32});
    // Taking the group leaves the row chosen in the module list.
    EXPECT_EQ(SendMessageW(Item(IDC_MODULE_ICONS), LB_GETCURSEL, 0, 0), 7);

    ASSERT_TRUE(gmtest::WriteSolidPicture(temp.File(L"red.png"), 40, 40, 0xFFFF0000));
    ASSERT_TRUE(OpenPicture(temp.File(L"red.png")));
    EXPECT_EQ(CheckedRadios(), std::vector<int>{IDC_BITS_24});
    EXPECT_TRUE(CheckedBoxes().empty());
    // A box ticked now chooses at 24 bits and shows so.
    SendMessageW(Item(IDC_SIZE_16), BM_CLICK, 0, 0);
    EXPECT_EQ(CheckedBoxes(), std::vector<int>{IDC_SIZE_16});
    EXPECT_EQ(FormatRows(), (std::vector<FormatRow>{{L"16x16", L"24", 0}}));
}

TEST_F(ModuleSource, GroupThatCannotBeReadChangesNothing) {
    ASSERT_TRUE(OpenModule(module));
    ASSERT_TRUE(ChooseRow(L"Icon [10]"));
    const auto rows = FormatRows();
    const HICON preview = ShownPreview();
    const size_t chosen = dlg.ChosenFormats().size();
    for (const wchar_t *text : {L"Icon [BADGROUP]", L"Icon [BADIMAGE]", L"Icon [MISSING]"}) {
        SCOPED_TRACE(std::string(text, text + wcslen(text)));
        SendMessageW(Item(IDC_BITS_1), BM_CLICK, 0, 0);
        ASSERT_TRUE(ChooseRow(text));
        EXPECT_EQ(FormatRows(), rows);
        EXPECT_EQ(ShownPreview(), preview);
        EXPECT_EQ(dlg.ChosenFormats().size(), chosen);
        EXPECT_EQ(dlg.BuiltImageCount(), 3u);
        EXPECT_EQ(CheckedRadios(), std::vector<int>{IDC_BITS_1}) << "the radios stay as they were";
    }
}

TEST_F(ModuleSource, WithAPictureLoadedSaveAlsoBuildsEveryRowFromIt) {
    ASSERT_TRUE(gmtest::WriteSolidPicture(temp.File(L"blue.png"), 40, 40, 0xFF0000FF));
    ASSERT_TRUE(OpenPicture(temp.File(L"blue.png")));
    ASSERT_TRUE(OpenModule(module));
    // Two different groups, so that the order of rows and of images can be seen.
    ASSERT_TRUE(ChooseRow(L"Icon [10]"));
    ASSERT_TRUE(ChooseRow(L"Icon [2]"));
    // The later group's rows stand above the earlier group's.
    const std::vector<FormatRow> rows = {{L"16x16", L"1", 1}, {L"32x32", L"32", 1}, {L"24x24", L"24", 1},
                                         {L"16x16", L"4", 1}, {L"32x32", L"4", 1},  {L"32x32", L"8", 1}};
    EXPECT_EQ(FormatRows(), rows);
    Save(temp.File(L"both.ico"));

    const auto file = FileBytes(temp.File(L"both.ico"));
    ASSERT_GE(file.size(), 6u + 16 * 12);
    ASSERT_EQ(iconlayout::GetLE16(&file[4]), 12);
    // The modules' images in the order their groups were chosen, as read ...
    DataModule data(module);
    const uint16_t ids[] = {101, 102, 103, 201, 202, 203};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(iconlayout::GetLE32(&file[6 + 16 * i + 8]), data.Resource(MAKEINTRESOURCEW(ids[i]), RT_ICON).size())
            << i;
    // ... then one image per row built from the picture, the top row first.
    const int built[][3] = {{16, 16, 1}, {32, 32, 32}, {24, 24, 24}, {16, 16, 4}, {32, 32, 4}, {32, 32, 8}};
    for (int i = 0; i < 6; ++i) {
        const uint8_t *entry = &file[6 + 16 * (6 + i)];
        EXPECT_EQ(entry[0], built[i][0]) << i;
        EXPECT_EQ(entry[1], built[i][1]) << i;
        EXPECT_EQ(iconlayout::GetLE16(entry + 6), built[i][2]) << i;
    }
}

TEST_F(ModuleSource, TheOpenDialogOffersModulesAndCancelChangesNothing) {
    ASSERT_TRUE(OpenModule(module));
    ASSERT_TRUE(ChooseRow(L"Icon [10]"));
    const auto rows = FormatRows();

    std::wstring fileTypes;
    gmtest::DialogAnswerer answer(wnd, [&fileTypes](HWND dialog) {
        // The file type box (cmb1) shows the first filter's description.
        HWND types = GetDlgItem(dialog, 0x470);
        std::wstring text(256, L'\0');
        text.resize(static_cast<size_t>(
            std::max<LRESULT>(0, SendMessageW(types, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text.data())))));
        fileTypes = text;
        return gmtest::DialogAnswerer::CancelDialog()(dialog);
    });
    SendMessageW(wnd, WM_COMMAND, MAKEWPARAM(IDC_FROM_MODULE, BN_CLICKED),
                 reinterpret_cast<LPARAM>(Item(IDC_FROM_MODULE)));
    ASSERT_TRUE(answer.Finish());
    EXPECT_EQ(fileTypes, L"Exe Files(*.exe, *.dll, *.ocx, *.*)");
    EXPECT_EQ(ModuleRows().size(), 8u);
    EXPECT_EQ(FormatRows(), rows);
    EXPECT_EQ(dlg.BuiltImageCount(), 3u);
}

TEST_F(ModuleSource, FileThatIsNoModuleListsNothing) {
    ASSERT_TRUE(gmtest::WriteBytes(temp.File(L"notes.exe"), std::string(2048, 'x')));
    ASSERT_TRUE(OpenModule(module));
    ASSERT_FALSE(ModuleRows().empty());
    gmtest::MessageWatch watch(L"Glyphmint");
    ASSERT_TRUE(OpenModule(temp.File(L"notes.exe")));
    EXPECT_TRUE(ModuleRows().empty());
    EXPECT_FALSE(watch.Seen()) << "no message";
}

TEST_F(ModuleSource, Shell32ListsEveryGroupItDeclaresAndItsPngImagesAtTheirSize) {
    const std::wstring shell32 = gmtest::SystemModulePath(L"shell32.dll");
    DataModule data(shell32);
    const auto declared = data.IconGroupNames();
    ASSERT_GT(declared.size(), 10u);
    ASSERT_TRUE(OpenModule(shell32));
    const auto rows = ModuleRows();
    ASSERT_EQ(rows.size(), declared.size());
    for (const std::wstring &name : declared) {
        const std::wstring text = L"Icon [" + (name[0] == L'#' ? name.substr(1) : name) + L"]";
        EXPECT_NE(std::find(rows.begin(), rows.end(), text), rows.end()) << std::string(text.begin(), text.end());
    }

    // The first group whose first image is a PNG, found through the platform.
    for (const std::wstring &name : declared) {
        const wchar_t *resource = name[0] == L'#' ? MAKEINTRESOURCEW(std::stoi(name.substr(1))) : name.c_str();
        const auto ids = data.GroupIconIds(resource);
        if (ids.empty()) continue;
        const auto first = data.Resource(MAKEINTRESOURCEW(ids[0]), RT_ICON);
        if (!gmtest::StartsWithPng(first) || first.size() < 24) continue;
        const int width = first[16] << 24 | first[17] << 16 | first[18] << 8 | first[19];
        const int height = first[20] << 24 | first[21] << 16 | first[22] << 8 | first[23];
        const std::wstring text = L"Icon [" + (name[0] == L'#' ? name.substr(1) : name) + L"]";
        SCOPED_TRACE(std::string(text.begin(), text.end()));
        ASSERT_TRUE(ChooseRow(text));
        const auto formats = FormatRows();
        ASSERT_EQ(formats.size(), ids.size());
        EXPECT_EQ(formats[0].size, std::to_wstring(width) + L"x" + std::to_wstring(height));
        EXPECT_EQ(formats[0].bits, L"32");
        // The PNG is shown at the preview's 32 x 32, not at 256 pixels over the dialog.
        const SIZE preview = IconSize(ShownPreview());
        EXPECT_EQ(preview.cx, 32);
        EXPECT_EQ(preview.cy, 32);
        return;
    }
    ADD_FAILURE() << "Wine's shell32.dll has groups led by a 256x256 PNG image";
}
