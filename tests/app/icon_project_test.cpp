// The icon document's rules without a window: typed sizes, formats per depth,
// the source change, module rows and their order, the waiting images, build
// and save. Files written are read back byte by byte here.
#include "document/IconProject.h"
#include "picture/Image.h"
#include "support/Harness.h"
#include "support/IcoDirectory.h"
#include "support/IconModule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The sides of the window's square size boxes.
const int32_t kBoxSides[] = {16, 20, 24, 32, 64, 128};

// Save Icon with the save path set to path.
Outcome SaveTo(IconProject &project, const std::wstring &path) {
    project.SetSavePath(path);
    return project.Save();
}

std::wstring Text(const IconFormat &f) {
    return std::to_wstring(f.width) + L"x" + std::to_wstring(f.height) + L"@" + std::to_wstring(f.colorBits);
}

// The rows top first as "WxH@BITS", with "+" for a ticked row.
std::vector<std::wstring> RowTexts(const IconProject &project) {
    std::vector<std::wstring> texts;
    for (const FormatListRow &row : project.Rows()) texts.push_back(Text(row.format) + (row.built ? L"+" : L""));
    return texts;
}

std::vector<std::wstring> ChosenTexts(const IconProject &project) {
    std::vector<std::wstring> texts;
    for (const IconFormat &f : project.ChosenFormats()) texts.push_back(Text(f));
    return texts;
}

std::vector<std::wstring> Texts(const std::vector<IconFormat> &formats) {
    std::vector<std::wstring> texts;
    for (const IconFormat &f : formats) texts.push_back(Text(f));
    return texts;
}

std::vector<std::wstring> ModuleRowTexts(const IconProject &project) {
    std::vector<std::wstring> texts;
    for (const ModuleGroupRow &row : project.ModuleRows()) texts.push_back(row.text);
    return texts;
}

// Loads a picture of one colour into the document, as a source change does.
bool LoadSolidPicture(IconProject &project, const gmtest::TempDir &temp, int width, int height, COLORREF color) {
    const std::wstring path = temp.File(L"picture.bmp");
    const uint32_t argb = 0xFF000000u | GetRValue(color) << 16 | GetGValue(color) << 8 | GetBValue(color);
    if (!gmtest::WriteSolidPicture(path, width, height, argb)) return false;
    project.ChangeSource([&](CImage &picture) { picture.Load(path.c_str()); });
    return !project.Picture().IsNull();
}

// The directory of the .ico file at path.
std::vector<gmtest::IcoEntry> ReadIco(const std::wstring &path) {
    return gmtest::ReadIcoDirectory(gmtest::ReadFileBytes(path));
}

// An image as a module holds it, with biSizeImage as the writer stores it: 0.
std::vector<uint8_t> AsWritten(std::vector<uint8_t> bytes) {
    if (bytes.size() >= 24) std::fill(bytes.begin() + 20, bytes.begin() + 24, 0);
    return bytes;
}

} // namespace

TEST(IconProjectSizes, TypedSizesAreReadByOneRule) {
    // The window reads the leading number as the standard decimal conversion
    // does; the command line takes digits only.
    struct Case {
        const wchar_t *text;
        int32_t window, commandLine;
    } cases[] = {
        {L"32", 32, 32},
        {L"032", 32, 32},
        {L"12abc", 12, 0},
        {L"  5", 5, 0},
        {L"+9", 9, 0},
        {L"12 ", 12, 0},
        {L"-3", 0, 0},
        {L"0", 0, 0},
        {L"abc", 0, 0},
        {L"", 0, 0},
        {L"x9", 0, 0},
        {L"- 3", 0, 0},
        {L"2147483647", 2147483647, 2147483647},
        {L"2147483648", 0, 0},
        {L"99999999999999999999", 0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ReadCustomSize(c.text, SizeTextRule::LeadingNumber), c.window) << c.text;
        EXPECT_EQ(ReadCustomSize(c.text, SizeTextRule::WholeText), c.commandLine) << c.text;
    }
}

TEST(IconProjectSizes, StartsAt24BitsWithTransparentMagentaAndNothingChosen) {
    IconProject project;
    EXPECT_EQ(project.BitCount(), 24);
    EXPECT_TRUE(project.TransparentOn());
    EXPECT_EQ(project.TransparentColor(), RGB(255, 0, 255));
    EXPECT_EQ(project.ChosenTransparentColor(), RGB(255, 0, 255));
    EXPECT_FALSE(project.Choices().smoothScaling);
    EXPECT_FALSE(project.Choices().pngFor256);
    EXPECT_FALSE(project.SizesOpen()) << "no source yet";
    EXPECT_TRUE(project.Rows().empty());
    EXPECT_TRUE(project.ChosenFormats().empty());

    project.SetTransparentOn(false);
    EXPECT_EQ(project.ChosenTransparentColor(), CLR_INVALID);
}

