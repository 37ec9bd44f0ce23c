// The icon document keeping an icon file's images: rows taken as the file
// holds them, completed by Windows Sizes, removed and moved, written in the
// list's order, and checked. The kept images are compared with bytes cut from
// the hand-made file at the offsets it was made with, never with what the
// program's writer made of them.
#include "document/IconProject.h"
#include "support/Harness.h"
#include "support/HandMadeIcons.h"
#include "support/IcoDirectory.h"
#include "support/IconModule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace keptimagestest {

std::wstring FormatText(const IconFormat &f) {
    return std::to_wstring(f.width) + L"x" + std::to_wstring(f.height) + L"@" + std::to_wstring(f.colorBits);
}

// The rows top first as "WxH@BITS", "+" for a ticked row, "=" for a kept one.
std::vector<std::wstring> Rows(const IconProject &project) {
    std::vector<std::wstring> texts;
    for (const FormatListRow &row : project.Rows())
        texts.push_back(FormatText(row.format) + (row.built ? L"+" : L"") + (row.keptImage ? L"=" : L""));
    return texts;
}

// The file's images as "WxH@BITS" by its directory, 0 standing for 256.
std::vector<std::wstring> FileFormats(const std::vector<gmtest::IcoEntry> &entries) {
    std::vector<std::wstring> texts;
    for (const gmtest::IcoEntry &e : entries)
        texts.push_back(std::to_wstring(e.width) + L"x" + std::to_wstring(e.height) + L"@" +
                        std::to_wstring(e.bitCount));
    return texts;
}

class KeptImages : public ::testing::Test {
protected:
    void SetUp() override {
        old = gmtest::OldAppIcon();
        path = temp.File(L"app.ico");
        ASSERT_TRUE(gmtest::WriteBytes(path, old.Text()));
    }
    std::vector<gmtest::IcoEntry> Saved(IconProject &project, const wchar_t *name) {
        project.SetSavePath(temp.File(name));
        const Outcome saved = project.Save();
        EXPECT_TRUE(saved.ok()) << saved.detail;
        return gmtest::ReadIcoDirectory(gmtest::ReadFileBytes(temp.File(name)));
    }

    gmtest::TempDir temp;
    gmtest::HandMadeIcon old;
    std::wstring path;
};

TEST_F(KeptImages, AnIconFilesImagesBecomeTickedRowsInItsOrderAndItsLargestThePicture) {
    IconProject project;
    const Outcome opened = project.ChangeSourceToFile(path, IconFileImages::Keep);
    ASSERT_TRUE(opened.ok());
    EXPECT_TRUE(opened.skippedImages.empty());
    EXPECT_EQ(project.Picture().GetWidth(), 32) << "the largest image, of two the deeper";
    EXPECT_EQ(Rows(project), (std::vector<std::wstring>{L"16x16@8+=", L"32x32@8+=", L"16x16@32+=", L"32x32@32+="}));
    for (size_t row = 0; row < project.Rows().size(); ++row) {
        EXPECT_EQ(project.Rows()[row].keptFrom, path);
        EXPECT_FALSE(project.RowTakesPicture(row)) << "a kept image takes no picture";
    }
    // The size boxes show what the rows hold.
    const int32_t sides[] = {16, 20, 24, 32, 64, 128};
    EXPECT_EQ(project.SizesAt(8, sides).squareSides, (std::vector<int32_t>{16, 32}));

    // Without Keep the file is a picture only, as it always was.
    ASSERT_TRUE(project.ChangeSourceToFile(path).ok());
    EXPECT_TRUE(project.Rows().empty());
    EXPECT_EQ(project.Picture().GetWidth(), 32);
}

