#include "picture/Image.h"

#include "classlib/Com.h"
#include "classlib/GdiplusRuntime.h"
#include "classlib/String.h"
#include "picture/JpegHeader.h"
#include "picture/PictureEncoder.h"
#include "picture/WicJpeg.h"

// WIN32_LEAN_AND_MEAN leaves out objidl.h, which gdiplus.h needs.
#include <objidl.h>
#include <gdiplus.h>
#include <shlwapi.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <utility>

namespace {

// Whether any entry of an indexed picture's palette is not fully opaque.
bool PaletteHasAlpha(Gdiplus::Bitmap &picture) {
    if (!Gdiplus::IsIndexedPixelFormat(picture.GetPixelFormat())) return false;
    const INT bytes = picture.GetPaletteSize();
    if (bytes < static_cast<INT>(sizeof(Gdiplus::ColorPalette))) return false;
    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[static_cast<size_t>(bytes)]);
    if (!block) return false;
    auto *palette = reinterpret_cast<Gdiplus::ColorPalette *>(block.get());
    if (picture.GetPalette(palette, bytes) != Gdiplus::Ok) return false;
    for (UINT i = 0; i < palette->Count; ++i)
        if ((palette->Entries[i] >> 24) != 0xFF) return true;
    return false;
}

// Enough of a file's start to reach a JPEG's frame header past the usual
// metadata (Exif, ICC profile, XMP), and every other format's header.
constexpr DWORD kHeaderBytes = 256 * 1024;

struct Declared {
    std::optional<PictureSize> size;
    bool jpeg = false;
};

// The size the file's header declares, before anything is decoded.
Declared DeclaredSize(const wchar_t *path) {
    const gm::File file = gm::OpenForReading(path);
    if (!file) return {};
    std::unique_ptr<uint8_t[]> head(new (std::nothrow) uint8_t[kHeaderBytes]);
    DWORD read = 0;
    if (!head || !ReadFile(file.get(), head.get(), kHeaderBytes, &read, nullptr)) return {};
    return {ReadDeclaredPictureSize(head.get(), read), ReadJpegFrameSize(head.get(), read).has_value()};
}

} // namespace

std::wstring DescribePictureTooLarge(PictureSize size) {
    return CString::Formatted(
        L"it is %u x %u pixels, more than the %u megapixels (%u MB at 32 bits per pixel) Glyphmint opens", size.width,
        size.height, static_cast<unsigned>(kMaxPicturePixels / 1'000'000),
        static_cast<unsigned>(kMaxPicturePixels * 4 / 1'000'000));
}

HRESULT CImage::Load(const wchar_t *path, PictureSize *size) {
    Destroy();
    if (!path) return E_INVALIDARG;
    // Windows' GDI+ refuses all work before GdiplusStartup; Wine's does not. Refusing
    // here too makes a program that never started it fail the same way on both.
    if (!GdiplusRuntime::Running()) return E_FAIL;
    // The decoders allocate what the header declares: a small file can ask for gigabytes.
    const Declared declared = DeclaredSize(path);
    const auto tooLarge = [size](PictureSize found) {
        if (size) *size = found;
        return kPictureTooLarge;
    };
    if (declared.size && !WithinPictureLimit(*declared.size)) return tooLarge(*declared.size);
    {
        gm::Bitmap jpeg;
        int width = 0, height = 0;
        // Only a JPEG's size makes the section in advance: any other picture is not WIC's here.
        switch (DecodeJpegWithWic(path, declared.jpeg ? declared.size : std::nullopt, jpeg, width, height)) {
        case WicJpegResult::Decoded:
            m_bitmap = std::move(jpeg);
            m_width = width;
            m_height = height;
            m_bpp = 24;
            return S_OK;
        case WicJpegResult::OutOfMemory: return E_OUTOFMEMORY;
        case WicJpegResult::TooLarge: return tooLarge({static_cast<uint32_t>(width), static_cast<uint32_t>(height)});
        case WicJpegResult::Failed: // GDI+ may still read it
        case WicJpegResult::NotJpeg: break;
        }
    }
    Gdiplus::Bitmap source(path);
    return TakeDecoded(source, size);
}

HRESULT CImage::LoadFromMemory(const uint8_t *bytes, size_t byteCount, PictureSize *size) {
    Destroy();
    if (!GdiplusRuntime::Running() || !bytes) return E_FAIL;
    const std::optional<PictureSize> declared = ReadDeclaredPictureSize(bytes, byteCount);
    if (declared && !WithinPictureLimit(*declared)) {
        if (size) *size = *declared;
        return kPictureTooLarge;
    }
    gm::ComRef<IStream> stream;
    *stream.out() = SHCreateMemStream(bytes, static_cast<UINT>(byteCount));
    if (!stream) return E_OUTOFMEMORY;
    Gdiplus::Bitmap source(stream.get());
    return TakeDecoded(source, size);
}

