// The icon document's other outputs: an .icns save path, the PNG set and the
// Store's assets, read back by the platform (WIC for every PNG, the icon
// loader for the .ico they are checked against) and by the tests' own .icns
// reader.
#include "document/IconProject.h"
#include "support/Harness.h"
#include "support/IcnsRead.h"
#include "support/IcoDirectory.h"
#include "support/PictureBytes.h"
#include "support/WicDecode.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// A logo twice as wide as high: soft alpha towards the left, colours that
// change in every pixel, a magenta band the transparent colour takes away.
uint32_t WideLogoAt(int x, int y) {
    if (x >= 180 && x < 190) return 0xFFFF00FFu;
    const uint32_t alpha = x < 40 ? 60 + 4 * static_cast<uint32_t>(x) : 255;
    return alpha << 24 | static_cast<uint32_t>(x) % 256 << 16 | static_cast<uint32_t>(2 * y) << 8 |
           static_cast<uint32_t>(x * y) % 251;
}

class IconProjectExports : public testing::Test {
protected:
    gmtest::TempDir temp;
    IconProject project;

    void SetUp() override {
        const std::wstring path = temp.File(L"logo.png");
        const picturebytes::Bytes png = picturebytes::RgbaPng(400, 200, WideLogoAt);
        ASSERT_TRUE(gmtest::WriteBytes(path, std::string(png.begin(), png.end())));
        ASSERT_TRUE(project.ChangeSourceToFile(path).ok());
    }

    // Formats chosen so that the file holds them in the order given.
    void Choose(std::initializer_list<IconFormat> formats) {
        for (auto f = std::rbegin(formats); f != std::rend(formats); ++f)
            ASSERT_TRUE(project.ChooseFormat(*f, RepeatRule::Refuse));
    }

    std::vector<uint8_t> Bytes(const std::wstring &path) {
        const std::string file = gmtest::ReadFileBytes(path);
        return {file.begin(), file.end()};
    }
};

struct Decoded {
    UINT width = 0, height = 0;
    std::vector<uint32_t> px;
};

Decoded DecodeFile(const std::wstring &path) {
    const std::string file = gmtest::ReadFileBytes(path);
    Decoded d;
    d.px = gmtest::DecodePng(reinterpret_cast<const uint8_t *>(file.data()), static_cast<uint32_t>(file.size()),
                             d.width, d.height);
    return d;
}

// The image of a size the platform's icon loader takes from the .ico file, as
// 0xAARRGGBB pixels: alpha from its colour bitmap at 32 bits (when any is
// set), otherwise from its mask.
std::vector<uint32_t> LoadedImage(const std::wstring &ico, int w, int h, bool alphaOwn) {
    const HICON icon = static_cast<HICON>(LoadImageW(nullptr, ico.c_str(), IMAGE_ICON, w, h, LR_LOADFROMFILE));
    ICONINFO info{};
    if (!icon || !GetIconInfo(icon, &info)) return {};
    BITMAPINFO bmi{};
    bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    std::vector<uint32_t> colour(static_cast<size_t>(w) * h), mask(colour.size());
    const HDC dc = GetDC(nullptr);
    GetDIBits(dc, info.hbmColor, 0, h, colour.data(), &bmi, DIB_RGB_COLORS);
    GetDIBits(dc, info.hbmMask, 0, h, mask.data(), &bmi, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
    for (size_t i = 0; i < colour.size(); ++i)
        if (!alphaOwn) colour[i] = (colour[i] & 0xFFFFFF) | ((mask[i] & 0xFFFFFF) ? 0u : 0xFF000000u);
    return colour;
}

// The same pixels: alpha everywhere, colour where not fully transparent.
void ExpectSamePixels(const std::vector<uint32_t> &got, const std::vector<uint32_t> &want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i] >> 24, want[i] >> 24) << "pixel " << i;
        if (want[i] >> 24) ASSERT_EQ(got[i] & 0xFFFFFF, want[i] & 0xFFFFFF) << "pixel " << i;
    }
}

} // namespace

