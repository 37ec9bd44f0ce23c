#include "icon/IconEngine.h"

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

// The depth the screen's pixels are read at (1, 4, 8, 24 or 32); 0 without a display.
int32_t DisplayReadDepth() {
    // CreateDC's display DC is deleted like a memory DC.
    gm::MemoryDC display(CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr));
    if (!display) return 0;
    return iconlayout::ScreenReadDepth(GetDeviceCaps(display.get(), PLANES) * GetDeviceCaps(display.get(), BITSPIXEL));
}

// Whether a DIB section of 24 or 32 bits stores its bottom row first. GetObject
// reports a positive height either way, so one row that differs from its mirror
// row is read back through GetDIBits (bottom-up) and compared.
bool StoredBottomUp(HBITMAP bitmap, const DIBSECTION &section) {
    const BITMAP &bm = section.dsBm;
    const auto *bits = static_cast<const uint8_t *>(bm.bmBits);
    const uint32_t width = static_cast<uint32_t>(bm.bmWidth), height = static_cast<uint32_t>(bm.bmHeight);
    const uint32_t stride = static_cast<uint32_t>(bm.bmWidthBytes);
    const uint32_t y = iconpixels::FirstUnmirroredRow(bits, stride, width, height, bm.bmBitsPixel);
    if (y == height) return true; // the same picture either way
    std::unique_ptr<uint8_t[]> row(new (std::nothrow) uint8_t[stride]);
    if (!row) return true;
    BITMAPINFOHEADER header;
    FillHeader(header, bm.bmWidth, bm.bmHeight, bm.bmBitsPixel);
    gm::WindowDC screen;
    // Scan lines count from the bottom: this one is row y from the top.
    if (!screen || GetDIBits(screen.get(), bitmap, height - 1 - y, 1, row.get(),
                             reinterpret_cast<BITMAPINFO *>(&header), DIB_RGB_COLORS) != 1)
        return true;
    return !iconpixels::SameColors(row.get(), bits + static_cast<size_t>(y) * stride, width, bm.bmBitsPixel);
}

// The XOR rows of an icon image whose parts are in place, as the pixel rules see them.
iconpixels::TargetPixels XorPixels(const IconImage &image, const iconlayout::IconImageLayout &layout) {
    iconpixels::TargetPixels pixels;
    pixels.rows = image.xorBits;
    pixels.stride = layout.xorStride;
    pixels.width = static_cast<uint32_t>(image.width);
    pixels.height = static_cast<uint32_t>(image.height);
    pixels.bitCount = static_cast<uint32_t>(image.colorBits);
    pixels.table = reinterpret_cast<const iconpixels::Quad *>(TableOf(image.header));
    pixels.tableEntries = layout.tableEntries;
    return pixels;
}

} // namespace

PackedDib PackedDib::Allocate(size_t bytes) {
    PackedDib dib;
    dib.bytes_.reset(new (std::nothrow) BYTE[bytes]());
    if (dib.bytes_) dib.size_ = bytes;
    return dib;
}

WORD CIconEngine::ColorTableBytes(const BITMAPINFOHEADER *header) const {
    return iconlayout::ColorTableBytes(header->biClrUsed, header->biBitCount);
}

BYTE *CIconEngine::DibPixels(BITMAPINFOHEADER *header) const {
    return reinterpret_cast<BYTE *>(header) + header->biSize + ColorTableBytes(header);
}

const BYTE *CIconEngine::DibPixels(const BITMAPINFOHEADER *header) const {
    return reinterpret_cast<const BYTE *>(header) + header->biSize + ColorTableBytes(header);
}

bool CIconEngine::MakeIconImage(HBITMAP bitmap, COLORREF transparentColor, IconImage &image) {
    if (!bitmap) return false;
    const IconSource source = ReadSource(bitmap);
    if (!source) {
        image.ReleaseBytes();
        return false;
    }
    return MakeIconImage(source, transparentColor, image);
}

bool CIconEngine::MakeIconImage(const IconSource &source, COLORREF transparentColor, IconImage &image,
                                std::optional<iconpixels::Placement> placed) {
    // Custom sizes are not bounded by the dialog: a size whose bytes do not fit
    // is refused before anything is allocated.
    const auto layout = iconlayout::IconImageLayoutFor(image.width, image.height, image.colorBits);
    if (!layout || !source) {
        image.ReleaseBytes();
        return false;
    }
    const ResampledDib target = ResampleDib(source, image.width, image.height, image.colorBits, placed);
    if (!target.dib || !image.AllocateBytes(layout->imageSize)) {
        image.ReleaseBytes();
        return false;
    }

    std::memcpy(image.imageBytes, target.dib.header(), layout->xorOffset);
    image.header = reinterpret_cast<BITMAPINFOHEADER *>(image.imageBytes);
    image.header->biHeight = 2 * image.height;
    image.xorBits = DibPixels(image.header);
    std::memcpy(image.xorBits, DibPixels(target.dib.header()), size_t{layout->xorStride} * image.height);
    image.andBits = image.xorBits + size_t{layout->xorStride} * image.height;

    if (!BuildMask(image, transparentColor, target.clearRows.get())) {
        image.ReleaseBytes();
        return false;
    }
    return true;
}