TEST_F(KeptImages, WindowsSizesAddsOnlyWhatIsMissingAndSaveWritesTheOldImagesAsTheyWere) {
    IconProject project;
    ASSERT_TRUE(project.ChangeSourceToFile(path, IconFileImages::Keep).ok());
    project.ChooseWindowsSizes();
    EXPECT_EQ(Rows(project), (std::vector<std::wstring>{L"20x20@32", L"24x24@32", L"40x40@32", L"48x48@32",
                                                        L"64x64@32", L"96x96@32", L"128x128@32", L"256x256@32",
                                                        L"16x16@8+=", L"32x32@8+=", L"16x16@32+=", L"32x32@32+="}));
    // A format a row holds is no new row, whatever adds it.
    EXPECT_EQ(project.AddCustomSize(L"16", L"16"), CustomSizeAdded::AlreadyChosen);
    EXPECT_FALSE(project.ChooseFormat({32, 32, 8}, RepeatRule::Refuse));

    const std::vector<gmtest::IcoEntry> saved = Saved(project, L"completed.ico");
    EXPECT_EQ(FileFormats(saved),
              (std::vector<std::wstring>{L"20x20@32", L"24x24@32", L"40x40@32", L"48x48@32", L"64x64@32", L"96x96@32",
                                         L"128x128@32", L"256x256@32", L"16x16@8", L"32x32@8", L"16x16@32",
                                         L"32x32@32"}));
    ASSERT_EQ(saved.size(), 12u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(saved[8 + i].image, old.Cut(i)) << "old image " << i;
    // The 256 is built as PNG (Windows Sizes turns it on).
    EXPECT_EQ(std::string(saved[7].image.begin() + 1, saved[7].image.begin() + 4), "PNG");
}

TEST_F(KeptImages, AKeptImagesOwnBiSizeImageIsWrittenAs0AsEveryImagesIs) {
    const gmtest::HandMadeIcon sized = gmtest::HandMadeIco({{16, 8, gmtest::HandMadeBitmap(16, 8, 1, 1234)}});
    ASSERT_TRUE(gmtest::WriteBytes(temp.File(L"sized.ico"), sized.Text()));
    IconProject project;
    ASSERT_TRUE(project.ChangeSourceToFile(temp.File(L"sized.ico"), IconFileImages::Keep).ok());
    const std::vector<gmtest::IcoEntry> saved = Saved(project, L"out.ico");
    ASSERT_EQ(saved.size(), 1u);
    std::vector<uint8_t> expected = sized.Cut(0);
    std::fill(expected.begin() + 20, expected.begin() + 24, 0);
    EXPECT_EQ(saved[0].image, expected);
}

TEST_F(KeptImages, RemovedAndMovedRowsAreWrittenInTheListsOrder) {
    IconProject project;
    ASSERT_TRUE(project.ChangeSourceToFile(path, IconFileImages::Keep).ok());
    project.SetBitCount(24);
    project.ToggleSquareSize(48, true); // a built row on top
    ASSERT_EQ(Rows(project).front(), L"48x48@24");

    // Remove 32x32@8 (kept) whatever the depth shown: its box goes with it.
    const size_t removed[] = {2};
    project.RemoveRows(removed);
    const int32_t sides[] = {16, 20, 24, 32, 48, 64, 128};
    EXPECT_EQ(project.SizesAt(8, sides).squareSides, (std::vector<int32_t>{16}));
    // Move 16x16@32 and 32x32@32 up together, twice: the second time the block
    // passes the built row; once more and the top one is held at the top.
    const size_t block[] = {2, 3};
    EXPECT_TRUE(project.CanMoveRows(block, true));
    std::vector<size_t> moved = project.MoveRows(block, true);
    EXPECT_EQ(moved, (std::vector<size_t>{1, 2}));
    moved = project.MoveRows(moved, true);
    EXPECT_EQ(moved, (std::vector<size_t>{0, 1}));
    EXPECT_FALSE(project.CanMoveRows(moved, true));
    EXPECT_EQ(project.MoveRows(moved, true), moved);
    EXPECT_EQ(Rows(project),
              (std::vector<std::wstring>{L"16x16@32+=", L"32x32@32+=", L"48x48@24", L"16x16@8+="}));
    const size_t last[] = {3};
    EXPECT_FALSE(project.CanMoveRows(last, false));

    const std::vector<gmtest::IcoEntry> saved = Saved(project, L"moved.ico");
    EXPECT_EQ(FileFormats(saved), (std::vector<std::wstring>{L"16x16@32", L"32x32@32", L"48x48@24", L"16x16@8"}));
    ASSERT_EQ(saved.size(), 4u);
    EXPECT_EQ(saved[0].image, old.Cut(2));
    EXPECT_EQ(saved[1].image, old.Cut(3));
    EXPECT_EQ(saved[3].image, old.Cut(0));
}

TEST_F(KeptImages, RaisingAFormatARowHoldsMovesThatRowToTheTop) {
    IconProject project;
    ASSERT_TRUE(project.ChangeSourceToFile(path, IconFileImages::Keep).ok());
    EXPECT_TRUE(project.ChooseFormat({32, 32, 32}, RepeatRule::Raise));
    EXPECT_TRUE(project.ChooseFormat({48, 48, 32}, RepeatRule::Raise));
    EXPECT_EQ(Rows(project),
              (std::vector<std::wstring>{L"48x48@32", L"32x32@32+=", L"16x16@8+=", L"32x32@8+=", L"16x16@32+="}));
    EXPECT_EQ(project.ChosenFormats().size(), 5u) << "a raised format is not chosen twice";
}

TEST_F(KeptImages, ADamagedImageIsLeftOutAndNamedAndTheOthersAreKept) {
    // Image 1 cut before its mask, image 3 placed past the end of the file.
    gmtest::HandMadeIcon damaged = old;
    gmtest::PutLe32(damaged.bytes, gmtest::HandMadeIcon::Entry(1) + 8, old.sizes[1] - 4 * 32);
    gmtest::PutLe32(damaged.bytes, gmtest::HandMadeIcon::Entry(3) + 12, static_cast<uint32_t>(old.bytes.size()));
    const std::wstring file = temp.File(L"damaged.ico");
    ASSERT_TRUE(gmtest::WriteBytes(file, damaged.Text()));
    IconProject project;
    const Outcome opened = project.ChangeSourceToFile(file, IconFileImages::Keep);
    ASSERT_TRUE(opened.ok());
    EXPECT_EQ(opened.skippedImages, (std::vector<size_t>{1, 3}));
    EXPECT_EQ(Rows(project), (std::vector<std::wstring>{L"16x16@8+=", L"16x16@32+="}));
    EXPECT_EQ(project.Picture().GetWidth(), 16) << "the largest image that can be read";
    const std::wstring cli = OutcomeText(opened, OutcomeReader::CommandLine);
    EXPECT_NE(cli.find(L"images 1 and 3"), std::wstring::npos) << cli;
    EXPECT_NE(cli.find(file), std::wstring::npos) << cli;
    EXPECT_NE(OutcomeText(opened, OutcomeReader::Window).find(L"images 1 and 3"), std::wstring::npos);

    // A file no image of which can be read is refused as the picture loader refuses it.
    for (size_t i = 0; i < 4; ++i) gmtest::PutLe32(damaged.bytes, gmtest::HandMadeIcon::Entry(i) + 12, 0);
    ASSERT_TRUE(gmtest::WriteBytes(file, damaged.Text()));
    EXPECT_EQ(project.ChangeSourceToFile(file, IconFileImages::Keep).problem, Problem::PictureNotDecoded);
    EXPECT_TRUE(project.Rows().empty());
}

TEST_F(KeptImages, TheCheckReadsTheIconSaveWouldWriteAndChangesNothing) {
    IconProject project;
    ASSERT_TRUE(project.ChangeSourceToFile(path, IconFileImages::Keep).ok());
    std::vector<std::wstring> lines;
    size_t warnings = 99;
    ASSERT_TRUE(project.CheckIcon(lines, &warnings).ok());
    EXPECT_EQ(warnings, 3u) << "no 24, 48 or 256";
    ASSERT_EQ(lines.size(), 4u + 3u);
    EXPECT_EQ(lines[0], L"0: 16x16, 8 bits, bitmap, " + std::to_wstring(old.sizes[0]) + L" bytes");
    EXPECT_EQ(lines[4], L"warning: no 24x24 image (Windows shows 16, 24, 32, 48 and 256)");
    EXPECT_TRUE(project.WaitingImages().empty());

    // Completed by Windows Sizes: nothing to warn of.
    project.ChooseWindowsSizes();
    ASSERT_TRUE(project.CheckIcon(lines, &warnings).ok());
    EXPECT_EQ(warnings, 0u);
    EXPECT_EQ(lines.size(), 12u);
    EXPECT_FALSE(project.Rows().front().built) << "a check builds nothing for Save";
    EXPECT_TRUE(project.WaitingImages().empty());

    IconProject empty;
    EXPECT_EQ(empty.CheckIcon(lines).problem, Problem::NothingToWrite);
}

class KeptModuleRows : public ::testing::Test {
protected:
    std::wstring module = gmtest::TestIconModulePath();
};

TEST_F(KeptModuleRows, AModulesRowGoesWithItsImageAndDoesNotMove) {
    IconProject project;
    ASSERT_TRUE(project.OpenModule(module).ok());
    ASSERT_TRUE(project.TakeModuleGroup(L"#10").ok()); // 16x16@4, 32x32@4, 32x32@8
    ASSERT_TRUE(project.TakeModuleGroup(L"#2").ok());  // 16x16@1, 32x32@32, 24x24@24 on top
    ASSERT_EQ(project.WaitingImages().size(), 6u);
    std::vector<std::vector<uint8_t>> waiting;
    for (const IconImage &image : project.WaitingImages())
        waiting.emplace_back(image.imageBytes, image.imageBytes + image.imageSize);

    const size_t both[] = {0, 3};
    EXPECT_FALSE(project.CanMoveRows(both, false)) << "a module's rows do not move";
    // Remove group 2's 16x16@1 (waiting image 3) and group 10's 16x16@4 (waiting image 0).
    project.RemoveRows(both);
    EXPECT_EQ(Rows(project), (std::vector<std::wstring>{L"32x32@32+", L"24x24@24+", L"32x32@4+", L"32x32@8+"}));
    ASSERT_EQ(project.WaitingImages().size(), 4u);
    const size_t left[] = {1, 2, 4, 5};
    for (size_t i = 0; i < 4; ++i) {
        const IconImage &image = project.WaitingImages()[i];
        EXPECT_EQ(std::vector<uint8_t>(image.imageBytes, image.imageBytes + image.imageSize), waiting[left[i]]) << i;
    }
    // The preview still shows group 2's images.
    EXPECT_TRUE(project.PreviewIcon());
    const size_t all[] = {0, 1, 2, 3};
    project.RemoveRows(all);
    EXPECT_TRUE(project.WaitingImages().empty());
    EXPECT_TRUE(project.ChosenFormats().empty());
}

} // namespace keptimagestest
