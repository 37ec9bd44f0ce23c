// "From Clipboard" with real clipboard contents placed by the test, and the
// clipboard's own bitmap read back afterwards as another program would.
#include "app/ClipboardContents.h"
#include "app/SourceFixture.h"
#include "classlib/Handles.h"
#include "res/resource.h"
#include "support/Harness.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// The colour of every pixel of a bitmap, read through GetDIBits as any reader would; empty when it cannot be read.
std::vector<COLORREF> ReadPixels(HBITMAP bitmap) {
    BITMAP bm{};
    if (!bitmap || !GetObjectW(bitmap, sizeof(bm), &bm)) return {};
    BITMAPINFO bmi = gmtest::TopDown32BitInfo(bm.bmWidth, bm.bmHeight);
    std::vector<uint32_t> bgra(static_cast<size_t>(bm.bmWidth) * bm.bmHeight);
    gm::WindowDC screen;
    if (GetDIBits(screen.get(), bitmap, 0, bm.bmHeight, bgra.data(), &bmi, DIB_RGB_COLORS) != bm.bmHeight) return {};
    std::vector<COLORREF> colors;
    for (uint32_t p : bgra) colors.push_back(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
    return colors;
}

// Reads the clipboard's bitmap on a thread of its own, as another program would.
std::vector<COLORREF> ClipboardBitmapFromAnotherReader() {
    // Owned by the reader as much as by this call, which a reader that hangs outlives.
    struct Read {
        std::vector<COLORREF> colors;
        std::atomic<bool> done{false};
    };
    auto read = std::make_shared<Read>();
    std::thread reader([read] {
        if (OpenClipboard(nullptr)) {
            read->colors = ReadPixels(static_cast<HBITMAP>(GetClipboardData(CF_BITMAP)));
            CloseClipboard();
        }
        read->done = true;
    });
    // The clipboard may ask this thread's windows to render: keep pumping meanwhile.
    if (!gmtest::WaitFor([&] { return read->done.load(); }, 30000)) {
        // Joining would hang the whole run: this test fails and the reader is left to the process's end.
        ADD_FAILURE() << "the clipboard's reader did not finish in 30 s";
        reader.detach();
        return {};
    }
    reader.join();
    return read->colors;
}

class ClipboardSource : public SourceTest {
protected:
    // Clicks From Clipboard with a watch for the program's message boxes from
    // before the click to its end; a box that came has been read and closed.
    struct Message {
        bool shown = false;
        std::wstring caption, text;
        HICON icon = nullptr;
    };
    Message FromClipboard() {
        return Watched([&] { SendMessageW(Item(IDC_FROM_CLIPBOARD), BM_CLICK, 0, 0); });
    }
    static Message Watched(const std::function<void()> &action) {
        gmtest::MessageWatch watch(L"Glyphmint");
        action();
        Message m;
        m.shown = watch.Seen();
        m.caption = watch.Caption();
        m.text = watch.Text();
        m.icon = watch.Icon();
        return m;
    }

    gmtest::ClipboardWriter clipboard;
};

TEST_F(ClipboardSource, BitmapBecomesTheSourceAndTheClipboardKeepsItsOwn) {
    struct Case {
        const char *name;
        UINT format;
    } cases[] = {{"CF_BITMAP", CF_BITMAP}, {"CF_DIB only", CF_DIB}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LoadPreviousPicture();
        ASSERT_TRUE(
            clipboard.Put({{c.format, c.format == CF_BITMAP ? static_cast<HANDLE>(gmtest::quarters::ScreenBitmap())
                                                            : gmtest::quarters::PackedDib()}}));

        Message m = FromClipboard();
        EXPECT_FALSE(m.shown) << "unexpected message: " << gmtest::Narrow(m.text);

        ASSERT_FALSE(dlg.SourceImage().IsNull());
        EXPECT_EQ(dlg.SourceImage().GetWidth(), gmtest::quarters::kWidth);
        EXPECT_EQ(dlg.SourceImage().GetHeight(), gmtest::quarters::kHeight);
        EXPECT_EQ(ReadPixels(dlg.SourceImage().GetHandle()), gmtest::quarters::Colors());
        for (int id = IDC_SIZE_16; id <= IDC_SIZE_CUSTOM; ++id) EXPECT_TRUE(Enabled(id)) << id;
        EXPECT_EQ(Rows(), 0);
        EXPECT_TRUE(dlg.ChosenFormats().empty());

        // The holder has a copy of its own: replacing the source leaves the clipboard's bitmap whole.
        {
            ASSERT_TRUE(OpenClipboard(nullptr));
            EXPECT_NE(static_cast<HBITMAP>(GetClipboardData(CF_BITMAP)), dlg.SourceImage().GetHandle());
            CloseClipboard();
        }
        LoadPreviousPicture();
        EXPECT_EQ(ClipboardBitmapFromAnotherReader(), gmtest::quarters::Colors());
        // And once more: a second paste from the same clipboard works as the first.
        EXPECT_FALSE(FromClipboard().shown);
        EXPECT_EQ(ReadPixels(dlg.SourceImage().GetHandle()), gmtest::quarters::Colors());
        EXPECT_EQ(ClipboardBitmapFromAnotherReader(), gmtest::quarters::Colors());
    }
}

TEST_F(ClipboardSource, NoBitmapTellsTheClipboardIsEmptyAndKeepsThePicture) {
    struct Case {
        const char *name;
        std::vector<std::pair<UINT, HANDLE>> items;
    } cases[] = {
        {"text only", {{CF_UNICODETEXT, gmtest::UnicodeText(L"not a picture")}}},
        {"nothing", {}},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        LoadPreviousPicture();
        ASSERT_TRUE(clipboard.Put(c.items));

        Message m = FromClipboard();
        ASSERT_TRUE(m.shown);
        EXPECT_EQ(m.text, L"The clipboard is empty!");
        EXPECT_EQ(m.caption, L"Glyphmint");
        EXPECT_EQ(m.icon, LoadIconW(nullptr, IDI_INFORMATION));
        ExpectPreviousPictureKept();
    }
}

TEST_F(ClipboardSource, ABitmapThatCannotBeCopiedIsReportedAndKeepsThePicture) {
    LoadPreviousPicture();
    // The system's clipboard always lends a good bitmap here, so the dialog is
    // handed one whose handle no longer names a bitmap, as the clipboard would lend it.
    HBITMAP gone = gmtest::quarters::ScreenBitmap();
    ASSERT_TRUE(DeleteObject(gone));

    const Message m = Watched([&] { dlg.UseClipboardBitmap(gone); });
    ASSERT_TRUE(m.shown) << "a failed copy says so";
    EXPECT_EQ(m.caption, L"Glyphmint");
    EXPECT_EQ(m.icon, LoadIconW(nullptr, IDI_ERROR));
    EXPECT_EQ(m.text.rfind(L"The bitmap on the clipboard cannot be copied: ", 0), 0u) << gmtest::Narrow(m.text);
    EXPECT_GT(m.text.size(), std::wstring(L"The bitmap on the clipboard cannot be copied: ").size()) << "and why";
    ExpectPreviousPictureKept();
}

TEST_F(ClipboardSource, ClipboardHeldByAnotherWindowChangesNothingSilently) {
    LoadPreviousPicture();
    ASSERT_TRUE(clipboard.Put({{CF_BITMAP, gmtest::quarters::ScreenBitmap()}}));

    Message m;
    {
        // Held open only while From Clipboard runs.
        const gmtest::ClipboardHeldOpen held;
        ASSERT_TRUE(held.Holding());
        m = FromClipboard();
    }

    EXPECT_FALSE(m.shown) << "unexpected message: " << gmtest::Narrow(m.text);
    ExpectPreviousPictureKept();
}

} // namespace
