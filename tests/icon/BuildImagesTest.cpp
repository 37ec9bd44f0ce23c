// The one build path: every format of a list built from one picture, all or
// nothing, with the reason a format failed; and the file written from the
// images, with a reason in words whenever it is not.
#include "icon/IconBuild.h"
#include "icon/IconLayout.h"
#include "icon/IconTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace icontest;

namespace {

// Red left half, blue right half, a magenta square in the middle.
gm::Bitmap Halves() {
    // The magenta square is tested first, so it covers the line between the halves at x = 20. It
    // is the colour the tests pass as transparent, and 40 by 30 matches none of the formats they
    // use, so each image has to be scaled.
    return MakePicture(40, 30, [](int x, int y) {
        if (x >= 15 && x < 25 && y >= 10 && y < 20) return RGB(255, 0, 255);
        return x < 20 ? RGB(255, 0, 0) : RGB(0, 0, 255);
    });
}

} // namespace

TEST(BuildImages, EachFormatInOrderAsTheEngineBuildsItAlone) {
    const gm::Bitmap picture = Halves();
    ASSERT_TRUE(picture);
    // Sizes and depths are mixed and in no sorted order, so a build that regrouped or reordered
    // the list would fail the checks by index.
    const IconFormat formats[] = {{32, 32, 32}, {16, 16, 1}, {20, 30, 8}, {48, 48, 4}, {24, 24, 16}, {16, 16, 24}};
    for (COLORREF transparent : {RGB(255, 0, 255), kNone}) {
        SCOPED_TRACE(transparent);
        const BuiltImages built = BuildImages(picture.get(), formats, transparent);
        ASSERT_TRUE(built.ok());
        ASSERT_EQ(built.images.size(), std::size(formats));
        for (size_t i = 0; i < std::size(formats); ++i) {
            SCOPED_TRACE(i);
            const IconImage &image = built.images[i];
            EXPECT_EQ(image.width, formats[i].width);
            EXPECT_EQ(image.height, formats[i].height);
            EXPECT_EQ(image.colorBits, formats[i].colorBits);
            // Each image must match, byte for byte, one built on its own with the same arguments,
            // so no format may be affected by its neighbours in the list.
            const IconImage alone = Build(picture.get(), formats[i].width, formats[i].height, formats[i].colorBits,
                                          transparent);
            ASSERT_NE(alone.imageBytes, nullptr);
            EXPECT_EQ(BytesOf(image), BytesOf(alone));
        }
    }
    // The formats' own colour is not what decides: the argument is.
    IconFormat marked{32, 32, 24, RGB(255, 0, 0)};
    // The format carries red, which fills the picture's left half, but the call passes kNone. If
    // the format's own colour were used, that half would be transparent and the mask not all
    // opaque.
    const BuiltImages built = BuildImages(picture.get(), {&marked, 1}, kNone);
    ASSERT_TRUE(built.ok());
    EXPECT_TRUE(MaskAllOpaque(built.images[0]));
}

TEST(BuildImages, AFormatThatFailsDropsTheWholeBuildAndSaysWhy) {
    const gm::Bitmap picture = Halves();
    // 40000 * 40000 pixels at 4 bytes each is 6,400,000,000 bytes, more than a 32-bit size field
    // can hold. It stands between two valid formats, so the first one's image must be dropped too.
    const IconFormat tooLarge[] = {{16, 16, 24}, {40000, 40000, 32}, {32, 32, 8}};
    const BuiltImages large = BuildImages(picture.get(), tooLarge, RGB(255, 0, 255));
    EXPECT_FALSE(large.ok());
    EXPECT_EQ(large.failure, BuildFailure::TooLarge);
    EXPECT_EQ(large.failedFormat, 1u);
    EXPECT_TRUE(large.images.empty());
    EXPECT_STREQ(BuildFailureText(large.failure), L"it is too large for an icon image");

    // Three separate reasons for one failure: an impossible depth, a zero width and a negative
    // height. The bad format comes last, and failedFormat counts from zero, hence 2.
    for (const IconFormat &bad : {IconFormat{16, 16, 3}, IconFormat{0, 16, 24}, IconFormat{16, -1, 8}}) {
        const IconFormat formats[] = {{16, 16, 24}, {16, 16, 24}, bad};
        const BuiltImages built = BuildImages(picture.get(), formats, kNone);
        EXPECT_EQ(built.failure, BuildFailure::NotAnIconFormat);
        EXPECT_EQ(built.failedFormat, 2u);
        EXPECT_TRUE(built.images.empty());
    }

    const IconFormat one[] = {{16, 16, 24}};
    const BuiltImages none = BuildImages(nullptr, one, kNone);
    EXPECT_EQ(none.failure, BuildFailure::NoPicture);
    EXPECT_TRUE(none.images.empty());

    // An empty list is a success with no images, so callers must test ok() and not whether images
    // is empty.
    const BuiltImages empty = BuildImages(picture.get(), {}, kNone);
    EXPECT_TRUE(empty.ok());
    EXPECT_TRUE(empty.images.empty());

    // Running out of resources is not provoked here, so its text is checked directly.
    EXPECT_STREQ(BuildFailureText(BuildFailure::OutOfResources), L"not enough memory or GDI resources");
}

