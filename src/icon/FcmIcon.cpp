#include "icon/FcmIcon.h"

#include "classlib/Handles.h"
#include "icon/IconLayout.h"

#include <cstring>
#include <new>

namespace {

RGBQUAD ToRgbQuad(const PALETTEENTRY &e) {
    RGBQUAD q;
    q.rgbRed = e.peRed;
    q.rgbGreen = e.peGreen;
    q.rgbBlue = e.peBlue;
    q.rgbReserved = e.peFlags;
    return q;
}

RGBQUAD *TableOf(BITMAPINFOHEADER *header) {
    return reinterpret_cast<RGBQUAD *>(reinterpret_cast<BYTE *>(header) + header->biSize);
}

const RGBQUAD *TableOf(const BITMAPINFOHEADER *header) {
    return reinterpret_cast<const RGBQUAD *>(reinterpret_cast<const BYTE *>(header) + header->biSize);
}

// Copies up to count palette entries into table; the rest of the table stays as it was.
bool CopyPalette(HPALETTE palette, UINT count, RGBQUAD *table) {
    PALETTEENTRY entries[256] = {};
    const UINT got = GetPaletteEntries(palette, 0, count, entries);
    if (got == 0) return false;
    for (UINT i = 0; i < got; ++i) table[i] = ToRgbQuad(entries[i]);
    return true;
}

void FillHeader(BITMAPINFOHEADER &h, int32_t width, int32_t height, int32_t bits) {
    std::memset(&h, 0, sizeof h);
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(bits);
    h.biCompression = BI_RGB;
}

// A DIB section of header's format; bits receives its pixel memory.
gm::Bitmap MakeSection(HDC screen, const BITMAPINFOHEADER *header, void **bits) {
    *bits = nullptr;
    return gm::Bitmap(CreateDIBSection(screen, reinterpret_cast<const BITMAPINFO *>(header), DIB_RGB_COLORS,
                                       bits, nullptr, 0));
}

// The target is filled with the transparent colour first: TransparentBlt skips
// the source pixels of exactly that colour, so the fill shows through there.
bool FillAndTransparentBlt(HDC target, int32_t w, int32_t h, HDC source, int32_t sw, int32_t sh,
                           COLORREF transparentColor) {
    gm::Brush brush(CreateSolidBrush(transparentColor));
    if (!brush) return false;
    RECT rc{0, 0, w, h};
    FillRect(target, &rc, brush.get());
    return TransparentBlt(target, 0, 0, w, h, source, 0, 0, sw, sh, transparentColor) != FALSE;
}

} // namespace

PackedDib PackedDib::Allocate(size_t bytes) {
    PackedDib dib;
    dib.bytes_.reset(new (std::nothrow) BYTE[bytes]());
    if (dib.bytes_) dib.size_ = bytes;
    return dib;
}

WORD CFcmIcon::ColorTableBytes(const BITMAPINFOHEADER *header) const {
    return iconlayout::ColorTableBytes(header->biClrUsed, header->biBitCount);
}

BYTE *CFcmIcon::DibPixels(BITMAPINFOHEADER *header) const {
    return reinterpret_cast<BYTE *>(header) + header->biSize + ColorTableBytes(header);
}

const BYTE *CFcmIcon::DibPixels(const BITMAPINFOHEADER *header) const {
    return reinterpret_cast<const BYTE *>(header) + header->biSize + ColorTableBytes(header);
}

bool CFcmIcon::MakeIconImage(HBITMAP bitmap, COLORREF transparentColor, IconImage &image) {
    if (!bitmap) return false;
    // Custom sizes are not bounded by the dialog: a size whose bytes do not fit
    // is refused before anything is allocated.
    const auto layout = iconlayout::IconImageLayoutFor(image.width, image.height, image.colorBits);
    if (!layout) {
        image.ReleaseBytes();
        return false;
    }

    PackedDib target;
    {
        const PackedDib source = ReadScreenDib(bitmap);
        if (source)
            target = ResampleDib(source, image.width, image.height, image.colorBits, transparentColor);
    }
    if (!target || !image.AllocateBytes(layout->imageSize)) {
        image.ReleaseBytes();
        return false;
    }

    std::memcpy(image.imageBytes, target.header(), layout->xorOffset);
    image.header = reinterpret_cast<BITMAPINFOHEADER *>(image.imageBytes);
    image.header->biHeight = 2 * image.height;
    image.xorBits = DibPixels(image.header);
    std::memcpy(image.xorBits, DibPixels(target.header()), size_t{layout->xorStride} * image.height);
    image.andBits = image.xorBits + size_t{layout->xorStride} * image.height;

    if (!BuildMask(image, transparentColor)) {
        image.ReleaseBytes();
        return false;
    }
    return true;
}

