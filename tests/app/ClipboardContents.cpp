/*
 * Builds the test picture in several forms and places data on the clipboard. One colour table
 * feeds them all: At picks from it per pixel for the DIB and the expected colours, while the
 * screen bitmap fills whole quarters from it. The packed DIB and the .bmp bytes share one writer,
 * so they differ only in the file header.
 */
#include "app/ClipboardContents.h"

#include "classlib/Handles.h"
#include "support/Harness.h"

#include <cstdint>
#include <cstring>

namespace gmtest::quarters {

namespace {

const COLORREF kColors[4] = {RGB(255, 0, 0), RGB(0, 0, 255), RGB(0, 160, 0), RGB(255, 255, 255)};

// 40 pixels of 24 bits are 960 bits, so a row takes 120 bytes and needs no padding.
constexpr int kStride = ((kWidth * 24 + 31) / 32) * 4;

// The DIB's header and rows, bottom row first, into memory of its size.
void WriteDib(uint8_t *memory) {
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = kWidth;
    header.biHeight = kHeight;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    std::memcpy(memory, &header, sizeof(header));
    uint8_t *rows = memory + sizeof(header);
    std::memset(rows, 0, static_cast<size_t>(kStride) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
        // Positive biHeight means bottom-up: y = 0 lands in the last row, 29 * 120 = 3480 bytes
        // in.
        uint8_t *row = rows + static_cast<size_t>(kHeight - 1 - y) * kStride;
        for (int x = 0; x < kWidth; ++x) {
            const COLORREF c = At(x, y);
            row[x * 3] = GetBValue(c);
            row[x * 3 + 1] = GetGValue(c);
            row[x * 3 + 2] = GetRValue(c);
        }
    }
}

constexpr size_t kDibBytes = sizeof(BITMAPINFOHEADER) + static_cast<size_t>(kStride) * kHeight;

} // namespace

// The table runs top left, top right, bottom left, bottom right. At(25, 20) is in the lower half
// (2) and the right half (1): index 3, white.
COLORREF At(int x, int y) { return kColors[(y < kHeight / 2 ? 0 : 2) + (x < kWidth / 2 ? 0 : 1)]; }

std::vector<COLORREF> Colors() {
    std::vector<COLORREF> colors;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) colors.push_back(At(x, y));
    return colors;
}

HBITMAP ScreenBitmap() {
    gm::WindowDC screen;
    // Made from the screen's DC, since a new memory DC holds a monochrome bitmap and would give a
    // monochrome one.
    HBITMAP bitmap = CreateCompatibleBitmap(screen.get(), kWidth, kHeight);
    gm::MemoryDC mem(CreateCompatibleDC(screen.get()));
    gm::SelectScope select(mem.get(), bitmap);
    // q follows the table's order: odd is the right half, 2 and 3 the lower half.
    for (int q = 0; q < 4; ++q) {
        RECT rc{q % 2 ? kWidth / 2 : 0, q < 2 ? 0 : kHeight / 2, q % 2 ? kWidth : kWidth / 2,
                q < 2 ? kHeight / 2 : kHeight};
        gm::Brush brush(CreateSolidBrush(kColors[q]));
        FillRect(mem.get(), &rc, brush.get());
    }
    return bitmap;
}

HGLOBAL PackedDib() {
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, kDibBytes);
    WriteDib(static_cast<uint8_t *>(GlobalLock(memory)));
    GlobalUnlock(memory);
    return memory;
}

std::string BmpFile() {
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42; // "BM"
    file.bfSize = static_cast<DWORD>(sizeof(file) + kDibBytes);
    // The pixels start after both headers, at 14 + 40 = 54.
    file.bfOffBits = sizeof(file) + sizeof(BITMAPINFOHEADER);
    std::string bytes(sizeof(file) + kDibBytes, '\0');
    std::memcpy(bytes.data(), &file, sizeof(file));
    WriteDib(reinterpret_cast<uint8_t *>(bytes.data()) + sizeof(file));
    return bytes;
}

} // namespace gmtest::quarters

namespace gmtest {

HGLOBAL UnicodeText(const std::wstring &text) {
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    std::memcpy(GlobalLock(memory), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(memory);
    return memory;
}

ClipboardWriter::ClipboardWriter()
    : m_owner(CreateWindowW(L"STATIC", L"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr)) {}

// A window can be destroyed only by the thread that created it, so the writer must end on the
// thread that made it.
ClipboardWriter::~ClipboardWriter() { DestroyWindow(m_owner); }

bool ClipboardWriter::Put(const std::vector<std::pair<UINT, HANDLE>> &items) {
    if (!WaitFor([this] { return OpenClipboard(m_owner) != FALSE; }, 5000)) return false;
    bool ok = EmptyClipboard() != FALSE;
    // The call stands before && ok, so after one format fails the others are still put, and the
    // result stays false.
    for (const auto &item : items) ok = SetClipboardData(item.first, item.second) && ok;
    CloseClipboard();
    return ok;
}

bool ClipboardHeldOpen::Holding() const {
    // 0 means the thread has not tried yet, 1 that it holds the clipboard, -1 that opening failed;
    // the wait ends on either outcome.
    return WaitFor([&] { return m_holding != 0; }) && m_holding == 1;
}

} // namespace gmtest