TEST(IconProjectSizes, DepthsIconsDoNotHaveBecome24) {
    IconProject project;
    for (int32_t bits : {1, 4, 8, 16, 24, 32}) {
        project.SetBitCount(bits);
        EXPECT_EQ(project.BitCount(), bits);
    }
    for (int32_t bits : {0, 2, 3, 15, 33, -1}) {
        project.SetBitCount(1);
        project.SetBitCount(bits);
        EXPECT_EQ(project.BitCount(), 24) << bits;
    }
}

TEST(IconProjectFormats, EachDepthShowsItsOwnSizes) {
    IconProject project;
    project.ChangeSource();
    project.ToggleSquareSize(16, true);
    project.SetBitCount(8);
    project.ToggleSquareSize(16, true);
    EXPECT_EQ(RowTexts(project), (std::vector<std::wstring>{L"16x16@8", L"16x16@24"}));
    EXPECT_EQ(project.SizesAt(24, kBoxSides).squareSides, std::vector<int32_t>{16});
    EXPECT_EQ(project.SizesAt(8, kBoxSides).squareSides, std::vector<int32_t>{16});
    EXPECT_TRUE(project.SizesAt(4, kBoxSides).squareSides.empty());
    EXPECT_FALSE(project.SizesAt(4, kBoxSides).customTicked());
}

TEST(IconProjectFormats, UntickingTakesTheTopmostRowAndTheFirstChosen) {
    IconProject project;
    project.ChangeSource();
    // A box never refuses a format chosen already: a custom 32x32, then the box.
    ASSERT_EQ(project.AddCustomSize(L"32", L"32"), CustomSizeAdded::Added);
    project.ToggleSquareSize(20, true);
    project.ToggleSquareSize(32, true);
    EXPECT_EQ(RowTexts(project), (std::vector<std::wstring>{L"32x32@24", L"20x20@24", L"32x32@24"}));
    EXPECT_EQ(ChosenTexts(project), (std::vector<std::wstring>{L"32x32@24", L"20x20@24", L"32x32@24"}));

    project.ToggleSquareSize(32, false);
    EXPECT_EQ(RowTexts(project), (std::vector<std::wstring>{L"20x20@24", L"32x32@24"}));
    EXPECT_EQ(ChosenTexts(project), (std::vector<std::wstring>{L"20x20@24", L"32x32@24"}));
    // Unticking a format not chosen changes nothing.
    project.SetBitCount(4);
    project.ToggleSquareSize(20, false);
    EXPECT_EQ(RowTexts(project), (std::vector<std::wstring>{L"20x20@24", L"32x32@24"}));
}

TEST(IconProjectFormats, CustomSizesAreKeptPerDepth) {
    IconProject project;
    project.ChangeSource();
    EXPECT_EQ(project.AddCustomSize(L"20", L"30"), CustomSizeAdded::Added);
    EXPECT_EQ(project.AddCustomSize(L"64", L"64"), CustomSizeAdded::Added);
    EXPECT_EQ(project.AddCustomSize(L"12abc", L"7"), CustomSizeAdded::Added);
    EXPECT_EQ(project.AddCustomSize(L"020", L"30"), CustomSizeAdded::AlreadyChosen);
    project.SetBitCount(1);
    EXPECT_EQ(project.AddCustomSize(L"20", L"30"), CustomSizeAdded::Added) << "another depth, another format";
    EXPECT_EQ(RowTexts(project), (std::vector<std::wstring>{L"20x30@1", L"12x7@24", L"64x64@24", L"20x30@24"}));

    const SizesAtDepth at24 = project.SizesAt(24, kBoxSides);
    EXPECT_EQ(Texts(at24.customSizes), (std::vector<std::wstring>{L"20x30@24", L"12x7@24"}));
    EXPECT_TRUE(at24.customTicked());
    EXPECT_EQ(at24.squareSides, std::vector<int32_t>{64}) << "a custom 64 by 64 ticks its box";
    EXPECT_EQ(Texts(project.SizesAt(1, kBoxSides).customSizes), std::vector<std::wstring>{L"20x30@1"});

    project.SetBitCount(24);
    EXPECT_TRUE(project.DeleteCustomSize(20, 30));
    EXPECT_FALSE(project.DeleteCustomSize(20, 30));
    EXPECT_EQ(RowTexts(project), (std::vector<std::wstring>{L"20x30@1", L"12x7@24", L"64x64@24"}));
    EXPECT_EQ(ChosenTexts(project), (std::vector<std::wstring>{L"64x64@24", L"12x7@24", L"20x30@1"}));
}

TEST(IconProjectFormats, ASizeThatIsNotAPositiveNumberIsRefused) {
    IconProject project;
    project.ChangeSource();
    struct Case {
        const wchar_t *width, *height;
        CustomSizeAdded result;
    } cases[] = {
        {L"abc", L"5", CustomSizeAdded::BadWidth},         {L"0", L"5", CustomSizeAdded::BadWidth},
        {L"-3", L"4", CustomSizeAdded::BadWidth},          {L"", L"", CustomSizeAdded::BadWidth},
        {L"5", L"", CustomSizeAdded::BadHeight},           {L"5", L"x9", CustomSizeAdded::BadHeight},
        {L"5", L"3000000000", CustomSizeAdded::BadHeight},
    };
    for (const Case &c : cases)
        EXPECT_EQ(project.AddCustomSize(c.width, c.height), c.result) << c.width << "x" << c.height;
    EXPECT_TRUE(project.Rows().empty());
    EXPECT_TRUE(project.ChosenFormats().empty());
}