PackedDib CFcmIcon::ReadScreenDib(HBITMAP bitmap) {
    int32_t depth;
    {
        // CreateDC's display DC is deleted like a memory DC.
        gm::MemoryDC display(CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr));
        if (!display) return {};
        depth = iconlayout::ScreenReadDepth(GetDeviceCaps(display.get(), PLANES) *
                                            GetDeviceCaps(display.get(), BITSPIXEL));
    }

    BITMAP bm{};
    if (!GetObjectW(bitmap, sizeof bm, &bm)) return {};
    const auto layout = iconlayout::PackedDibLayout(bm.bmWidth, bm.bmHeight, static_cast<uint32_t>(depth));
    if (!layout) return {};
    PackedDib dib = PackedDib::Allocate(layout->totalBytes);
    if (!dib) return {};
    FillHeader(*dib.header(), bm.bmWidth, bm.bmHeight, depth);
    BYTE *pixels = reinterpret_cast<BYTE *>(dib.header()) + layout->pixelOffset;

    gm::WindowDC screen;
    if (!screen) return {};
    int rows;
    {
        gm::PaletteScope palette(screen.get(), static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
        RealizePalette(screen.get());
        rows = GetDIBits(screen.get(), bitmap, 0, static_cast<UINT>(bm.bmHeight), pixels,
                         reinterpret_cast<BITMAPINFO *>(dib.header()), DIB_RGB_COLORS);
    }
    if (rows != bm.bmHeight) return {};
    // GetDIBits may fill these in; the table stays full length and the rows
    // must be found where they were written.
    dib.header()->biClrUsed = 0;
    dib.header()->biSizeImage = 0;
    return dib;
}

bool CFcmIcon::FillColorTable(const BITMAPINFOHEADER *source, BITMAPINFOHEADER *target) {
    RGBQUAD *table = TableOf(target);
    switch (target->biBitCount) {
    case 1:
        table[0] = RGBQUAD{0, 0, 0, 0};
        table[1] = RGBQUAD{255, 255, 255, 0};
        return true;
    case 4:
    case 8: {
        const uint32_t wanted = target->biBitCount == 4 ? 16 : 256;
        if (source->biBitCount == target->biBitCount) {
            // A source table shorter than the target's leaves the rest black.
            uint32_t n = iconlayout::ColorTableEntries(source->biClrUsed, source->biBitCount);
            if (n > wanted) n = wanted;
            std::memcpy(table, TableOf(source), n * sizeof(RGBQUAD));
            return true;
        }
        if (wanted == 16) return CopyPalette(static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), 16, table);
        gm::WindowDC screen;
        if (!screen) return false;
        gm::Palette halftone(CreateHalftonePalette(screen.get()));
        return halftone && CopyPalette(halftone.get(), 256, table);
    }
    default:
        return true;
    }
}

