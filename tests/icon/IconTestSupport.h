// Small helpers shared by the icon engine's tests: pictures to build from,
// reading the built bytes back as colours, and a scratch folder on disk.
#pragma once

#include "classlib/Handles.h"
#include "icon/IconEngine.h"
#include "support/TempDir.h"
#include "support/WicDecode.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace icontest {

using gmtest::DecodePng;

constexpr COLORREF kNone = CLR_INVALID;

// An image's bytes exactly as the file stores them.
inline std::vector<uint8_t> BytesOf(const IconImage &img) { return {img.imageBytes, img.imageBytes + img.imageSize}; }

// A 32-bit DIB section with alpha: colorAt gives 0xAARRGGBB, y from the top.
inline gm::Bitmap MakeAlphaPicture(int w, int h, const std::function<uint32_t(int, int)> &colorAt) {
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = w;
    bmi.bmiHeader.biHeight = -h;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    void *bits = nullptr;
    gm::Bitmap bmp(CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bmp) return bmp;
    auto *px = static_cast<uint32_t *>(bits);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px[y * w + x] = colorAt(x, y);
    GdiFlush();
    return bmp;
}

// A 32-bit DIB section painted pixel by pixel (y from the top), fourth byte 0.
inline gm::Bitmap MakePicture(int w, int h, const std::function<COLORREF(int, int)> &colorAt) {
    return MakeAlphaPicture(w, h, [&](int x, int y) {
        const COLORREF c = colorAt(x, y);
        return (uint32_t{GetRValue(c)} << 16) | (uint32_t{GetGValue(c)} << 8) | GetBValue(c);
    });
}

inline gm::Bitmap MakeSolidPicture(int w, int h, COLORREF c) {
    return MakePicture(w, h, [c](int, int) { return c; });
}

inline uint32_t Stride(int w, int bits) { return static_cast<uint32_t>((w * bits + 31) / 32 * 4); }

inline COLORREF FromQuad(const RGBQUAD &q) { return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue); }

inline const RGBQUAD *TableOf(const IconImage &img) {
    return reinterpret_cast<const RGBQUAD *>(img.imageBytes + sizeof(BITMAPINFOHEADER));
}

inline int TableEntries(int bits) { return bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0; }

inline std::vector<COLORREF> TableColors(const IconImage &img) {
    std::vector<COLORREF> out;
    for (int i = 0; i < TableEntries(img.colorBits); ++i) out.push_back(FromQuad(TableOf(img)[i]));
    return out;
}