class IconProjectModule : public ::testing::Test {
protected:
    // The image the platform itself picks from the module's group for a
    // side x side slot (the module's own directory asked, as the shell asks
    // it), made into an icon of that size; its id in *picked, 0 for none.
    gm::Icon PlatformPick(const wchar_t *group, int side, int *picked) {
        std::vector<uint8_t> directory = data.Resource(group, RT_GROUP_ICON);
        *picked = directory.empty() ? 0
                                    : LookupIconIdFromDirectoryEx(directory.data(), TRUE, side, side, LR_DEFAULTCOLOR);
        if (*picked == 0) return gm::Icon();
        std::vector<uint8_t> image = data.Resource(MAKEINTRESOURCEW(*picked), RT_ICON);
        return gm::Icon(CreateIconFromResourceEx(image.data(), static_cast<DWORD>(image.size()), TRUE, 0x00030000, side,
                                                 side, LR_DEFAULTCOLOR));
    }

    const std::wstring module = gmtest::TestIconModulePath();
    gmtest::DataModule data{module};
    gmtest::TempDir temp;
};

TEST_F(IconProjectModule, RowsAreInTextOrderAndFoundByName) {
    IconProject project;
    project.ChangeSource();
    project.ToggleSquareSize(16, true);
    ASSERT_TRUE(project.OpenModule(module).ok());
    EXPECT_EQ(ModuleRowTexts(project),
              (std::vector<std::wstring>{L"Icon [10]", L"Icon [2]", L"Icon [BADGROUP]", L"Icon [BADIMAGE]",
                                         L"Icon [EMPTY]", L"Icon [MAINICON]", L"Icon [MISSING]", L"Icon [TWOBIT]"}));
    EXPECT_EQ(project.ModulePath(), module);
    EXPECT_TRUE(project.Rows().empty()) << "opening a module lets the choices go";
    EXPECT_FALSE(project.SizesOpen());

    EXPECT_EQ(project.FindModuleRow(L"#10"), 0);
    EXPECT_EQ(project.FindModuleRow(L"#2"), 1);
    EXPECT_EQ(project.FindModuleRow(L"mainicon"), 5);
    EXPECT_EQ(project.FindModuleRow(L"#3"), -1);
    EXPECT_EQ(project.FindModuleRow(L"10"), -1) << "a number is named with #";
    // The names find the groups in the module.
    for (const ModuleGroupRow &row : project.ModuleRows())
        EXPECT_NE(FindResourceW(data.get(), row.ResourceName(), RT_GROUP_ICON), nullptr) << row.text;

    const std::wstring notAModule = temp.File(L"notes.txt");
    ASSERT_TRUE(gmtest::WriteBytes(notAModule, "no module"));
    EXPECT_EQ(project.OpenModule(notAModule).problem, Problem::NotAModule);
    EXPECT_TRUE(project.ModuleRows().empty());
}

TEST_F(IconProjectModule, AGroupJoinsTheWaitingImagesUnchanged) {
    IconProject project;
    ASSERT_TRUE(project.OpenModule(module).ok());
    size_t first = 99;
    ASSERT_TRUE(project.TakeModuleGroup(project.FindModuleRow(L"#10"), &first).ok());
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(RowTexts(project), (std::vector<std::wstring>{L"16x16@4+", L"32x32@4+", L"32x32@8+"}));
    EXPECT_EQ(project.BitCount(), 8) << "the last image's depth";
    EXPECT_EQ(project.SizesAt(8, kBoxSides).squareSides, std::vector<int32_t>{32});
    for (const FormatListRow &row : project.Rows()) EXPECT_EQ(row.format.transparentColor, RGB(255, 0, 255));

    project.SetTransparentColor(RGB(1, 2, 3));
    ASSERT_TRUE(project.TakeModuleGroup(project.FindModuleRow(L"#2"), &first).ok());
    EXPECT_EQ(first, 3u);
    EXPECT_EQ(RowTexts(project), (std::vector<std::wstring>{L"16x16@1+", L"32x32@32+", L"24x24@24+", L"16x16@4+",
                                                            L"32x32@4+", L"32x32@8+"}));
    EXPECT_EQ(project.Rows().front().format.transparentColor, RGB(1, 2, 3));
    EXPECT_EQ(ChosenTexts(project),
              (std::vector<std::wstring>{L"16x16@4", L"32x32@4", L"32x32@8", L"16x16@1", L"32x32@32", L"24x24@24"}));
    EXPECT_EQ(project.BitCount(), 24);

    // Each waiting image is the module's own resource, in selection order.
    const std::vector<uint16_t> ids10 = data.GroupIconIds(MAKEINTRESOURCEW(10)),
                                ids2 = data.GroupIconIds(MAKEINTRESOURCEW(2));
    std::vector<uint16_t> ids(ids10);
    ids.insert(ids.end(), ids2.begin(), ids2.end());
    ASSERT_EQ(project.WaitingImages().size(), ids.size());
    for (size_t i = 0; i < ids.size(); ++i) {
        const std::vector<uint8_t> expected = data.Resource(MAKEINTRESOURCEW(ids[i]), RT_ICON);
        const IconImage &image = project.WaitingImages()[i];
        EXPECT_EQ(std::vector<uint8_t>(image.imageBytes, image.imageBytes + image.imageSize), expected) << i;
    }

    // The file holds them as read, with biSizeImage 0.
    const std::wstring path = temp.File(L"module.ico");
    const Outcome saved = SaveTo(project, path);
    EXPECT_EQ(saved.problem, Problem::None) << saved.detail;
    EXPECT_TRUE(project.WaitingImages().empty());
    const std::vector<gmtest::IcoEntry> entries = ReadIco(path);
    ASSERT_EQ(entries.size(), ids.size());
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(entries[i].image, AsWritten(data.Resource(MAKEINTRESOURCEW(ids[i]), RT_ICON))) << i;
}

