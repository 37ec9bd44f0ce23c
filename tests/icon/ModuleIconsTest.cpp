// The engine's module reader over real modules: the test build's own
// glyph_test_icons.dll and Wine's shell32.dll. Expected bytes come from the
// platform's own resource functions, not from the reader under test.
#include "icon/IconEngine.h"
#include "icon/IconLayout.h"
#include "icon/IconTestSupport.h"
#include "support/IconModule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using gmtest::DataModule;

namespace {

// Every name the module lists: numbers as "#N", strings as they are.
class CollectedRows : public IconGroupRows {
public:
    void AddRow(const wchar_t *name) override {
        names.push_back(IS_INTRESOURCE(name) ? L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(name)) : name);
    }
    std::vector<std::wstring> Sorted() const {
        std::vector<std::wstring> sorted = names;
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }
    std::vector<std::wstring> names;
};

class ModuleIcons : public testing::Test {
protected:
    const std::wstring module = gmtest::TestIconModulePath();
    DataModule data{module};
    CIconEngine engine;
};

} // namespace

TEST_F(ModuleIcons, ListsEveryGroupByItsName) {
    ASSERT_TRUE(data.get()) << "the test build makes glyph_test_icons.dll beside the tests";
    CollectedRows collected;
    EXPECT_TRUE(engine.ListIconGroups(module.c_str(), collected));
    EXPECT_EQ(collected.Sorted(), (std::vector<std::wstring>{L"#10", L"#2", L"BADGROUP", L"BADIMAGE", L"EMPTY",
                                                             L"MAINICON", L"MISSING", L"TWOBIT"}));
}

TEST_F(ModuleIcons, FileThatIsNoModuleListsNothing) {
    icontest::TempFolder folder;
    const std::wstring text = folder / L"notes.dll";
    ASSERT_TRUE(icontest::WriteWholeFile(text, std::vector<uint8_t>(4096, 'x')));
    for (const std::wstring &path : {text, folder / L"missing.dll", std::wstring()}) {
        CollectedRows collected;
        EXPECT_FALSE(engine.ListIconGroups(path.c_str(), collected));
        EXPECT_TRUE(collected.names.empty());
        EXPECT_EQ(engine.LoadIconGroup(MAKEINTRESOURCEW(10), path.c_str()), nullptr);
    }
}

TEST_F(ModuleIcons, GroupGivesCopiesOfItsImagesInGroupOrder) {
    const auto group = engine.LoadIconGroup(MAKEINTRESOURCEW(10), module.c_str());
    ASSERT_TRUE(group);
    EXPECT_EQ(std::wstring(group->set.moduleFileName), module);
    EXPECT_EQ(std::wstring(group->set.iconFileName), L"");
    ASSERT_EQ(group->set.imageCount, 3u);
    ASSERT_EQ(group->set.images, group->images.data());

    struct Expected {
        int w, h, bits;
        uint16_t id;
        uint32_t xorOffset;
    };
    const Expected expected[] = {{16, 16, 4, 101, 40 + 64}, {32, 32, 4, 102, 40 + 64}, {32, 32, 8, 103, 40 + 1024}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const IconImage &image = group->images[i];
        const auto stored = data.Resource(MAKEINTRESOURCEW(expected[i].id), RT_ICON);
        EXPECT_EQ(std::vector<uint8_t>(image.imageBytes, image.imageBytes + image.imageSize), stored);
        EXPECT_EQ(image.width, expected[i].w);
        EXPECT_EQ(image.height, expected[i].h);
        EXPECT_EQ(image.colorBits, expected[i].bits);
        EXPECT_EQ(reinterpret_cast<BYTE *>(image.header), image.imageBytes);
        EXPECT_EQ(image.xorBits, image.imageBytes + expected[i].xorOffset);
        EXPECT_EQ(image.andBits, image.xorBits + image.height * icontest::Stride(image.width, image.colorBits));
    }
}

TEST_F(ModuleIcons, PngImageIsKeptWholeWithItsOwnSize) {
    const auto group = engine.LoadIconGroup(L"MAINICON", module.c_str());
    ASSERT_TRUE(group);
    ASSERT_EQ(group->set.imageCount, 2u);
    const IconImage &png = group->images[1];
    EXPECT_EQ(png.width, 256);
    EXPECT_EQ(png.height, 256);
    EXPECT_EQ(png.colorBits, 32);
    EXPECT_EQ(png.header, nullptr);
    EXPECT_EQ(png.xorBits, nullptr);
    EXPECT_EQ(png.andBits, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(png.imageBytes, png.imageBytes + png.imageSize),
              data.Resource(MAKEINTRESOURCEW(302), RT_ICON));
    // String names are found whatever their case, as the platform finds them.
    EXPECT_TRUE(engine.LoadIconGroup(L"mainicon", module.c_str()));
}

TEST_F(ModuleIcons, GroupOfNoImagesIsAnEmptySet) {
    const auto group = engine.LoadIconGroup(L"EMPTY", module.c_str());
    ASSERT_TRUE(group);
    EXPECT_EQ(group->set.imageCount, 0u);
}

TEST_F(ModuleIcons, GroupThatCannotBeReadGivesNothing) {
    const wchar_t *const unreadable[] = {L"MISSING", L"BADGROUP", L"BADIMAGE", L"NOSUCHGROUP", MAKEINTRESOURCEW(11)};
    for (const wchar_t *name : unreadable) {
        SCOPED_TRACE(IS_INTRESOURCE(name) ? L"#11" : name);
        EXPECT_EQ(engine.LoadIconGroup(name, module.c_str()), nullptr);
    }
    EXPECT_EQ(engine.LoadIconGroup(nullptr, module.c_str()), nullptr);
    EXPECT_FALSE(engine.LocateImageParts(nullptr));
}

