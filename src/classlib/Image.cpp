#include "classlib/Image.h"

#include "classlib/GdiplusRuntime.h"

// WIN32_LEAN_AND_MEAN leaves out objidl.h, which gdiplus.h needs.
#include <objidl.h>
#include <gdiplus.h>

#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// A bottom-up DIB section, the orientation GDI itself uses.
gm::Bitmap CreateDib(int width, int height, int bpp, void **bits) {
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(bmi.bmiHeader);
    bmi.bmiHeader.biWidth = width;
    bmi.bmiHeader.biHeight = height;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = static_cast<WORD>(bpp);
    bmi.bmiHeader.biCompression = BI_RGB;
    *bits = nullptr;
    return gm::Bitmap(::CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, bits, nullptr, 0));
}

// Address and step of the top row of a DIB section's pixels, whichever way it is stored.
bool TopRow(HBITMAP bitmap, uint8_t **row, std::ptrdiff_t *step) {
    DIBSECTION ds{};
    if (::GetObjectW(bitmap, sizeof(ds), &ds) != sizeof(ds) || !ds.dsBm.bmBits) return false;
    const std::ptrdiff_t stride = ds.dsBm.bmWidthBytes;
    auto *bits = static_cast<uint8_t *>(ds.dsBm.bmBits);
    if (ds.dsBmih.biHeight > 0) {
        *row = bits + (ds.dsBm.bmHeight - 1) * stride;
        *step = -stride;
    } else {
        *row = bits;
        *step = stride;
    }
    return true;
}

} // namespace

HRESULT CImage::Load(const wchar_t *path) {
    Destroy();
    if (!path) return E_INVALIDARG;
    Gdiplus::Bitmap source(path);
    if (source.GetLastStatus() != Gdiplus::Ok) return E_FAIL;
    const int width = static_cast<int>(source.GetWidth());
    const int height = static_cast<int>(source.GetHeight());
    if (width <= 0 || height <= 0) return E_FAIL;

    const bool alpha = Gdiplus::IsAlphaPixelFormat(source.GetPixelFormat());
    const int bpp = alpha ? 32 : 24;
    Gdiplus::Rect all(0, 0, width, height);
    Gdiplus::BitmapData data{};
    if (source.LockBits(&all, Gdiplus::ImageLockModeRead, alpha ? PixelFormat32bppARGB : PixelFormat24bppRGB,
                        &data) != Gdiplus::Ok)
        return E_FAIL;

    void *bits = nullptr;
    gm::Bitmap dib = CreateDib(width, height, bpp, &bits);
    // A section GDI could make has rows that fit 32 bits.
    const auto rowBytes = DibStride(static_cast<uint64_t>(width), static_cast<uint64_t>(bpp));
    if (dib && bits && rowBytes) {
        // GDI+ hands rows top-down in BGR(A) order; the DIB stores them bottom-up.
        const std::ptrdiff_t stride = *rowBytes;
        CopyRows(static_cast<const uint8_t *>(data.Scan0), data.Stride, static_cast<uint8_t *>(bits) + (height - 1) * stride,
                 -stride, static_cast<std::size_t>(width) * (bpp / 8), height);
    }
    source.UnlockBits(&data);
    if (!dib || !bits || !rowBytes) return E_OUTOFMEMORY;

    m_bitmap = std::move(dib);
    m_width = width;
    m_height = height;
    m_bpp = bpp;
    m_hasAlpha = alpha;
    return S_OK;
}

void CImage::Attach(gm::Bitmap bitmap) {
    Destroy();
    if (!bitmap) return;
    m_bitmap = std::move(bitmap);
    BITMAP bm{};
    if (::GetObjectW(m_bitmap.get(), sizeof(bm), &bm)) {
        m_width = bm.bmWidth;
        m_height = std::abs(bm.bmHeight);
        m_bpp = bm.bmBitsPixel * bm.bmPlanes;
    }
}

gm::Bitmap CImage::Detach() {
    gm::Bitmap bitmap = std::move(m_bitmap);
    Destroy();
    return bitmap;
}

void CImage::Destroy() {
    m_bitmap.reset();
    m_width = m_height = m_bpp = 0;
    m_hasAlpha = false;
}