TEST_F(IconProjectModule, TheSizesShownFollowTheLastImageEvenAtADepthNoRadioOffers) {
    IconProject project;
    ASSERT_TRUE(project.OpenModule(module).ok());
    ASSERT_TRUE(project.TakeModuleGroup(L"TWOBIT").ok());
    EXPECT_EQ(project.BitCount(), 24) << "2 bits is no depth of the radios";
    EXPECT_EQ(project.ShownSizesBitCount(), 2);
    EXPECT_EQ(project.SizesAt(project.ShownSizesBitCount(), kBoxSides).squareSides, std::vector<int32_t>{32});
    // A box then chooses at the current depth, and a radio shows its own sizes.
    project.ToggleSquareSize(16, true);
    EXPECT_EQ(ChosenTexts(project).back(), L"16x16@24");
    project.SetBitCount(4);
    EXPECT_EQ(project.ShownSizesBitCount(), 4);
    EXPECT_EQ(project.SizesAt(project.ShownSizesBitCount(), kBoxSides).squareSides, std::vector<int32_t>{16});
}

TEST_F(IconProjectModule, AGroupIsTakenByNameOrSaysWhyNot) {
    IconProject project;
    ASSERT_TRUE(project.OpenModule(module).ok());
    struct Case {
        const wchar_t *name;
        Problem problem;
        const wchar_t *shown;
    } cases[] = {
        {L"#10", Problem::None, L"10"},
        {L"mainicon", Problem::None, L"mainicon"},
        {L"#3", Problem::GroupMissing, L"3"},
        {L"BADIMAGE", Problem::GroupDamaged, L"BADIMAGE"},
    };
    for (const Case &c : cases) {
        const Outcome taken = project.TakeModuleGroup(std::wstring_view(c.name));
        EXPECT_EQ(taken.problem, c.problem) << c.name;
        EXPECT_EQ(taken.group, c.shown) << c.name;
        EXPECT_EQ(taken.path, module) << c.name;
    }
    EXPECT_EQ(project.WaitingImages().size(), 3u + 2u) << "group 10 and MAINICON";
}

TEST_F(IconProjectModule, AGroupThatCannotBeReadChangesNothing) {
    IconProject project;
    ASSERT_TRUE(project.OpenModule(module).ok());
    ASSERT_TRUE(project.TakeModuleGroup(project.FindModuleRow(L"#10")).ok());
    for (const wchar_t *name : {L"MISSING", L"BADGROUP"}) {
        EXPECT_FALSE(project.TakeModuleGroup(project.FindModuleRow(name)).ok()) << name;
        EXPECT_EQ(project.Rows().size(), 3u) << name;
        EXPECT_EQ(project.WaitingImages().size(), 3u) << name;
        EXPECT_EQ(project.BitCount(), 8) << name;
    }
    EXPECT_FALSE(project.TakeModuleGroup(project.ModuleRows().size()).ok());

    // A group without images adds nothing and checks 24 bits.
    ASSERT_TRUE(project.TakeModuleGroup(project.FindModuleRow(L"EMPTY")).ok());
    EXPECT_EQ(project.Rows().size(), 3u);
    EXPECT_EQ(project.BitCount(), 24);
}

TEST_F(IconProjectModule, ASourceChangeLetsEveryChoiceGoButKeepsTheSettings) {
    IconProject project;
    ASSERT_TRUE(project.OpenModule(module).ok());
    ASSERT_TRUE(project.TakeModuleGroup(project.FindModuleRow(L"#10")).ok());
    project.ToggleSquareSize(64, true);
    project.SetTransparentColor(RGB(10, 20, 30));
    project.SetTransparentOn(false);
    project.SetChoices({true, true});

    project.ChangeSource();
    EXPECT_TRUE(project.Rows().empty());
    EXPECT_TRUE(project.ChosenFormats().empty());
    EXPECT_TRUE(project.WaitingImages().empty());
    EXPECT_TRUE(project.ModuleRows().empty());
    EXPECT_TRUE(project.SizesAt(8, kBoxSides).squareSides.empty());
    EXPECT_TRUE(project.SizesOpen());
    // What the sequence leaves alone: the depth, the transparency and the choices.
    EXPECT_EQ(project.BitCount(), 8);
    EXPECT_EQ(project.TransparentColor(), RGB(10, 20, 30));
    EXPECT_FALSE(project.TransparentOn());
    EXPECT_TRUE(project.Choices().smoothScaling);
    EXPECT_TRUE(project.Choices().pngFor256);
}

