// Writing .ico files to a real folder: directory, entries, image data, replacing
// a file, and the failures that must leave the old file as it was.
#include "icon/IconBuild.h"
#include "icon/IconLayout.h"
#include "icon/IconTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace icontest;
using iconlayout::GetLE16;
using iconlayout::GetLE32;

namespace {

// An image with a real layout and recognisable bytes, made without GDI.
IconImage Synthetic(int w, int h, int bits, DWORD sizeImage = 0) {
    IconImage img(w, h, bits);
    const auto layout = iconlayout::IconImageLayoutFor(w, h, bits);
    if (!layout || !img.AllocateBytes(layout->imageSize)) return img;
    for (uint32_t i = 40; i < img.imageSize; ++i) img.imageBytes[i] = static_cast<BYTE>(i * 31 + w + bits);
    img.header = reinterpret_cast<BITMAPINFOHEADER *>(img.imageBytes);
    *img.header = {40, w, 2 * h, 1, static_cast<WORD>(bits), BI_RGB, sizeImage, 0, 0, 0, 0};
    img.xorBits = img.imageBytes + layout->xorOffset;
    img.andBits = img.imageBytes + layout->andOffset;
    return img;
}

IconResource SetOf(std::vector<IconImage> &images) {
    IconResource set;
    set.imageCount = static_cast<uint32_t>(images.size());
    set.images = images.data();
    return set;
}

const std::vector<uint8_t> kOldContent(5000, 'x');

class SaveIconFile : public testing::Test {
protected:
    TempFolder folder;
    CIconEngine engine;

    // The folder holds exactly the old file, unchanged.
    void ExpectOnlyOldFile(const std::wstring &name) {
        EXPECT_EQ(folder.Entries(), std::vector<std::wstring>{name});
        EXPECT_EQ(ReadWholeFile(folder / name), kOldContent);
    }
};

} // namespace

TEST_F(SaveIconFile, EmptySetIsTheSixByteDirectory) {
    const IconResource empty;
    ASSERT_TRUE(engine.SaveIconFile((folder / L"empty.ico").c_str(), empty));
    EXPECT_EQ(ReadWholeFile(folder / L"empty.ico"), (std::vector<uint8_t>{0, 0, 1, 0, 0, 0}));
}

TEST_F(SaveIconFile, TwoBuiltImagesGiveTheirEntriesAndData) {
    const gm::Bitmap picture = MakePicture(10, 10, [](int x, int y) { return RGB(20 * x, 20 * y, 128); });
    std::vector<IconImage> images;
    images.push_back(Build(picture.get(), 16, 16, 1));
    images.push_back(Build(picture.get(), 32, 32, 24));
    ASSERT_EQ(images[0].imageSize, 176u);
    ASSERT_EQ(images[1].imageSize, 3240u);

    const std::wstring path = folder / L"two.ico";
    ASSERT_TRUE(engine.SaveIconFile(path.c_str(), SetOf(images)));
    const std::vector<uint8_t> file = ReadWholeFile(path);
    ASSERT_EQ(file.size(), 3454u);
    EXPECT_EQ(GetLE16(&file[4]), 2);
    const uint8_t entries[32] = {16, 16, 2, 0, 1, 0, 1,  0, 176,  0,    0, 0, 38,  0, 0, 0,
                                 32, 32, 0, 0, 1, 0, 24, 0, 0xA8, 0x0C, 0, 0, 214, 0, 0, 0};
    EXPECT_TRUE(std::equal(entries, entries + 32, file.begin() + 6));
    EXPECT_TRUE(std::equal(file.begin() + 38, file.begin() + 214, images[0].imageBytes));
    EXPECT_TRUE(std::equal(file.begin() + 214, file.end(), images[1].imageBytes));
}