bool CIconEngine::MakeSmoothIconImage(const IconSource &source, const iconpixels::AveragedImage &averaged,
                                      IconImage &image) {
    const auto layout = iconlayout::IconImageLayoutFor(image.width, image.height, image.colorBits);
    if (!layout || !source || averaged.size.width != static_cast<uint32_t>(image.width) ||
        averaged.size.height != static_cast<uint32_t>(image.height) || !image.AllocateBytes(layout->imageSize)) {
        image.ReleaseBytes();
        return false;
    }
    image.header = reinterpret_cast<BITMAPINFOHEADER *>(image.imageBytes);
    FillHeader(*image.header, image.width, image.height, image.colorBits);
    if (!FillColorTable(source, image.header)) {
        image.ReleaseBytes();
        return false;
    }
    image.xorBits = DibPixels(image.header);
    image.andBits = image.xorBits + size_t{layout->xorStride} * image.height;
    const iconpixels::TargetPixels pixels = XorPixels(image, *layout);
    iconpixels::PutAveragedPixels(averaged, pixels, image.andBits, layout->andStride);
    image.header->biHeight = 2 * image.height;
    return true;
}

IconSource IconSource::Own(PackedDib dib) {
    IconSource source;
    source.owned_ = std::move(dib);
    source.pixels_ = Borrow(source.owned_).pixels_;
    if (!source) return {};
    return source;
}

IconSource IconSource::Borrow(const PackedDib &dib) {
    IconSource source;
    if (!dib) return source;
    const BITMAPINFOHEADER *h = dib.header();
    const auto stride = DibStride(static_cast<uint32_t>(h->biWidth), h->biBitCount);
    if (!stride || h->biWidth < 1 || h->biHeight < 1) return source;
    const BYTE *rows = CIconEngine().DibPixels(h);
    iconpixels::SourcePixels &p = source.pixels_;
    p.topRow = rows + static_cast<size_t>(h->biHeight - 1) * *stride;
    p.step = -static_cast<std::ptrdiff_t>(*stride);
    p.width = static_cast<uint32_t>(h->biWidth);
    p.height = static_cast<uint32_t>(h->biHeight);
    p.bitCount = h->biBitCount;
    p.table = reinterpret_cast<const iconpixels::Quad *>(TableOf(h));
    p.tableEntries = iconlayout::ColorTableEntries(h->biClrUsed, h->biBitCount);
    return source;
}

IconSource IconSource::BorrowSection(const DIBSECTION &section, bool bottomUp, bool hasAlpha) {
    IconSource source;
    const BITMAP &bm = section.dsBm;
    if (!bm.bmBits || bm.bmWidth < 1 || bm.bmHeight < 1 || (bm.bmBitsPixel != 24 && bm.bmBitsPixel != 32))
        return source;
    const std::ptrdiff_t stride = bm.bmWidthBytes;
    auto *bits = static_cast<const BYTE *>(bm.bmBits);
    iconpixels::SourcePixels &p = source.pixels_;
    p.topRow = bottomUp ? bits + (bm.bmHeight - 1) * stride : bits;
    p.step = bottomUp ? -stride : stride;
    p.width = static_cast<uint32_t>(bm.bmWidth);
    p.height = static_cast<uint32_t>(bm.bmHeight);
    p.bitCount = bm.bmBitsPixel;
    p.hasAlpha = hasAlpha && bm.bmBitsPixel == 32;
    return source;
}