TEST_F(IconProjectModule, SaveBuildsTheRowsAfterTheWaitingImages) {
    IconProject project;
    ASSERT_TRUE(LoadSolidPicture(project, temp, 8, 8, RGB(0, 128, 0)));
    // Opening a module keeps the picture.
    ASSERT_TRUE(project.OpenModule(module).ok());
    ASSERT_TRUE(project.TakeModuleGroup(project.FindModuleRow(L"MAINICON")).ok());
    const size_t moduleImages = project.WaitingImages().size();
    ASSERT_EQ(moduleImages, 2u);
    project.SetBitCount(24);
    project.ToggleSquareSize(16, true);
    project.SetBitCount(32);
    project.ToggleSquareSize(32, true);
    project.SetTransparentOn(false);

    const std::wstring path = temp.File(L"mixed.ico");
    const Outcome saved = SaveTo(project, path);
    ASSERT_EQ(saved.problem, Problem::None) << saved.detail;
    EXPECT_FALSE(project.SizesOpen()) << "a save closes the sizes";
    EXPECT_TRUE(project.WaitingImages().empty());
    for (const FormatListRow &row : project.Rows()) {
        EXPECT_TRUE(row.built);
        EXPECT_EQ(row.format.transparentColor, CLR_INVALID);
    }
    // The module's images, then one image per row from the top: the newest choice
    // first, and the module's rows (below it) built from the picture too.
    const std::vector<gmtest::IcoEntry> entries = ReadIco(path);
    const int expected[][3] = {{48, 48, 32}, {256, 256, 32}, {32, 32, 32}, {16, 16, 24}, {48, 48, 32}, {256, 256, 32}};
    ASSERT_EQ(entries.size(), std::size(expected));
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].width, expected[i][0]) << i;
        EXPECT_EQ(entries[i].height, expected[i][1]) << i;
        EXPECT_EQ(entries[i].bitCount, expected[i][2]) << i;
    }
    // Built without transparency: a 24-bit image's AND rows are all 0.
    const std::vector<uint8_t> &image16 = entries[3].image;
    ASSERT_EQ(image16.size(), 40u + 16 * 16 * 3 + 16 * 4u);
    EXPECT_EQ(std::count(image16.end() - 64, image16.end(), 0), 64);
    // And green, as drawn (blue, green, red).
    EXPECT_EQ(image16[40], 0);
    EXPECT_EQ(image16[41], 128);
    EXPECT_EQ(image16[42], 0);

    // Saving again builds every row again.
    const Outcome again = SaveTo(project, path);
    ASSERT_EQ(again.problem, Problem::None) << again.detail;
    EXPECT_EQ(ReadIco(path).size(), 4u);
}

// The images of a file built from one picture alone, at these formats and choices.
std::vector<gmtest::IcoEntry> BuiltAlone(const gmtest::TempDir &temp, const std::wstring &picture,
                                         const std::vector<IconFormat> &formats, BuildChoices choices) {
    IconProject alone;
    EXPECT_TRUE(alone.ChangeSourceToFile(picture).ok());
    alone.SetChoices(choices);
    for (const IconFormat &f : formats) alone.ChooseFormat(f, RepeatRule::Refuse);
    const std::wstring path = temp.File(L"alone.ico");
    EXPECT_TRUE(SaveTo(alone, path).ok());
    return ReadIco(path);
}