TEST_F(SaveIconFile, EntriesAndDataFollowEachImageInArrayOrder) {
    struct Case {
        int w, h, bits;
        uint8_t widthByte, heightByte, colours;
    };
    const Case cases[] = {
        {256, 256, 8, 0, 0, 0}, // 256 is written as 0
        {24, 256, 4, 24, 0, 16},
        {20, 24, 32, 20, 24, 0},
        {16, 16, 1, 16, 16, 2},
    };
    std::vector<IconImage> images;
    for (const Case &c : cases) images.push_back(Synthetic(c.w, c.h, c.bits, 1000 + c.w));
    const std::wstring path = folder / L"many.ico";
    ASSERT_TRUE(engine.SaveIconFile(path.c_str(), SetOf(images)));

    const std::vector<uint8_t> file = ReadWholeFile(path);
    ASSERT_EQ(GetLE16(&file[4]), std::size(cases));
    uint32_t offset = 6 + 16 * std::size(cases);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << "x" << c.bits);
        const uint8_t *e = &file[6 + 16 * i];
        EXPECT_EQ(e[0], c.widthByte);
        EXPECT_EQ(e[1], c.heightByte);
        EXPECT_EQ(e[2], c.colours);
        EXPECT_EQ(e[3], 0);
        EXPECT_EQ(GetLE16(e + 4), 1);
        EXPECT_EQ(GetLE16(e + 6), c.bits);
        EXPECT_EQ(GetLE32(e + 8), images[i].imageSize);
        ASSERT_EQ(GetLE32(e + 12), offset);

        // The image as held, except biSizeImage written as 0; memory keeps its value.
        std::vector<uint8_t> want = BytesOf(images[i]);
        std::fill(want.begin() + 20, want.begin() + 24, 0);
        ASSERT_LE(offset + images[i].imageSize, file.size());
        EXPECT_TRUE(std::equal(want.begin(), want.end(), file.begin() + offset));
        EXPECT_EQ(GetLE32(&file[offset + 4]), static_cast<uint32_t>(c.w));
        EXPECT_EQ(images[i].header->biSizeImage, static_cast<DWORD>(1000 + c.w));
        offset += images[i].imageSize;
    }
    EXPECT_EQ(file.size(), offset);
}