TEST(WriteIconFile, WrittenFileHoldsTheImagesAndLeavesThemAsTheyWere) {
    TempFolder folder;
    const gm::Bitmap picture = Halves();
    const IconFormat formats[] = {{32, 32, 32}, {16, 16, 8}};
    BuiltImages built = BuildImages(picture.get(), formats, RGB(255, 0, 255));
    ASSERT_TRUE(built.ok());
    // A size the file stores as 0: the image itself keeps its own.
    built.images[1].header->biSizeImage = 1234;
    // Copied after the size is changed, so the later comparison shows that writing left the 1234
    // in the caller's image.
    const std::vector<uint8_t> before0 = BytesOf(built.images[0]), before1 = BytesOf(built.images[1]);

    const std::wstring path = folder / L"two.ico";
    EXPECT_EQ(WriteIconFile(path.c_str(), built.images), L"");
    EXPECT_EQ(BytesOf(built.images[0]), before0);
    EXPECT_EQ(BytesOf(built.images[1]), before1);

    const std::vector<uint8_t> file = ReadWholeFile(path);
    // A 6-byte header and two 16-byte entries make 38 bytes, then the images follow with no gap.
    // The comparisons below start at that 38.
    ASSERT_EQ(file.size(), 6 + 2 * 16 + before0.size() + before1.size());
    EXPECT_EQ(iconlayout::GetLE16(&file[4]), 2);
    std::vector<uint8_t> expected1 = before1;
    // Byte 20 of a BITMAPINFOHEADER is biSizeImage, the one field where the file differs from the
    // second image. The first image is compared as it is.
    iconlayout::PutLE32(&expected1[20], 0);
    EXPECT_TRUE(std::equal(before0.begin(), before0.end(), file.begin() + 38));
    EXPECT_TRUE(
        std::equal(expected1.begin(), expected1.end(), file.begin() + 38 + static_cast<ptrdiff_t>(before0.size())));
}

TEST(WriteIconFile, EveryRefusalSaysWhyInWords) {
    TempFolder folder;
    const gm::Bitmap picture = Halves();
    const IconFormat format{16, 16, 24};
    BuiltImages built = BuildImages(picture.get(), {&format, 1}, kNone);
    ASSERT_TRUE(built.ok());

    std::vector<IconImage> withoutBytes;
    // The built image is moved out, so from here on withoutBytes owns it. The vector then holds
    // one writable image followed by one that has a format but was not built.
    withoutBytes.push_back(std::move(built.images[0]));
    withoutBytes.emplace_back(16, 16, 24);
    // One more than the limit, 65536. These images were not built either, yet the expected reason
    // is the count, so the count has to be checked before the images' bytes.
    std::vector<IconImage> tooMany(iconlayout::kIcoMaxImages + 1);

    const std::wstring missingFolder = folder / L"missing\\x.ico";
    wchar_t systemText[512] = {};
    // The expected text is asked from Windows, so the test holds in any display language. Ignoring
    // inserts keeps a placeholder in the message from needing arguments.
    FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, ERROR_PATH_NOT_FOUND, 0,
                   systemText, 512, nullptr);
    std::wstring pathNotFound(systemText);
    // System messages end in a line break, and the reason is expected without it.
    while (!pathNotFound.empty() &&
           (pathNotFound.back() == L'\n' || pathNotFound.back() == L'\r' || pathNotFound.back() == L' '))
        pathNotFound.pop_back();

    const std::wstring good = folder / L"x.ico";
    // The cases hold plain pointers and spans into the locals above, which must stay alive and
    // unchanged while the loop runs. The case without a file name also passes an image without
    // bytes, so the name must be checked first; the missing folder gets just the writable image,
    // so that the file system is what refuses.
    struct Case {
        const char *name;
        const wchar_t *path;
        std::span<const IconImage> images;
        std::wstring reason;
    } cases[] = {
        {"an image without bytes", good.c_str(), withoutBytes, L"an image has no bytes to write"},
        {"more images than a file holds", good.c_str(), tooMany, L"an icon file holds at most 65535 images"},
        {"no file name", L"", withoutBytes, L"no file name was given"},
        {"a folder that is not there", missingFolder.c_str(), {withoutBytes.data(), 1}, pathNotFound},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring reason = WriteIconFile(c.path, c.images);
        EXPECT_EQ(reason, c.reason);
        // This text belongs to error code 0 and would appear if the code were lost before being
        // turned into words.
        EXPECT_NE(reason, L"The operation completed successfully.");
        // No refusal may leave a file behind, not even when the first image could have been
        // written before the second was found to be empty.
        EXPECT_TRUE(folder.Entries().empty());
    }
}