TEST(IconProjectRowPicture, ARowWithAPictureOfItsOwnIsBuiltFromThatAlone) {
    gmtest::TempDir temp;
    const std::wstring source = temp.File(L"source.bmp"), own = temp.File(L"own.png"),
                       broken = temp.File(L"broken.png");
    ASSERT_TRUE(
        gmtest::WritePicture(source, 48, 40, [](int x, int y) { return 0xFF000000u | (x * 5) << 16 | (y * 6) << 8; }));
    ASSERT_TRUE(
        gmtest::WritePicture(own, 20, 20, [](int x, int y) { return (x + y) % 3 ? 0xFF00C0FFu : 0x40FF0000u; }));
    ASSERT_TRUE(gmtest::WriteBytes(broken, "no picture"));

    for (const bool smooth : {false, true}) {
        SCOPED_TRACE(smooth ? "smooth" : "nearest");
        const BuildChoices choices{smooth, false};
        IconProject project;
        ASSERT_TRUE(project.ChangeSourceToFile(source).ok());
        project.SetChoices(choices);
        project.SetBitCount(24);
        project.ToggleSquareSize(32, true);
        project.SetBitCount(32);
        project.ToggleSquareSize(16, true);
        project.ToggleSquareSize(24, true);
        // Rows: 24@32, 16@32, 32@24; the 16x16 gets its own picture.
        ASSERT_TRUE(project.SetRowPicture(1, own).ok());
        EXPECT_EQ(project.Rows()[1].picturePath, own);
        // A picture that cannot be read leaves the row as it was.
        const Outcome refused = project.SetRowPicture(1, broken);
        EXPECT_EQ(refused.problem, Problem::PictureNotDecoded);
        EXPECT_EQ(refused.path, broken);
        EXPECT_EQ(project.Rows()[1].picturePath, own);

        const std::wstring path = temp.File(L"mixed.ico");
        ASSERT_TRUE(SaveTo(project, path).ok());
        const std::vector<gmtest::IcoEntry> mixed = ReadIco(path);
        ASSERT_EQ(mixed.size(), 3u);
        const auto fromSource = BuiltAlone(temp, source, {{32, 32, 24}, {24, 24, 32}}, choices);
        const auto fromOwn = BuiltAlone(temp, own, {{16, 16, 32}}, choices);
        ASSERT_EQ(fromSource.size(), 2u);
        ASSERT_EQ(fromOwn.size(), 1u);
        EXPECT_EQ(mixed[0].image, fromSource[0].image) << "24x24 from the source";
        EXPECT_EQ(mixed[1].image, fromOwn[0].image) << "16x16 from its own picture";
        EXPECT_EQ(mixed[2].image, fromSource[1].image) << "32x32 from the source";

        // Back on the source picture.
        project.ClearRowPicture(1);
        EXPECT_TRUE(project.Rows()[1].picturePath.empty());
        ASSERT_TRUE(SaveTo(project, path).ok());
        EXPECT_EQ(ReadIco(path)[1].image, BuiltAlone(temp, source, {{16, 16, 32}}, choices)[0].image);
    }
}

TEST_F(IconProjectModule, ARowTakenFromAModuleTakesNoPictureAndASourceChangeDropsThem) {
    const std::wstring own = temp.File(L"own.bmp");
    ASSERT_TRUE(gmtest::WriteSolidPicture(own, 8, 8, 0xFF00FF00u));
    IconProject project;
    ASSERT_TRUE(project.OpenModule(module).ok());
    ASSERT_TRUE(project.TakeModuleGroup(L"#10").ok());
    EXPECT_FALSE(project.RowTakesPicture(0));
    EXPECT_TRUE(project.SetRowPicture(0, own).ok()) << "nothing to say: the row takes none";
    EXPECT_FALSE(project.Rows()[0].picture);

    project.ChangeSource();
    project.ToggleSquareSize(16, true);
    ASSERT_TRUE(project.RowTakesPicture(0));
    ASSERT_TRUE(project.SetRowPicture(0, own).ok());
    project.ChangeSource();
    project.ToggleSquareSize(16, true);
    EXPECT_FALSE(project.Rows()[0].picture) << "a source change lets the rows and their pictures go";
}

// The picture's pixels, top row first, 4 bytes a pixel (blue, green, red, alpha).
std::vector<uint8_t> PixelsOf(const CImage &picture) {
    DIBSECTION section{};
    if (GetObjectW(picture.GetHandle(), sizeof section, &section) != sizeof section || section.dsBm.bmBitsPixel != 32)
        return {};
    std::vector<uint8_t> pixels;
    const auto *bits = static_cast<const uint8_t *>(section.dsBm.bmBits);
    for (int y = 0; y < section.dsBm.bmHeight; ++y) {
        const int stored = section.dsBmih.biHeight > 0 ? section.dsBm.bmHeight - 1 - y : y;
        const uint8_t *row = bits + static_cast<size_t>(stored) * section.dsBm.bmWidthBytes;
        pixels.insert(pixels.end(), row, row + 4 * section.dsBm.bmWidth);
    }
    return pixels;
}

