// The real main dialog with a picture already loaded and one format row
// chosen, to see what a new source replaces and what a failed one keeps.
#pragma once

#include "app/MainDialogFixture.h"
#include "support/Harness.h"

#include <commctrl.h>

class SourceTest : public MainDialogTest {
protected:
    // A 20x10 green picture and the 16x16 row.
    void LoadPreviousPicture() {
        const std::wstring path = scratch.File(L"previous.bmp");
        ASSERT_TRUE(gmtest::WriteSolidPicture(path, 20, 10, 0xFF00FF00u));
        dlg.ChangeSource([&](CImage &image) { image.Load(path.c_str()); });
        SendMessageW(Item(IDC_SIZE_16), BM_CLICK, 0, 0);
        ASSERT_EQ(Rows(), 1);
        previousBitmap = dlg.SourceImage().GetHandle();
        ASSERT_NE(previousBitmap, nullptr);
    }
    void ExpectPreviousPictureKept() {
        EXPECT_EQ(dlg.SourceImage().GetHandle(), previousBitmap);
        EXPECT_EQ(dlg.SourceImage().GetWidth(), 20);
        EXPECT_EQ(Rows(), 1);
        EXPECT_EQ(dlg.ChosenFormats().size(), 1u);
    }
    int Rows() const { return ListView_GetItemCount(Item(IDC_FORMAT_LIST)); }

    // Pictures the test makes, apart from any folder the program writes to.
    gmtest::TempDir scratch;
    HBITMAP previousBitmap = nullptr;
};
