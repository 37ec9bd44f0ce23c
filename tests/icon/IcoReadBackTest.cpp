// The platform as an independent reader: an .ico written by the engine is
// loaded back image by image, and its colours and mask must be the ones built.
#include "icon/IconTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace icontest;

TEST(IcoReadBack, PlatformLoadsEveryImageAsItWasBuilt) {
    struct Case {
        int size, bits;
        COLORREF transparent;
    };
    const std::vector<std::vector<Case>> files = {
        {{16, 1, RGB(255, 255, 255)},
         {20, 4, RGB(0, 128, 0)},
         {24, 8, RGB(255, 0, 0)},
         {32, 16, RGB(0, 0, 0)},
         {48, 24, RGB(255, 0, 255)},
         {64, 32, RGB(255, 0, 255)}},
        // Wine chooses among several images by the entry's width byte, where
        // 256 is 0; alone in its file the 256 image is chosen on both platforms.
        {{256, 32, RGB(255, 0, 255)}},
    };
    // Diagonal bands holding every transparent colour above and two others.
    const COLORREF bands[] = {RGB(255, 255, 255), RGB(255, 0, 0), RGB(255, 0, 255),
                              RGB(0, 0, 0),       RGB(0, 128, 0), RGB(30, 60, 200)};
    const gm::Bitmap picture = MakePicture(48, 48, [&](int x, int y) { return bands[(x / 8 + y / 8) % 6]; });
    TempFolder folder;

    for (size_t f = 0; f < files.size(); ++f) {
        std::vector<IconImage> images;
        for (const Case &c : files[f]) {
            images.push_back(Build(picture.get(), c.size, c.size, c.bits, c.transparent));
            ASSERT_NE(images.back().imageBytes, nullptr) << c.size;
        }
        IconResource set;
        set.imageCount = static_cast<uint32_t>(images.size());
        set.images = images.data();
        const std::wstring path = folder / (L"readback" + std::to_wstring(f) + L".ico");
        ASSERT_TRUE(CIconEngine().SaveIconFile(path.c_str(), set));
        for (size_t i = 0; i < images.size(); ++i) {
            const Case &c = files[f][i];
            SCOPED_TRACE(testing::Message() << c.size << "x" << c.size << "x" << c.bits);
            ExpectLoadedAsBuilt(path, images[i]);
            // Both transparent and opaque pixels, so the mask was really compared.
            int transparent = 0;
            for (int y = 0; y < c.size; ++y)
                for (int x = 0; x < c.size; ++x) transparent += MaskBit(images[i], x, y);
            EXPECT_GT(transparent, 0);
            EXPECT_LT(transparent, c.size * c.size);
        }
    }
}