TEST(IconProjectIcoSource, AnIconFileIsThePictureOfItsLargestImage) {
    gmtest::TempDir temp;
    // A PNG of 256 with soft edges, as the platform writes it, and a 16-pixel bitmap.
    const std::wstring png = temp.File(L"big.png");
    ASSERT_TRUE(gmtest::WritePicture(png, 256, 256, [](int x, int y) {
        return uint32_t((x + y) % 256) << 24 | uint32_t(x) << 16 | uint32_t(y) << 8 | 0x40u;
    }));
    const std::string pngBytes = gmtest::ReadFileBytes(png);
    ASSERT_FALSE(pngBytes.empty());
    std::string small(40, '\0');
    const uint32_t header[] = {40, 16, 32, 1 | 24u << 16};
    std::memcpy(small.data(), header, sizeof header);
    small += std::string(16 * 16 * 3, '\x7F') + std::string(16 * 4, '\0');
    std::string ico = std::string("\0\0\1\0\2\0", 6);
    const auto entry = [](uint32_t bytes, uint32_t offset) {
        std::string e(8, '\0');
        e.append(reinterpret_cast<const char *>(&bytes), 4);
        e.append(reinterpret_cast<const char *>(&offset), 4);
        return e;
    };
    ico += entry(uint32_t(small.size()), 6 + 32) + entry(uint32_t(pngBytes.size()), uint32_t(6 + 32 + small.size()));
    ico += small + pngBytes;
    const std::wstring path = temp.File(L"app.ico");
    ASSERT_TRUE(gmtest::WriteBytes(path, ico));

    IconProject project;
    ASSERT_TRUE(project.ChangeSourceToFile(path).ok());
    ASSERT_EQ(project.Picture().GetWidth(), 256);
    ASSERT_EQ(project.Picture().GetHeight(), 256);
    EXPECT_TRUE(project.Picture().HasAlpha());
    CImage decoded;
    ASSERT_EQ(decoded.Load(png.c_str()), S_OK);
    EXPECT_EQ(PixelsOf(project.Picture()), PixelsOf(decoded)) << "the PNG's pixels and alpha";

    // A TIFF, as the platform decodes it, is the same picture as its PNG.
    const std::wstring tiff = temp.File(L"big.tif");
    ASSERT_EQ(decoded.Save(tiff.c_str()), S_OK);
    ASSERT_TRUE(project.ChangeSourceToFile(tiff).ok());
    EXPECT_EQ(PixelsOf(project.Picture()), PixelsOf(decoded)) << "the TIFF's pixels and alpha";

    // A damaged icon file is refused as a damaged picture is.
    const std::wstring damaged = temp.File(L"damaged.ico");
    ASSERT_TRUE(gmtest::WriteBytes(damaged, ico.substr(0, 40)));
    EXPECT_EQ(project.ChangeSourceToFile(damaged).problem, Problem::PictureNotDecoded);
    EXPECT_TRUE(project.Picture().IsNull());
}

TEST(IconProjectSave, WhatIsNotSavedSaysWhy) {
    gmtest::TempDir temp;
    IconProject project;
    project.ChangeSource();
    const std::wstring path = temp.File(L"out.ico");

    project.ToggleSquareSize(16, true);
    EXPECT_EQ(SaveTo(project, path).problem, Problem::NothingToWrite) << "no picture";
    EXPECT_TRUE(project.SizesOpen()) << "nothing written: the sizes stay";
    EXPECT_EQ(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
    ASSERT_TRUE(LoadSolidPicture(project, temp, 4, 4, RGB(255, 0, 255)));
    EXPECT_EQ(SaveTo(project, L"").problem, Problem::NoPath);
    EXPECT_EQ(SaveTo(project, path).problem, Problem::NothingToWrite) << "no rows";
    project.ToggleSquareSize(16, true);

    // A format too large for an icon image keeps nothing of the build.
    project.ChooseFormat({70000, 70000, 32}, RepeatRule::Refuse);
    const Outcome failed = SaveTo(project, path);
    EXPECT_EQ(failed.problem, Problem::ImageNotBuilt);
    EXPECT_EQ(failed.failure, BuildFailure::TooLarge);
    EXPECT_EQ(failed.format.width, 70000);
    EXPECT_TRUE(project.WaitingImages().empty());
    for (const FormatListRow &row : project.Rows()) EXPECT_FALSE(row.built);
    EXPECT_EQ(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);

    // A path that cannot be written lets the images go all the same.
    project.RemoveFormat({70000, 70000, 32});
    const Outcome notWritten = SaveTo(project, temp.File(L"no folder\\out.ico"));
    EXPECT_EQ(notWritten.problem, Problem::NotWritten);
    EXPECT_FALSE(notWritten.detail.empty());
    EXPECT_TRUE(project.WaitingImages().empty());
    EXPECT_FALSE(project.SizesOpen());
}

TEST_F(IconProjectModule, TheDocumentHoldsThePictureItBuildsFrom) {
    const std::wstring red = temp.File(L"red.bmp"), broken = temp.File(L"broken.png");
    ASSERT_TRUE(gmtest::WriteSolidPicture(red, 10, 6, 0xFFFF0000u));
    ASSERT_TRUE(gmtest::WriteBytes(broken, "not a picture"));
    IconProject project;
    EXPECT_TRUE(project.Picture().IsNull()) << "no picture at start";

    project.ChangeSource([&](CImage &picture) { picture.Load(red.c_str()); });
    ASSERT_FALSE(project.Picture().IsNull());
    EXPECT_EQ(project.Picture().GetWidth(), 10);
    EXPECT_EQ(project.Picture().GetHeight(), 6);
    // Opening a module lets the choices go, not the picture.
    ASSERT_TRUE(project.OpenModule(module).ok());
    EXPECT_FALSE(project.Picture().IsNull());

    project.ChangeSource();
    project.SetBitCount(24);
    project.ToggleSquareSize(16, true);
    project.SetTransparentOn(false);
    const std::wstring path = temp.File(L"own.ico");
    const Outcome saved = SaveTo(project, path);
    ASSERT_EQ(saved.problem, Problem::None) << saved.detail;
    const std::vector<gmtest::IcoEntry> entries = ReadIco(path);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].image[42], 255) << "red, from the document's own picture";

    // A source that does not load leaves no picture, and nothing to build.
    project.ChangeSource([&](CImage &picture) { picture.Load(broken.c_str()); });
    EXPECT_TRUE(project.Picture().IsNull());
    project.ToggleSquareSize(16, true);
    EXPECT_EQ(SaveTo(project, path).problem, Problem::NothingToWrite);
}