bool CImage::Draw(HDC dst, const RECT &dstRect) const {
    return Draw(dst, dstRect, RECT{0, 0, m_width, m_height});
}

bool CImage::Draw(HDC dst, const RECT &dstRect, const RECT &srcRect) const {
    if (IsNull() || !dst) return false;
    if (srcRect.left < 0 || srcRect.top < 0 || srcRect.right > m_width || srcRect.bottom > m_height ||
        srcRect.left >= srcRect.right || srcRect.top >= srcRect.bottom)
        return false;
    if (m_hasAlpha) return DrawBlended(dst, dstRect, srcRect);

    gm::MemoryDC mem(::CreateCompatibleDC(dst));
    if (!mem) return false;
    // A bitmap can be selected into one DC at a time: only for this call.
    gm::SelectScope select(mem.get(), m_bitmap.get());
    if (!select.ok()) return false;
    const int oldMode = ::SetStretchBltMode(dst, COLORONCOLOR);
    const BOOL ok = ::StretchBlt(dst, dstRect.left, dstRect.top, dstRect.right - dstRect.left,
                                 dstRect.bottom - dstRect.top, mem.get(), srcRect.left, srcRect.top,
                                 srcRect.right - srcRect.left, srcRect.bottom - srcRect.top, SRCCOPY);
    if (oldMode) ::SetStretchBltMode(dst, oldMode);
    return ok != FALSE;
}

bool CImage::DrawBlended(HDC dst, const RECT &dstRect, const RECT &srcRect) const {
    // AlphaBlend wants premultiplied colours; the held picture keeps its own.
    uint8_t *top = nullptr;
    std::ptrdiff_t step = 0;
    if (!TopRow(m_bitmap.get(), &top, &step)) return false;
    const int width = srcRect.right - srcRect.left;
    const int height = srcRect.bottom - srcRect.top;
    void *bits = nullptr;
    gm::Bitmap premultiplied = CreateDib(width, height, 32, &bits);
    const auto rowBytes = DibStride(static_cast<uint64_t>(width), 32);
    if (!premultiplied || !bits || !rowBytes) return false;
    const std::ptrdiff_t stride = *rowBytes;
    PremultiplyRows(top + srcRect.top * step + srcRect.left * 4, step,
                    static_cast<uint8_t *>(bits) + (height - 1) * stride, -stride, width, height);

    gm::MemoryDC mem(::CreateCompatibleDC(dst));
    if (!mem) return false;
    gm::SelectScope select(mem.get(), premultiplied.get());
    if (!select.ok()) return false;
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    return ::AlphaBlend(dst, dstRect.left, dstRect.top, dstRect.right - dstRect.left, dstRect.bottom - dstRect.top,
                        mem.get(), 0, 0, width, height, blend) != FALSE;
}

HRESULT CImage::Save(const wchar_t *path) const {
    if (IsNull() || !path) return E_FAIL;
    if (!EncoderMimeTypeForPath(path)) return E_INVALIDARG;

    if (!m_hasAlpha) {
        Gdiplus::Bitmap picture(m_bitmap.get(), nullptr);
        if (picture.GetLastStatus() != Gdiplus::Ok) return E_FAIL;
        return SaveWithEncoderForPath(picture, path) ? S_OK : E_FAIL;
    }

    // Made from a handle GDI+ would drop the alpha channel: hand it the pixels instead.
    uint8_t *top = nullptr;
    std::ptrdiff_t step = 0;
    if (!TopRow(m_bitmap.get(), &top, &step)) return E_FAIL;
    Gdiplus::Bitmap picture(m_width, m_height, PixelFormat32bppARGB);
    Gdiplus::Rect all(0, 0, m_width, m_height);
    Gdiplus::BitmapData data{};
    if (picture.LockBits(&all, Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB, &data) != Gdiplus::Ok)
        return E_FAIL;
    CopyRows(top, step, static_cast<uint8_t *>(data.Scan0), data.Stride, static_cast<std::size_t>(m_width) * 4,
             m_height);
    picture.UnlockBits(&data);
    return SaveWithEncoderForPath(picture, path) ? S_OK : E_FAIL;
}
