// What the clipboard tests put on the clipboard: a picture in four quarters of
// flat colour, as the screen's bitmap, as a packed DIB, or as the bytes of a
// .bmp file; text; and a writer that replaces the clipboard's contents.
#pragma once

#include <windows.h>

#include <string>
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

} // namespace gmtest