namespace {

// Width and height of an icon's mask (the colour bitmap's, when it has one).
SIZE IconSideOf(HICON icon) {
    ICONINFO info{};
    if (!icon || !GetIconInfo(icon, &info)) return {};
    gm::Bitmap mask(info.hbmMask), colour(info.hbmColor);
    BITMAP bm{};
    GetObjectW(colour ? colour.get() : mask.get(), sizeof(bm), &bm);
    return {bm.bmWidth, colour ? bm.bmHeight : bm.bmHeight / 2};
}

} // namespace

// At a scale other than 100% the preview of a taken group is the image the
// platform itself picks from the module's group for the preview's slot, drawn
// at the slot's size; at 100% it stays the group's first image at its own size. A picture's
// preview is built at the slot's size.
TEST_F(IconProjectModule, APreviewAtAnotherScaleIsWhatThePlatformPicksForThatSlot) {
    for (const wchar_t *group : {L"#10", L"#2"}) {
        SCOPED_TRACE(gmtest::Narrow(group));
        IconProject project;
        ASSERT_TRUE(project.OpenModule(module).ok());
        ASSERT_TRUE(project.TakeModuleGroup(project.FindModuleRow(group)).ok());
        const wchar_t *name = MAKEINTRESOURCEW(_wtoi(group + 1));
        const std::vector<uint16_t> ids = data.GroupIconIds(name);
        ASSERT_FALSE(ids.empty());

        const gm::Icon atHundred = project.PreviewIcon();
        const std::vector<uint8_t> first = data.Resource(MAKEINTRESOURCEW(ids.front()), RT_ICON);
        const auto *firstHeader = reinterpret_cast<const BITMAPINFOHEADER *>(first.data());
        EXPECT_EQ(IconSideOf(atHundred.get()).cx, firstHeader->biWidth) << "the first image at its own size";

        for (int side : {24, 48, 64}) {
            SCOPED_TRACE(side);
            int picked = 0;
            const gm::Icon expected = PlatformPick(name, side, &picked);
            ASSERT_NE(picked, 0);
            ASSERT_TRUE(expected);
            const gm::Icon preview = project.PreviewIcon(side);
            ASSERT_TRUE(preview);
            EXPECT_EQ(IconSideOf(preview.get()).cx, side);
            EXPECT_EQ(IconSideOf(preview.get()).cy, side);
            EXPECT_TRUE(gmtest::SamePixels(gmtest::IconOverWhite(preview.get(), side),
                                           gmtest::IconOverWhite(expected.get(), side)))
                << "not image " << picked;
        }
    }

    IconProject project;
    const std::wstring red = temp.File(L"red.png");
    ASSERT_TRUE(gmtest::WriteSolidPicture(red, 40, 40, 0xFFFF0000));
    ASSERT_TRUE(project.ChangeSourceToFile(red).ok());
    for (int side : {32, 48, 64}) {
        const gm::Icon preview = project.PreviewIcon(side);
        EXPECT_EQ(IconSideOf(preview.get()).cx, side);
        EXPECT_EQ(IconSideOf(preview.get()).cy, side);
        EXPECT_EQ(gmtest::IconOverWhite(preview.get(), side).GetPixel(side / 2, side / 2), RGB(255, 0, 0)) << side;
    }
}

// A build appends its images after the taken group's: the preview at another
// scale still picks from the group alone, not from what the picture made.
TEST_F(IconProjectModule, APreviewAfterABuildStillPicksFromTheGroupAlone) {
    IconProject project;
    ASSERT_TRUE(LoadSolidPicture(project, temp, 64, 64, RGB(0, 128, 0)));
    ASSERT_TRUE(project.OpenModule(module).ok());
    ASSERT_TRUE(project.TakeModuleGroup(project.FindModuleRow(L"#10")).ok());
    const size_t groupImages = project.WaitingImages().size();
    ASSERT_TRUE(project.ChooseFormat({48, 48, 32}, RepeatRule::Refuse));
    ASSERT_TRUE(project.BuildRows().ok());
    ASSERT_GT(project.WaitingImages().size(), groupImages) << "the build's images follow the group's";

    for (int side : {24, 48}) {
        SCOPED_TRACE(side);
        int picked = 0;
        const gm::Icon expected = PlatformPick(MAKEINTRESOURCEW(10), side, &picked);
        ASSERT_NE(picked, 0);
        ASSERT_TRUE(expected);
        const gm::Icon preview = project.PreviewIcon(side);
        ASSERT_TRUE(preview);
        EXPECT_TRUE(
            gmtest::SamePixels(gmtest::IconOverWhite(preview.get(), side), gmtest::IconOverWhite(expected.get(), side)))
            << "not the group's image " << picked;
    }
}