IconSource CIconEngine::ReadSource(HBITMAP bitmap) {
    if (!bitmap) return {};
    const int32_t depth = DisplayReadDepth();
    if (!depth) return {};
    // At 24 bits and more the screen's read gives a DIB section's own colours
    // unchanged: use them where they are, and keep a 32-bit section's alpha.
    DIBSECTION section{};
    if (depth >= 24 && GetObjectW(bitmap, sizeof section, &section) == sizeof section && section.dsBm.bmBits &&
        section.dsBm.bmPlanes == 1 && section.dsBmih.biCompression == BI_RGB &&
        (section.dsBm.bmBitsPixel == 24 || section.dsBm.bmBitsPixel == 32)) {
        GdiFlush();
        // Most 32-bit bitmaps leave the fourth bytes 0: such a picture is opaque.
        const bool hasAlpha = section.dsBm.bmBitsPixel == 32 &&
                              AnyFourthByte(static_cast<const uint8_t *>(section.dsBm.bmBits),
                                            section.dsBm.bmWidthBytes, section.dsBm.bmWidth, section.dsBm.bmHeight);
        return IconSource::BorrowSection(section, StoredBottomUp(bitmap, section), hasAlpha);
    }
    return IconSource::Own(ReadScreenDib(bitmap));
}

PackedDib CIconEngine::ReadScreenDib(HBITMAP bitmap) {
    const int32_t depth = DisplayReadDepth();
    if (!depth) return {};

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

bool CIconEngine::FillColorTable(const IconSource &source, BITMAPINFOHEADER *target) {
    RGBQUAD *table = TableOf(target);
    const iconpixels::SourcePixels &from = source.pixels();
    switch (target->biBitCount) {
    case 1:
        table[0] = RGBQUAD{0, 0, 0, 0};
        table[1] = RGBQUAD{255, 255, 255, 0};
        return true;
    case 4:
    case 8: {
        const uint32_t wanted = target->biBitCount == 4 ? 16 : 256;
        if (from.bitCount == target->biBitCount) {
            // A source table shorter than the target's leaves the rest black.
            const uint32_t n = from.tableEntries < wanted ? from.tableEntries : wanted;
            if (n) std::memcpy(table, from.table, n * sizeof(RGBQUAD));
            return true;
        }
        if (wanted == 16) return CopyPalette(static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), 16, table);
        gm::WindowDC screen;
        if (!screen) return false;
        gm::Palette halftone(CreateHalftonePalette(screen.get()));
        return halftone && CopyPalette(halftone.get(), 256, table);
    }
    default: return true;
    }
}

ResampledDib CIconEngine::ResampleDib(const IconSource &source, int32_t width, int32_t height, int32_t bitCount,
                                      std::optional<iconpixels::Placement> placed) {
    ResampledDib result;
    const auto layout = iconlayout::PackedDibLayout(width, height, static_cast<uint32_t>(bitCount));
    const auto andStride = DibStride(static_cast<uint32_t>(width), 1);
    if (!source || !layout || !andStride || !iconlayout::IsIconBitCount(bitCount)) return result;

    PackedDib target = PackedDib::Allocate(layout->totalBytes);
    if (!target) return result;
    FillHeader(*target.header(), width, height, bitCount);
    if (!FillColorTable(source, target.header())) return result;
    const iconpixels::Placement whole = iconpixels::WholeOf(
        {static_cast<uint32_t>(width), static_cast<uint32_t>(height)});
    const iconpixels::Placement part = placed.value_or(whole);
    if (part.x > whole.width || whole.width - part.x < part.width || part.y > whole.height ||
        whole.height - part.y < part.height)
        return result;
    // A margin is marked in the same rows as the picture's own clear pixels.
    const bool margins = part.width != whole.width || part.height != whole.height;
    if (source.hasAlpha() || margins) {
        result.clearRows.reset(new (std::nothrow) BYTE[size_t{*andStride} * static_cast<size_t>(height)]());
        if (!result.clearRows) return result;
    }

    iconpixels::TargetPixels pixels;
    pixels.rows = DibPixels(target.header());
    pixels.stride = layout->stride;
    pixels.width = static_cast<uint32_t>(width);
    pixels.height = static_cast<uint32_t>(height);
    pixels.bitCount = static_cast<uint32_t>(bitCount);
    pixels.table = reinterpret_cast<const iconpixels::Quad *>(TableOf(target.header()));
    pixels.tableEntries = layout->tableEntries;
    iconpixels::Resample(source.pixels(), pixels, part, result.clearRows.get(), *andStride);
    result.dib = std::move(target);
    return result;
}

bool CIconEngine::BuildMask(IconImage &image, COLORREF transparentColor, const BYTE *clearRows) {
    const auto layout = iconlayout::IconImageLayoutFor(image.width, image.height, image.colorBits);
    if (!layout || !image.header || !image.xorBits || !image.andBits) return false;
    const iconpixels::TargetPixels pixels = XorPixels(image, *layout);
    iconpixels::BuildMaskRows(pixels, image.andBits, layout->andStride, transparentColor, clearRows);
    return true;
}