TEST_F(IconProjectExports, IcnsSavePathWritesWhatItHoldsAndNamesTheRest) {
    Choose({{16, 16, 32}, {48, 48, 32}, {32, 32, 32}, {16, 16, 24}, {512, 512, 32}, {1024, 1024, 32}});
    BuildChoices choices;
    choices.smoothScaling = true;
    project.SetChoices(choices);
    project.SetSavePath(temp.File(L"app.ICNS"));
    ASSERT_TRUE(project.SavesIcns());
    const Outcome saved = project.Save();
    ASSERT_TRUE(saved.ok()) << gmtest::Narrow(OutcomeText(saved, OutcomeReader::CommandLine));
    ASSERT_EQ(saved.leftOut.size(), 2u);
    EXPECT_EQ(saved.leftOut[0].width, 48);
    EXPECT_EQ(saved.leftOut[1].colorBits, 24);
    EXPECT_EQ(OutcomeText(saved, OutcomeReader::CommandLine),
              L"\"" + temp.File(L"app.ICNS") +
                  L"\" was written without the images an .icns file cannot hold: 48x48 at 32 bits, 16x16 at 24 bits "
                  L"(it holds 32-bit images of 16, 32, 64, 128, 256, 512 or 1024 pixels square)");
    std::vector<std::string> types;
    for (const gmtest::ReadElement &e : gmtest::ReadIcns(Bytes(temp.File(L"app.ICNS")))) types.push_back(e.type);
    EXPECT_EQ(types, (std::vector<std::string>{"icp4", "icp5", "ic09", "ic10", "ic11", "ic14"}));
}

TEST_F(IconProjectExports, SavesRefusedBeforeAnythingIsBuilt) {
    Choose({{16, 16, 32}, {512, 512, 32}});
    project.SetSavePath(temp.File(L"app.ico"));
    const Outcome tooLarge = project.Save();
    EXPECT_EQ(tooLarge.problem, Problem::TooLargeForIco);
    EXPECT_EQ(tooLarge.format.width, 512);
    EXPECT_TRUE(project.SizesOpen()) << "nothing was built: the sizes stay open";
    for (const FormatListRow &row : project.Rows()) EXPECT_FALSE(row.built);

    project.RemoveFormat({512, 512, 32});
    project.RemoveFormat({16, 16, 32});
    Choose({{16, 16, 24}, {20, 20, 32}});
    project.SetSavePath(temp.File(L"app.icns"));
    EXPECT_EQ(project.Save().problem, Problem::NoIcnsImage);
    EXPECT_TRUE(gmtest::FolderEntries(temp.Path()) == std::vector<std::wstring>{L"logo.png"});
}

TEST_F(IconProjectExports, PngSetHoldsThePixelsOfTheIcoAsThePlatformLoadsThem) {
    // Sizes of their own, so the icon loader finds each; one 256 stored as PNG.
    Choose({{16, 16, 24}, {32, 32, 8}, {48, 24, 32}, {256, 256, 32}});
    BuildChoices choices;
    choices.pngFor256 = true;
    choices.keepProportions = true;
    project.SetChoices(choices);
    project.SetSavePath(temp.File(L"app.ico"));
    ASSERT_EQ(project.PngSetName(), L"app");
    const std::wstring dir = temp.File(L"pngs");
    ASSERT_TRUE(project.ExportPngSet(dir, project.PngSetName(), false).ok());
    EXPECT_EQ(gmtest::FolderEntries(dir), (std::vector<std::wstring>{L"app-16x16.png", L"app-256x256.png",
                                                                     L"app-32x32.png", L"app-48x24.png"}));
    EXPECT_TRUE(project.Rows().front().built == false) << "an export leaves the rows as they were";
    ASSERT_TRUE(project.Save().ok());

    const struct {
        int w, h;
        bool alphaOwn;
    } images[] = {{16, 16, false}, {32, 32, false}, {48, 24, true}};
    for (const auto &image : images) {
        SCOPED_TRACE(image.w);
        const Decoded png = DecodeFile(dir + L"\\app-" + std::to_wstring(image.w) + L"x" + std::to_wstring(image.h) +
                                       L".png");
        EXPECT_EQ(png.width, static_cast<UINT>(image.w));
        ExpectSamePixels(png.px, LoadedImage(temp.File(L"app.ico"), image.w, image.h, image.alphaOwn));
    }
    // The PNG-stored 256 leaves as the .ico holds it, byte for byte.
    const std::vector<gmtest::IcoEntry> ico = gmtest::ReadIcoDirectory(gmtest::ReadFileBytes(temp.File(L"app.ico")));
    ASSERT_EQ(ico.size(), 4u);
    EXPECT_EQ(Bytes(dir + L"\\app-256x256.png"), ico[3].image);
}