HRESULT CImage::TakeDecoded(Gdiplus::Bitmap &source, PictureSize *size) {
    const auto tooLarge = [size](PictureSize found) {
        if (size) *size = found;
        return kPictureTooLarge;
    };
    if (source.GetLastStatus() != Gdiplus::Ok) return E_FAIL;
    const int width = static_cast<int>(source.GetWidth());
    const int height = static_cast<int>(source.GetHeight());
    if (width <= 0 || height <= 0) return E_FAIL;
    // A format whose header is not read above: at least no copy of our own.
    if (!WithinPictureLimit({static_cast<uint32_t>(width), static_cast<uint32_t>(height)}))
        return tooLarge({static_cast<uint32_t>(width), static_cast<uint32_t>(height)});

    // Transparency comes in three shapes: an alpha format, a palette with
    // transparent entries (a GIF's transparent index, a PNG's tRNS), or a
    // 32-bit BMP whose fourth bytes GDI+ leaves in a format it calls opaque.
    const Gdiplus::PixelFormat format = source.GetPixelFormat();
    bool alpha = Gdiplus::IsAlphaPixelFormat(format) || PaletteHasAlpha(source);
    Gdiplus::Rect all(0, 0, width, height);
    Gdiplus::BitmapData data{};
    if (!alpha && format == PixelFormat32bppRGB) {
        if (source.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppRGB, &data) != Gdiplus::Ok) return E_FAIL;
        alpha = AnyFourthByte(static_cast<const uint8_t *>(data.Scan0), data.Stride, width, height);
        source.UnlockBits(&data);
    }
    const int bpp = alpha ? 32 : 24;
    // A 32-bit BMP is read in its own format so that its fourth bytes come through as they are.
    const Gdiplus::PixelFormat lockFormat = !alpha                          ? PixelFormat24bppRGB
                                            : format == PixelFormat32bppRGB ? PixelFormat32bppRGB
                                                                            : PixelFormat32bppARGB;
    if (source.LockBits(&all, Gdiplus::ImageLockModeRead, lockFormat, &data) != Gdiplus::Ok) return E_FAIL;

    void *bits = nullptr;
    gm::Bitmap dib = gm::CreateDibSection(width, height, bpp, &bits);
    // A section GDI could make has rows that fit 32 bits.
    const auto rowBytes = DibStride(static_cast<uint64_t>(width), static_cast<uint64_t>(bpp));
    if (dib && bits && rowBytes) {
        // GDI+ hands rows top-down in BGR(A) order; the DIB stores them bottom-up.
        const std::ptrdiff_t stride = *rowBytes;
        CopyRows(static_cast<const uint8_t *>(data.Scan0), data.Stride,
                 static_cast<uint8_t *>(bits) + (height - 1) * stride, -stride,
                 static_cast<std::size_t>(width) * (bpp / 8), height);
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

bool CImage::AttachBgra(const uint8_t *pixels, int width, int height) {
    Destroy();
    void *bits = nullptr;
    gm::Bitmap dib = gm::CreateDibSection(width, height, 32, &bits);
    const auto rowBytes = DibStride(static_cast<uint64_t>(width), 32);
    if (!dib || !bits || !rowBytes) return false;
    // The rows come top-down; the section stores them bottom-up.
    const std::ptrdiff_t stride = *rowBytes;
    CopyRows(pixels, stride, static_cast<uint8_t *>(bits) + (height - 1) * stride, -stride,
             static_cast<std::size_t>(width) * 4, height);
    m_bitmap = std::move(dib);
    m_width = width;
    m_height = height;
    m_bpp = 32;
    m_hasAlpha = true;
    return true;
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
    m_premultiplied.reset();
    m_width = m_height = m_bpp = 0;
    m_hasAlpha = false;
}

bool CImage::TopRow(uint8_t **row, std::ptrdiff_t *step) const {
    DIBSECTION ds{};
    if (::GetObjectW(m_bitmap.get(), sizeof(ds), &ds) != sizeof(ds) || !ds.dsBm.bmBits) return false;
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

HRESULT CImage::Save(const wchar_t *path) const {
    if (IsNull() || !path) return E_FAIL;
    if (!GdiplusRuntime::Running()) return E_FAIL;
    if (!EncoderMimeTypeForPath(path)) return E_INVALIDARG;

    DWORD notCreated = ERROR_SUCCESS;
    const auto result = [&](bool saved) {
        return saved ? S_OK : notCreated != ERROR_SUCCESS ? HRESULT_FROM_WIN32(notCreated) : E_FAIL;
    };
    if (!m_hasAlpha) {
        Gdiplus::Bitmap picture(m_bitmap.get(), nullptr);
        if (picture.GetLastStatus() != Gdiplus::Ok) return E_FAIL;
        return result(SaveWithEncoderForPath(picture, path, &notCreated));
    }

    // Made from a handle GDI+ would drop the alpha channel: hand it the pixels instead.
    uint8_t *top = nullptr;
    std::ptrdiff_t step = 0;
    if (!TopRow(&top, &step)) return E_FAIL;
    Gdiplus::Bitmap picture(m_width, m_height, PixelFormat32bppARGB);
    Gdiplus::Rect all(0, 0, m_width, m_height);
    Gdiplus::BitmapData data{};
    if (picture.LockBits(&all, Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB, &data) != Gdiplus::Ok) return E_FAIL;
    CopyRows(top, step, static_cast<uint8_t *>(data.Scan0), data.Stride, static_cast<std::size_t>(m_width) * 4,
             m_height);
    picture.UnlockBits(&data);
    return result(SaveWithEncoderForPath(picture, path, &notCreated));
}