// Colour of the built pixel (x, y), y from the top. 16-bit channels are
// widened by shifting alone: compare them with SameIn5Bits.
inline COLORREF BuiltColor(const IconImage &img, int x, int y) {
    const BYTE *row = img.xorBits + static_cast<size_t>(img.height - 1 - y) * Stride(img.width, img.colorBits);
    switch (img.colorBits) {
    case 1: return FromQuad(TableOf(img)[(row[x / 8] >> (7 - x % 8)) & 1]);
    case 4: return FromQuad(TableOf(img)[(row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF]);
    case 8: return FromQuad(TableOf(img)[row[x]]);
    case 16: {
        const unsigned v = row[2 * x] | (row[2 * x + 1] << 8);
        return RGB(((v >> 10) & 31) << 3, ((v >> 5) & 31) << 3, (v & 31) << 3);
    }
    case 24: return RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    default: return RGB(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
    }
}

inline bool SameIn5Bits(COLORREF a, COLORREF b) { return (a & 0xF8F8F8) == (b & 0xF8F8F8); }

inline bool MaskBit(const IconImage &img, int x, int y) {
    const BYTE *row = img.andBits + static_cast<size_t>(img.height - 1 - y) * Stride(img.width, 1);
    return (row[x / 8] & (0x80 >> (x % 8))) != 0;
}

inline bool MaskAllOpaque(const IconImage &img) {
    const size_t n = static_cast<size_t>(img.height) * Stride(img.width, 1);
    for (size_t i = 0; i < n; ++i)
        if (img.andBits[i]) return false;
    return true;
}

inline bool InTable(const std::vector<COLORREF> &table, COLORREF c) {
    for (COLORREF t : table)
        if (t == c) return true;
    return false;
}

inline int ScreenDepth() {
    gm::WindowDC screen;
    return GetDeviceCaps(screen.get(), PLANES) * GetDeviceCaps(screen.get(), BITSPIXEL);
}

// An image built from a picture by the engine; without bytes when it could not be.
inline IconImage Build(HBITMAP picture, int w, int h, int bits, COLORREF transparent = kNone) {
    IconImage img(w, h, bits);
    CIconEngine().MakeIconImage(picture, transparent, img);
    return img;
}

// The bitmap's pixels as 0xAARRGGBB, top row first.
inline std::vector<uint32_t> ReadPixels(HBITMAP bitmap, int w, int h) {
    BITMAPINFO bmi{};
    bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    gm::WindowDC screen;
    if (GetDIBits(screen.get(), bitmap, 0, h, px.data(), &bmi, DIB_RGB_COLORS) != h) px.clear();
    return px;
}

// The colour pixels (0xAARRGGBB, top row first) of the side x side image the
// platform's loader picks from the icon file at path; empty when it loads none.
inline std::vector<uint32_t> LoadedIconColours(const std::wstring &path, int side) {
    gm::Icon icon(static_cast<HICON>(LoadImageW(nullptr, path.c_str(), IMAGE_ICON, side, side, LR_LOADFROMFILE)));
    ICONINFO info{};
    if (!icon || !GetIconInfo(icon.get(), &info)) return {};
    const gm::Bitmap color(info.hbmColor), mask(info.hbmMask);
    return color ? ReadPixels(color.get(), side, side) : std::vector<uint32_t>();
}

inline COLORREF AsColorRef(uint32_t rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// Fourth byte of a built 32-bit pixel.
inline BYTE BuiltAlpha(const IconImage &img, int x, int y) {
    return img.xorBits[static_cast<size_t>(img.height - 1 - y) * Stride(img.width, 32) + 4 * x + 3];
}

// The platform as an independent reader: loads the image of img's size from
// the .ico file and expects the colours, mask and (at 32 bits) alpha built.
inline void ExpectLoadedAsBuilt(const std::wstring &path, const IconImage &img) {
    const int w = img.width, h = img.height;
    gm::Icon icon(static_cast<HICON>(LoadImageW(nullptr, path.c_str(), IMAGE_ICON, w, h, LR_LOADFROMFILE)));
    ASSERT_TRUE(icon);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon.get(), &info));
    const gm::Bitmap color(info.hbmColor);
    const gm::Bitmap mask(info.hbmMask);
    ASSERT_TRUE(mask);
    std::vector<uint32_t> colors, masks;
    if (color) {
        BITMAP bm{};
        GetObjectW(color.get(), sizeof bm, &bm);
        ASSERT_EQ(bm.bmWidth, w);
        ASSERT_EQ(bm.bmHeight, h);
        colors = ReadPixels(color.get(), w, h);
        masks = ReadPixels(mask.get(), w, h);
    } else {
        // A black and white image becomes a monochrome icon: one bitmap of
        // twice the height, the AND mask above the XOR image.
        ASSERT_EQ(img.colorBits, 1);
        masks = ReadPixels(mask.get(), w, 2 * h);
        ASSERT_FALSE(masks.empty());
        colors.assign(masks.begin() + static_cast<ptrdiff_t>(w) * h, masks.end());
        masks.resize(static_cast<size_t>(w) * h);
    }
    ASSERT_FALSE(colors.empty());
    ASSERT_FALSE(masks.empty());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t at = static_cast<size_t>(y) * w + x;
            const COLORREF built = BuiltColor(img, x, y);
            const COLORREF loaded = AsColorRef(colors[at]);
            if (img.colorBits == 16)
                ASSERT_TRUE(SameIn5Bits(loaded, built)) << x << "," << y;
            else
                ASSERT_EQ(loaded, built) << x << "," << y;
            if (img.colorBits == 32) {
                ASSERT_EQ(colors[at] >> 24, BuiltAlpha(img, x, y)) << x << "," << y;
            }
            ASSERT_EQ((masks[at] & 0xFFFFFF) == 0xFFFFFF, MaskBit(img, x, y)) << x << "," << y;
        }
}

// A scratch folder under the temp folder, removed with everything in it: the
// harness's TempDir under the names these tests use.
class TempFolder {
public:
    const std::wstring &path() const { return dir_.Path(); }
    std::wstring operator/(const std::wstring &name) const { return dir_.File(name); }

    // Names of everything in the folder.
    std::vector<std::wstring> Entries() const {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW fd;
        HANDLE h = FindFirstFileW((path() + L"\\*").c_str(), &fd);
        if (h == INVALID_HANDLE_VALUE) return names;
        do {
            if (wcscmp(fd.cFileName, L".") != 0 && wcscmp(fd.cFileName, L"..") != 0) names.push_back(fd.cFileName);
        } while (FindNextFileW(h, &fd));
        FindClose(h);
        return names;
    }

private:
    gmtest::TempDir dir_;
};

inline std::vector<uint8_t> ReadWholeFile(const std::wstring &path) {
    std::vector<uint8_t> bytes;
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return bytes;
    gm::File file(h);
    LARGE_INTEGER size{};
    GetFileSizeEx(file.get(), &size);
    bytes.resize(static_cast<size_t>(size.QuadPart));
    DWORD got = 0;
    if (!bytes.empty() &&
        (!ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) || got != bytes.size()))
        bytes.clear();
    return bytes;
}

inline bool WriteWholeFile(const std::wstring &path, const std::vector<uint8_t> &bytes) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    gm::File file(h);
    DWORD put = 0;
    return WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) && put == bytes.size();
}

} // namespace icontest