TEST_F(ModuleIcons, SavedGroupsHoldTheModuleBytesWithBiSizeImageZero) {
    auto numbered = engine.LoadIconGroup(MAKEINTRESOURCEW(10), module.c_str());
    auto named = engine.LoadIconGroup(L"MAINICON", module.c_str());
    ASSERT_TRUE(numbered && named);
    std::vector<IconImage> images;
    for (auto *group : {numbered.get(), named.get()})
        for (IconImage &image : group->images) images.push_back(std::move(image));
    const DWORD keptSizeImage = images[0].header->biSizeImage;
    ASSERT_NE(keptSizeImage, 0u) << "the test module's images carry their true biSizeImage";

    icontest::TempFolder folder;
    IconResource set;
    set.imageCount = static_cast<uint32_t>(images.size());
    set.images = images.data();
    ASSERT_TRUE(engine.SaveIconFile((folder / L"module.ico").c_str(), set));
    EXPECT_EQ(images[0].header->biSizeImage, keptSizeImage);

    const auto file = icontest::ReadWholeFile(folder / L"module.ico");
    const uint16_t ids[] = {101, 102, 103, 301, 302};
    // width byte, height byte, colour count, planes, bit count of each entry
    const int entries[][5] = {
        {16, 16, 16, 1, 4}, {32, 32, 16, 1, 4}, {32, 32, 0, 1, 8}, {48, 48, 0, 1, 32}, {0, 0, 0, 1, 32}};
    ASSERT_GE(file.size(), 6u + 16 * 5);
    EXPECT_EQ(iconlayout::GetLE16(&file[4]), 5);
    uint32_t offset = 6 + 16 * 5;
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const uint8_t *entry = &file[6 + 16 * i];
        const auto expected = gmtest::AsSavedInIcoFile(data.Resource(MAKEINTRESOURCEW(ids[i]), RT_ICON));
        EXPECT_EQ(entry[0], entries[i][0]);
        EXPECT_EQ(entry[1], entries[i][1]);
        EXPECT_EQ(entry[2], entries[i][2]);
        EXPECT_EQ(iconlayout::GetLE16(entry + 4), entries[i][3]);
        EXPECT_EQ(iconlayout::GetLE16(entry + 6), entries[i][4]);
        EXPECT_EQ(iconlayout::GetLE32(entry + 8), expected.size());
        EXPECT_EQ(iconlayout::GetLE32(entry + 12), offset);
        ASSERT_LE(offset + expected.size(), file.size());
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), file.begin() + offset));
        offset += static_cast<uint32_t>(expected.size());
    }
    EXPECT_EQ(offset, file.size());

    // The platform reads the file back: the 32x32 8-bit and the 256x256 PNG images.
    for (int size : {32, 256}) {
        gm::Icon icon(static_cast<HICON>(
            LoadImageW(nullptr, (folder / L"module.ico").c_str(), IMAGE_ICON, size, size, LR_LOADFROMFILE)));
        EXPECT_TRUE(icon) << size;
    }
}

TEST(ModuleIconsOfTheSystem, Shell32ListsEveryGroupItDeclaresAndReadsItsPngImages) {
    const std::wstring shell32 = gmtest::SystemModulePath(L"shell32.dll");
    DataModule data(shell32);
    ASSERT_TRUE(data.get());
    const auto declared = data.IconGroupNames();
    ASSERT_GT(declared.size(), 10u);

    CIconEngine engine;
    CollectedRows collected;
    EXPECT_TRUE(engine.ListIconGroups(shell32.c_str(), collected));
    std::vector<std::wstring> expected = declared;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(collected.Sorted(), expected);

    // A group whose entry is a PNG image (found through the platform) is read at that image's size.
    bool foundPng = false;
    for (const std::wstring &name : collected.names) {
        const wchar_t *resource = name[0] == L'#' ? MAKEINTRESOURCEW(std::stoi(name.substr(1))) : name.c_str();
        const auto ids = data.GroupIconIds(resource);
        for (size_t i = 0; i < ids.size() && !foundPng; ++i) {
            const auto bytes = data.Resource(MAKEINTRESOURCEW(ids[i]), RT_ICON);
            if (!gmtest::StartsWithPng(bytes) || bytes.size() < 24) continue;
            const int width = bytes[16] << 24 | bytes[17] << 16 | bytes[18] << 8 | bytes[19];
            const int height = bytes[20] << 24 | bytes[21] << 16 | bytes[22] << 8 | bytes[23];
            SCOPED_TRACE(std::string(name.begin(), name.end()));
            const auto group = engine.LoadIconGroup(resource, shell32.c_str());
            ASSERT_TRUE(group);
            ASSERT_EQ(group->set.imageCount, ids.size());
            EXPECT_EQ(group->images[i].width, width);
            EXPECT_EQ(group->images[i].height, height);
            EXPECT_EQ(group->images[i].colorBits, 32);
            EXPECT_EQ(std::vector<uint8_t>(group->images[i].imageBytes,
                                           group->images[i].imageBytes + group->images[i].imageSize),
                      bytes);
            foundPng = true;
        }
        if (foundPng) break;
    }
    EXPECT_TRUE(foundPng) << "Wine's shell32.dll carries 256x256 PNG icon images";
}
