// Images leaving as files of their own: the PNG set's file names, each
// image's PNG read back by the platform's decoder (WIC), and a set of files
// written all or nothing.
#include "icon/IconBuild.h"
#include "icon/IconPng.h"
#include "icon/IconTestSupport.h"
#include "icon/ModuleIconFormat.h"
#include "icon/PngSetNames.h"
#include "icon/StagedFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace icontest;

TEST(PngSetNames, SizeAloneUnlessAnotherImageSharesIt) {
    struct Case {
        const char *why;
        std::vector<PngSetImage> images;
        std::vector<std::wstring> names;
    };
    const Case cases[] = {
        {"sizes of their own", {{16, 16, 32}, {48, 32, 8}}, {L"app-16x16.png", L"app-48x32.png"}},
        {"one size at two depths",
         {{32, 32, 32}, {16, 16, 32}, {32, 32, 8}},
         {L"app-32x32-32bpp.png", L"app-16x16.png", L"app-32x32-8bpp.png"}},
        {"one size and depth three times (a module group taken again)",
         {{16, 16, 4}, {16, 16, 4}, {16, 16, 32}, {16, 16, 4}},
         {L"app-16x16-4bpp.png", L"app-16x16-4bpp-2.png", L"app-16x16-32bpp.png", L"app-16x16-4bpp-3.png"}},
        {"32x16 is not 16x32", {{32, 16, 32}, {16, 32, 32}}, {L"app-32x16.png", L"app-16x32.png"}},
        {"none", {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(PngSetFileNames(L"app", c.images), c.names);
    }
}

TEST(PngSetNames, TheStemOfTheIconsPath) {
    const std::pair<const wchar_t *, const wchar_t *> cases[] = {
        {L"C:\\out\\app.icns", L"app"}, {L"app.ico", L"app"},       {L"a.b.ico", L"a.b"}, {L"out/logo", L"logo"},
        {L".hidden", L".hidden"},       {L"D:name.ico", L"name"},   {L"out\\", L""},      {L"..", L""},
        {L"", L""},
    };
    for (const auto &[path, stem] : cases) EXPECT_EQ(FileNameStem(path), stem) << path;
}

TEST(PngBytesOf, EveryDepthAsThePlatformDecodesIt) {
    // A picture with a magenta area that becomes transparent, colours that
    // differ in every pixel elsewhere.
    const gm::Bitmap picture = MakePicture(24, 20, [](int x, int y) {
        return x < 4 ? RGB(255, 0, 255) : RGB(10 * x, 12 * y, 255 - 9 * x);
    });
    for (int bits : {1, 4, 8, 16, 24, 32}) {
        SCOPED_TRACE(bits);
        const IconFormat format{24, 20, bits};
        const BuiltImages built = BuildImages(picture.get(), {&format, 1}, RGB(255, 0, 255));
        ASSERT_TRUE(built.ok());
        const IconImage &image = built.images[0];
        UINT width = 0, height = 0;
        const std::vector<uint32_t> px = DecodePng(PngBytesOf(image), width, height);
        ASSERT_EQ(width, 24u);
        ASSERT_EQ(height, 20u);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 24; ++x) {
                const uint32_t got = px[static_cast<size_t>(y) * 24 + x];
                ASSERT_EQ(got >> 24, MaskBit(image, x, y) ? 0u : 255u) << x << "," << y;
                const COLORREF want = BuiltColor(image, x, y);
                if (bits == 16)
                    ASSERT_TRUE(SameIn5Bits(AsColorRef(got), want)) << x << "," << y;
                else
                    ASSERT_EQ(AsColorRef(got), want) << x << "," << y;
            }
    }
    // A PNG image leaves as it is.
    BuildChoices choices;
    choices.pngFor256 = true;
    const IconFormat big{256, 256, 32};
    const BuiltImages png = BuildImages(picture.get(), {&big, 1}, RGB(255, 0, 255), choices);
    ASSERT_TRUE(png.ok());
    ASSERT_TRUE(moduleicon::IsPngImage(png.images[0].imageBytes, png.images[0].imageSize));
    EXPECT_EQ(PngBytesOf(png.images[0]), BytesOf(png.images[0]));
}

TEST(WriteFiles, AllOrNothing) {
    TempFolder folder;
    const std::vector<uint8_t> old(10, 'o'), a(3, 'a'), b(5, 'b');
    ASSERT_TRUE(WriteWholeFile(folder / L"a.png", old));

    // The second file cannot be made: the first keeps its old bytes, nothing is left beside it.
    const FileBytes failing[] = {{folder / L"a.png", a}, {folder / L"missing\\b.png", b}};
    std::wstring failed;
    EXPECT_NE(WriteFiles(failing, &failed), L"");
    EXPECT_EQ(failed, folder / L"missing\\b.png");
    EXPECT_EQ(folder.Entries(), std::vector<std::wstring>{L"a.png"});
    EXPECT_EQ(ReadWholeFile(folder / L"a.png"), old);

    const FileBytes good[] = {{folder / L"a.png", a}, {folder / L"b.png", b}};
    EXPECT_EQ(WriteFiles(good), L"");
    EXPECT_EQ(ReadWholeFile(folder / L"a.png"), a);
    EXPECT_EQ(ReadWholeFile(folder / L"b.png"), b);
    EXPECT_EQ(folder.Entries().size(), 2u);
}