PackedDib CFcmIcon::ResampleDib(const PackedDib &source, int32_t width, int32_t height, int32_t bitCount,
                                COLORREF transparentColor) {
    if (!source) return {};
    const BITMAPINFOHEADER *sh = source.header();
    const auto layout = iconlayout::PackedDibLayout(width, height, static_cast<uint32_t>(bitCount));
    const auto sourceStride = DibStride(static_cast<uint32_t>(sh->biWidth), sh->biBitCount);
    if (!layout || !sourceStride || sh->biWidth < 1 || sh->biHeight < 1) return {};
    const size_t sourceBytes = size_t{*sourceStride} * static_cast<size_t>(sh->biHeight);

    PackedDib target = PackedDib::Allocate(layout->totalBytes);
    if (!target) return {};
    FillHeader(*target.header(), width, height, bitCount);
    if (!FillColorTable(sh, target.header())) return {};

    // Declared in release order: selections undone first, then the memory DCs,
    // the sections and last the screen DC.
    gm::WindowDC screen;
    if (!screen) return {};
    void *targetBits;
    void *sourceBits;
    gm::Bitmap targetSection = MakeSection(screen.get(), target.header(), &targetBits);
    gm::Bitmap sourceSection = MakeSection(screen.get(), sh, &sourceBits);
    if (!targetSection || !sourceSection) return {};
    std::memcpy(sourceBits, DibPixels(sh), sourceBytes);

    gm::MemoryDC targetDC(CreateCompatibleDC(screen.get()));
    gm::MemoryDC sourceDC(CreateCompatibleDC(screen.get()));
    if (!targetDC || !sourceDC) return {};
    gm::SelectScope selectTarget(targetDC.get(), targetSection.get());
    gm::SelectScope selectSource(sourceDC.get(), sourceSection.get());
    if (!selectTarget.ok() || !selectSource.ok()) return {};
    if (bitCount <= 8) SetDIBColorTable(targetDC.get(), 0, 1u << bitCount, TableOf(target.header()));
    if (sh->biBitCount <= 8) {
        UINT entries = iconlayout::ColorTableEntries(sh->biClrUsed, sh->biBitCount);
        if (entries > (1u << sh->biBitCount)) entries = 1u << sh->biBitCount;
        SetDIBColorTable(sourceDC.get(), 0, entries, TableOf(sh));
    }

    const bool none = transparentColor == CLR_INVALID;
    bool drawn;
    if (width == sh->biWidth && height == sh->biHeight) {
        drawn = none ? BitBlt(targetDC.get(), 0, 0, width, height, sourceDC.get(), 0, 0, SRCCOPY) != FALSE
                     : FillAndTransparentBlt(targetDC.get(), width, height, sourceDC.get(), sh->biWidth,
                                             sh->biHeight, transparentColor);
    } else {
        SetStretchBltMode(targetDC.get(), COLORONCOLOR);
        drawn = none ? StretchBlt(targetDC.get(), 0, 0, width, height, sourceDC.get(), 0, 0, sh->biWidth,
                                  sh->biHeight, SRCCOPY) != FALSE
                     : FillAndTransparentBlt(targetDC.get(), width, height, sourceDC.get(), sh->biWidth,
                                             sh->biHeight, transparentColor);
    }
    if (!drawn) return {};
    GdiFlush();
    std::memcpy(reinterpret_cast<BYTE *>(target.header()) + layout->pixelOffset, targetBits, layout->pixelBytes);
    return target;
}

bool CFcmIcon::BuildMask(IconImage &image, COLORREF transparentColor) {
    const auto layout = iconlayout::IconImageLayoutFor(image.width, image.height, image.colorBits);
    if (!layout || !image.header || !image.xorBits || !image.andBits) return false;
    const int32_t w = image.width;
    const int32_t h = image.height;
    std::memset(image.andBits, 0, size_t{layout->andStride} * h);
    // GetPixel answers CLR_INVALID when it fails: with no transparent colour
    // that must not read as a match, so nothing is compared at all.
    if (transparentColor == CLR_INVALID) return true;

    // The section is made from the image's own header, which holds the doubled
    // height until the mask is done.
    struct HeightScope {
        BITMAPINFOHEADER *header;
        int32_t height;
        ~HeightScope() { header->biHeight = 2 * height; }
    } heightScope{image.header, h};
    image.header->biHeight = h;

    gm::WindowDC screen;
    if (!screen) return false;
    void *bits;
    gm::Bitmap section = MakeSection(screen.get(), image.header, &bits);
    if (!section) return false;
    const size_t xorBytes = size_t{layout->xorStride} * h;
    std::memcpy(bits, image.xorBits, xorBytes);
    gm::MemoryDC dc(CreateCompatibleDC(screen.get()));
    if (!dc) return false;
    gm::SelectScope select(dc.get(), section.get());
    if (!select.ok()) return false;
    if (image.colorBits <= 8) {
        const UINT entries = iconlayout::ColorTableEntries(image.header->biClrUsed, image.header->biBitCount);
        SetDIBColorTable(dc.get(), 0, entries, TableOf(image.header));
    }

    BYTE *sectionRows = static_cast<BYTE *>(bits);
    for (int32_t x = 0; x < w; ++x) {
        const BYTE bit = static_cast<BYTE>(0x80 >> (x % 8));
        for (int32_t y = 0; y < h; ++y) {
            const size_t row = static_cast<size_t>(h - 1 - y);
            BYTE &mask = image.andBits[row * layout->andStride + x / 8];
            if (GetPixel(dc.get(), x, y) == transparentColor) {
                mask |= bit;
                // Index 0 is black in a 1-bit table. The bit is cleared in the
                // section, whose rows are what the image keeps.
                if (image.colorBits == 1)
                    sectionRows[row * layout->xorStride + x / 8] &= static_cast<BYTE>(~bit);
                else
                    SetPixelV(dc.get(), x, y, RGB(0, 0, 0));
            } else {
                mask &= static_cast<BYTE>(~bit);
            }
        }
    }
    GdiFlush();
    std::memcpy(image.xorBits, bits, xorBytes);
    return true;
}