TEST_F(IconProjectExports, AnExportReplacesNothingUnaskedAndLeavesNothingHalfDone) {
    Choose({{16, 16, 32}, {32, 32, 32}});
    project.SetSavePath(temp.File(L"app.ico"));
    const std::wstring dir = temp.File(L"pngs");
    ASSERT_TRUE(CreateDirectoryW(dir.c_str(), nullptr));
    ASSERT_TRUE(gmtest::WriteBytes(dir + L"\\app-32x32.png", "old"));
    const Outcome exists = project.ExportPngSet(dir, L"app", false);
    EXPECT_EQ(exists.problem, Problem::ExportFilesExist);
    EXPECT_EQ(exists.path, dir + L"\\app-32x32.png");
    EXPECT_EQ(gmtest::FolderEntries(dir), std::vector<std::wstring>{L"app-32x32.png"});
    EXPECT_EQ(gmtest::ReadFileBytes(dir + L"\\app-32x32.png"), "old");
    ASSERT_TRUE(project.ExportPngSet(dir, L"app", true).ok());
    EXPECT_EQ(DecodeFile(dir + L"\\app-32x32.png").width, 32u);

    // A folder that is a file, and one that cannot be made: the failed save's
    // problem, and nothing left behind.
    ASSERT_TRUE(gmtest::WriteBytes(temp.File(L"file"), "x"));
    EXPECT_EQ(project.ExportPngSet(temp.File(L"file"), L"app", false).problem, Problem::NotWritten);
    const Outcome noParent = project.ExportStoreAssets(temp.File(L"missing\\Assets"), false);
    EXPECT_EQ(noParent.problem, Problem::NotWritten);
    EXPECT_EQ(gmtest::FolderEntries(temp.Path()), (std::vector<std::wstring>{L"file", L"logo.png", L"pngs"}));
}

TEST_F(IconProjectExports, AFolderMadeForAnExportThatFailsGoesAgain) {
    Choose({{16, 16, 32}});
    project.SetSavePath(temp.File(L"app.ico"));
    // No file can have a name with "*": the folder is made, no file in it.
    const Outcome failed = project.ExportPngSet(temp.File(L"new"), L"a*b", false);
    EXPECT_EQ(failed.problem, Problem::NotWritten);
    EXPECT_EQ(failed.path, temp.File(L"new") + L"\\a*b-16x16.png");
    EXPECT_EQ(gmtest::FolderEntries(temp.Path()), std::vector<std::wstring>{L"logo.png"});
}

TEST_F(IconProjectExports, StoreAssetsAreFittedWithTransparentMarginsAtEverySide) {
    project.ChooseFormat({16, 16, 32}, RepeatRule::Refuse);
    BuildChoices choices;
    choices.smoothScaling = true;
    project.SetChoices(choices);
    project.SetSavePath(temp.File(L"MyApp.ico"));
    const std::wstring dir = temp.File(L"Assets");
    std::wstring manifest;
    ASSERT_TRUE(project.ExportStoreAssets(dir, false, &manifest).ok());
    EXPECT_NE(manifest.find(L"Square150x150Logo=\"Assets\\Square150x150Logo.png\""), std::wstring::npos);
    EXPECT_NE(manifest.find(L"DisplayName=\"MyApp\""), std::wstring::npos);

    const std::vector<std::wstring> files = gmtest::FolderEntries(dir);
    EXPECT_EQ(files.size(), 67u);
    for (const std::wstring &name : files) {
        SCOPED_TRACE(gmtest::Narrow(name));
        const Decoded png = DecodeFile(dir + L"\\" + name);
        ASSERT_EQ(png.width, png.height);
        ASSERT_GE(png.width, 16u);
        // A 2:1 logo fills the middle half: the top and bottom rows are clear.
        for (UINT x = 0; x < png.width; ++x) {
            ASSERT_EQ(png.px[x] >> 24, 0u);
            ASSERT_EQ(png.px[(png.height - 1) * png.width + x] >> 24, 0u);
        }
        ASSERT_NE(png.px[(png.height / 2) * png.width + png.width - 1] >> 24, 0u) << "the middle row reaches the side";
    }
    const std::map<std::wstring, UINT> sides = {{L"Square44x44Logo.targetsize-30_altform-unplated.png", 30},
                                                {L"Square71x71Logo.scale-125.png", 89},
                                                {L"Square310x310Logo.scale-400.png", 1240},
                                                {L"StoreLogo.scale-125.png", 63}};
    for (const auto &[name, side] : sides) EXPECT_EQ(DecodeFile(dir + L"\\" + name).width, side) << gmtest::Narrow(name);

    // The unplated 16 is the .ico's 16 built with Keep proportions, pixel for pixel.
    choices.keepProportions = true;
    project.SetChoices(choices);
    ASSERT_TRUE(project.Save().ok());
    const std::vector<uint32_t> ico = LoadedImage(temp.File(L"MyApp.ico"), 16, 16, true);
    for (const wchar_t *form : {L"", L"_altform-unplated", L"_altform-lightunplated"})
        ExpectSamePixels(DecodeFile(dir + L"\\Square44x44Logo.targetsize-16" + form + L".png").px, ico);

    EXPECT_EQ(project.ExportStoreAssets(dir, false).problem, Problem::ExportFilesExist);
}
