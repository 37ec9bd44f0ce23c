// What the clipboard tests put on the clipboard: a picture in four quarters of
// flat colour, as the screen's bitmap, as a packed DIB, or as the bytes of a
// .bmp file; text; and a writer that replaces the clipboard's contents.
#pragma once

#include <windows.h>

#include <atomic>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace gmtest::quarters {

// 40x30: red top left, blue top right, green bottom left, white bottom right.
inline constexpr int kWidth = 40, kHeight = 30;
COLORREF At(int x, int y);
// Every pixel's colour, top row first.
std::vector<COLORREF> Colors();
// A device-dependent bitmap of the screen's format.
HBITMAP ScreenBitmap();
// A packed 24-bit bottom-up DIB, in moveable memory the clipboard takes over.
HGLOBAL PackedDib();
// The same DIB behind a file header: the bytes of a 24-bit .bmp file.
std::string BmpFile();

} // namespace gmtest::quarters

namespace gmtest {

// Text in moveable memory the clipboard takes over.
HGLOBAL UnicodeText(const std::wstring &text);

// Replaces the clipboard's contents, owned by a hidden window of the thread
// that made the writer. A reader in another process may ask that window to
// render: keep that thread pumping messages while one reads.
class ClipboardWriter {
public:
    ClipboardWriter();
    ~ClipboardWriter();
    ClipboardWriter(const ClipboardWriter &) = delete;
    ClipboardWriter &operator=(const ClipboardWriter &) = delete;
    // Empties the clipboard and puts data in each format given (none: left empty).
    bool Put(const std::vector<std::pair<UINT, HANDLE>> &items);

private:
    HWND m_owner;
};

// Another thread's window opens the clipboard and keeps it open for as long as
// this lives; whichever way a test leaves, the thread is told and joined.
class ClipboardHeldOpen {
public:
    ClipboardHeldOpen()
        : m_holder([this](std::stop_token release) {
              HWND owner = CreateWindowW(L"STATIC", L"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
              m_holding = OpenClipboard(owner) ? 1 : -1;
              while (!release.stop_requested()) Sleep(10);
              if (m_holding == 1) CloseClipboard();
              DestroyWindow(owner);
          }) {}
    // Waits (with the harness's deadline) until the other thread opened it; false when it could not.
    bool Holding() const;

private:
    std::atomic<int> m_holding{0};
    std::jthread m_holder;
};

} // namespace gmtest
