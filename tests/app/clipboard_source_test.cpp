// "From Clipboard" with real clipboard contents placed by the test, and the
// clipboard's own bitmap read back afterwards as another program would.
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

constexpr int kWidth = 40, kHeight = 30;
const COLORREF kQuarters[4] = {RGB(255, 0, 0), RGB(0, 0, 255), RGB(0, 160, 0), RGB(255, 255, 255)};

// Four quarters: red top left, blue top right, green bottom left, white bottom right.
COLORREF QuarterAt(int x, int y) { return kQuarters[(y < kHeight / 2 ? 0 : 2) + (x < kWidth / 2 ? 0 : 1)]; }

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

std::vector<COLORREF> Quarters() {
    std::vector<COLORREF> colors;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) colors.push_back(QuarterAt(x, y));
    return colors;
}

// A device-dependent bitmap of the screen's format, painted in quarters.
HBITMAP QuartersBitmap() {
    gm::WindowDC screen;
    HBITMAP bitmap = CreateCompatibleBitmap(screen.get(), kWidth, kHeight);
    gm::MemoryDC mem(CreateCompatibleDC(screen.get()));
    gm::SelectScope select(mem.get(), bitmap);
    for (int q = 0; q < 4; ++q) {
        RECT rc{q % 2 ? kWidth / 2 : 0, q < 2 ? 0 : kHeight / 2, q % 2 ? kWidth : kWidth / 2,
                q < 2 ? kHeight / 2 : kHeight};
        gm::Brush brush(CreateSolidBrush(kQuarters[q]));
        FillRect(mem.get(), &rc, brush.get());
    }
    return bitmap;
}

// A packed 24-bit bottom-up DIB painted in quarters, in memory the clipboard takes over.
HGLOBAL QuartersDib() {
    const int stride = ((kWidth * 24 + 31) / 32) * 4;
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, sizeof(BITMAPINFOHEADER) + static_cast<size_t>(stride) * kHeight);
    auto *header = static_cast<BITMAPINFOHEADER *>(GlobalLock(memory));
    *header = {};
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = kWidth;
    header->biHeight = kHeight;
    header->biPlanes = 1;
    header->biBitCount = 24;
    header->biCompression = BI_RGB;
    auto *rows = reinterpret_cast<uint8_t *>(header + 1);
    for (int y = 0; y < kHeight; ++y) {
        uint8_t *row = rows + static_cast<size_t>(kHeight - 1 - y) * stride;
        for (int x = 0; x < kWidth; ++x) {
            const COLORREF c = QuarterAt(x, y);
            row[x * 3] = GetBValue(c);
            row[x * 3 + 1] = GetGValue(c);
            row[x * 3 + 2] = GetRValue(c);
        }
    }
    GlobalUnlock(memory);
    return memory;
}

// Replaces the clipboard's contents, owned by a hidden window of the test.
class ClipboardWriter {
public:
    ClipboardWriter() : m_owner(CreateWindowW(L"STATIC", L"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr)) {}
    ~ClipboardWriter() { DestroyWindow(m_owner); }
    // Empties the clipboard and puts data in each format given (none: left empty).
    bool Put(const std::vector<std::pair<UINT, HANDLE>> &items) {
        if (!gmtest::WaitFor([this] { return OpenClipboard(m_owner) != FALSE; }, 5000)) return false;
        bool ok = EmptyClipboard() != FALSE;
        for (const auto &item : items) ok = SetClipboardData(item.first, item.second) && ok;
        CloseClipboard();
        return ok;
    }

private:
    HWND m_owner;
};

HGLOBAL UnicodeText(const std::wstring &text) {
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    std::memcpy(GlobalLock(memory), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(memory);
    return memory;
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

    ClipboardWriter clipboard;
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
            clipboard.Put({{c.format, c.format == CF_BITMAP ? static_cast<HANDLE>(QuartersBitmap()) : QuartersDib()}}));

        Message m = FromClipboard();
        EXPECT_FALSE(m.shown) << "unexpected message: " << gmtest::Narrow(m.text);

        ASSERT_FALSE(dlg.SourceImage().IsNull());
        EXPECT_EQ(dlg.SourceImage().GetWidth(), kWidth);
        EXPECT_EQ(dlg.SourceImage().GetHeight(), kHeight);
        EXPECT_EQ(ReadPixels(dlg.SourceImage().GetHandle()), Quarters());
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
        EXPECT_EQ(ClipboardBitmapFromAnotherReader(), Quarters());
        // And once more: a second paste from the same clipboard works as the first.
        EXPECT_FALSE(FromClipboard().shown);
        EXPECT_EQ(ReadPixels(dlg.SourceImage().GetHandle()), Quarters());
        EXPECT_EQ(ClipboardBitmapFromAnotherReader(), Quarters());
    }
}

TEST_F(ClipboardSource, NoBitmapTellsTheClipboardIsEmptyAndKeepsThePicture) {
    struct Case {
        const char *name;
        std::vector<std::pair<UINT, HANDLE>> items;
    } cases[] = {
        {"text only", {{CF_UNICODETEXT, UnicodeText(L"not a picture")}}},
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
    HBITMAP gone = QuartersBitmap();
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
    ASSERT_TRUE(clipboard.Put({{CF_BITMAP, QuartersBitmap()}}));

    // Another thread's window opens the clipboard and keeps it open until told.
    // A jthread: whichever way the test leaves this scope, the holder is told to let go and joined.
    std::atomic<int> holding{0};
    std::jthread holder([&](std::stop_token release) {
        HWND owner = CreateWindowW(L"STATIC", L"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
        holding = OpenClipboard(owner) ? 1 : -1;
        while (!release.stop_requested()) Sleep(10);
        if (holding == 1) CloseClipboard();
        DestroyWindow(owner);
    });
    ASSERT_TRUE(gmtest::WaitFor([&] { return holding != 0; }));
    ASSERT_EQ(holding, 1);

    Message m = FromClipboard();
    holder.request_stop();
    holder.join();

    EXPECT_FALSE(m.shown) << "unexpected message: " << gmtest::Narrow(m.text);
    ExpectPreviousPictureKept();
}

} // namespace