TEST_F(SaveIconFile, AnImageOver256PixelsIsRefused) {
    // The entry keeps a side in one byte: 300 would read as 44, a wrong file.
    ASSERT_TRUE(WriteWholeFile(folder / L"old.ico", kOldContent));
    for (const auto &[w, h] : {std::pair{257, 16}, {16, 257}, {300, 300}, {1024, 1024}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        std::vector<IconImage> images;
        images.push_back(Synthetic(16, 16, 4));
        images.push_back(Synthetic(w, h, 4));
        EXPECT_FALSE(engine.SaveIconFile((folder / L"old.ico").c_str(), SetOf(images)));
        EXPECT_EQ(WriteIconFile((folder / L"old.ico").c_str(), images),
                  L"an icon file holds images of at most 256x256 pixels");
        ExpectOnlyOldFile(L"old.ico");
    }
}

TEST_F(SaveIconFile, ReplacesTheWholeOfAnExistingFile) {
    ASSERT_TRUE(WriteWholeFile(folder / L"old.ico", kOldContent));
    std::vector<IconImage> images;
    images.push_back(Synthetic(16, 16, 4));
    ASSERT_TRUE(engine.SaveIconFile((folder / L"old.ico").c_str(), SetOf(images)));
    const std::vector<uint8_t> file = ReadWholeFile(folder / L"old.ico");
    EXPECT_EQ(file.size(), 22u + images[0].imageSize);
    EXPECT_EQ(GetLE16(&file[4]), 1);
    EXPECT_EQ(folder.Entries(), std::vector<std::wstring>{L"old.ico"});
}

TEST_F(SaveIconFile, RelativePathResolvesAgainstTheCurrentFolder) {
    wchar_t previous[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryW(folder.path().c_str()));
    const IconResource empty;
    const bool saved = engine.SaveIconFile(L"relative.ico", empty);
    SetCurrentDirectoryW(previous);
    EXPECT_TRUE(saved);
    EXPECT_EQ(folder.Entries(), std::vector<std::wstring>{L"relative.ico"});
}

TEST_F(SaveIconFile, FolderThatDoesNotExistCreatesNothing) {
    std::vector<IconImage> images;
    images.push_back(Synthetic(16, 16, 8));
    EXPECT_FALSE(engine.SaveIconFile((folder / L"missing\\x.ico").c_str(), SetOf(images)));
    EXPECT_TRUE(folder.Entries().empty());
}

TEST_F(SaveIconFile, PathThatIsAFolderIsLeftAsItWas) {
    ASSERT_TRUE(CreateDirectoryW((folder / L"taken.ico").c_str(), nullptr));
    std::vector<IconImage> images;
    images.push_back(Synthetic(16, 16, 8, 77));
    EXPECT_FALSE(engine.SaveIconFile((folder / L"taken.ico").c_str(), SetOf(images)));
    EXPECT_EQ(folder.Entries(), std::vector<std::wstring>{L"taken.ico"});
    EXPECT_TRUE(GetFileAttributesW((folder / L"taken.ico").c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(images[0].header->biSizeImage, 77u);
}

TEST_F(SaveIconFile, RecordWithoutItsBytesIsRefusedBeforeAnythingIsWritten) {
    struct Case {
        const char *what;
        void (*spoil)(IconImage &);
    };
    const Case cases[] = {
        {"no bytes",
         [](IconImage &img) {
             img.ReleaseBytes();
             img.imageSize = 100;
         }},
        {"size shorter than a header", [](IconImage &img) { img.imageSize = 39; }},
        {"no header", [](IconImage &img) { img.header = nullptr; }},
        {"header outside the bytes",
         [](IconImage &img) { img.header = reinterpret_cast<BITMAPINFOHEADER *>(img.xorBits); }},
    };
    ASSERT_TRUE(WriteWholeFile(folder / L"old.ico", kOldContent));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<IconImage> images;
        images.push_back(Synthetic(16, 16, 8));
        images.push_back(Synthetic(32, 32, 24));
        c.spoil(images[1]);
        EXPECT_FALSE(engine.SaveIconFile((folder / L"old.ico").c_str(), SetOf(images)));
        ExpectOnlyOldFile(L"old.ico");
    }
}

TEST_F(SaveIconFile, MoreImagesThanTheCountHoldsAreRefused) {
    std::vector<IconImage> images;
    images.reserve(0x10000);
    for (int i = 0; i < 0x10000; ++i) images.push_back(Synthetic(1, 1, 1));
    EXPECT_FALSE(engine.SaveIconFile((folder / L"many.ico").c_str(), SetOf(images)));
    EXPECT_TRUE(folder.Entries().empty());
}

// The new file is complete but cannot take the place of a file held open
// without delete sharing.
TEST_F(SaveIconFile, TargetHeldOpenKeepsItsContent) {
    ASSERT_TRUE(WriteWholeFile(folder / L"old.ico", kOldContent));
    std::vector<IconImage> images;
    images.push_back(Synthetic(16, 16, 8, 55));
    {
        HANDLE h = CreateFileW((folder / L"old.ico").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                               nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        gm::File held(h);
        EXPECT_FALSE(engine.SaveIconFile((folder / L"old.ico").c_str(), SetOf(images)));
    }
    ExpectOnlyOldFile(L"old.ico");
    EXPECT_EQ(images[0].header->biSizeImage, 55u);
}

// A write that really fails part-way: the middle image's bytes run into a page
// that cannot be read, so WriteFile gives up after the first image. 64-bit
// only: 32-bit Wine under qemu-i386 dies on the unreadable page.
#ifdef _WIN64
TEST_F(SaveIconFile, WriteFailingPartWayKeepsTheOldFileAndRestoresEveryImage) {
    SYSTEM_INFO si;
    GetSystemInfo(&si);
    const DWORD page = si.dwPageSize;
    BYTE *pages = static_cast<BYTE *>(VirtualAlloc(nullptr, 2 * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    ASSERT_NE(pages, nullptr);
    DWORD old;
    ASSERT_TRUE(VirtualProtect(pages + page, page, PAGE_NOACCESS, &old));

    std::vector<IconImage> images;
    images.push_back(Synthetic(16, 16, 8, 111));
    images.emplace_back(16, 16, 32);
    images.push_back(Synthetic(16, 16, 8, 333));
    IconImage &broken = images[1];
    broken.imageBytes = pages;
    broken.imageSize = page + 64;
    broken.header = reinterpret_cast<BITMAPINFOHEADER *>(pages);
    *broken.header = {40, 16, 32, 1, 32, BI_RGB, 222, 0, 0, 0, 0};
    // The pages are not the record's to free.
    struct Detach {
        IconImage &record;
        BYTE *pages;
        ~Detach() {
            record.imageBytes = nullptr;
            record.header = nullptr;
            VirtualFree(pages, 0, MEM_RELEASE);
        }
    } detach{broken, pages};

    ASSERT_TRUE(WriteWholeFile(folder / L"old.ico", kOldContent));
    EXPECT_FALSE(engine.SaveIconFile((folder / L"old.ico").c_str(), SetOf(images)));
    ExpectOnlyOldFile(L"old.ico");
    EXPECT_EQ(images[0].header->biSizeImage, 111u);
    EXPECT_EQ(broken.header->biSizeImage, 222u);
    EXPECT_EQ(images[2].header->biSizeImage, 333u);
}
#endif
