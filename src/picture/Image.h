// Names in src/picture, the pictures beside the icon engine: CImage (this
// header) the picture holder with its loader; the size a picture file declares
// (PictureHeader.h, JPEG frames in JpegHeader.h); JPEG decoding through WIC
// (WicJpeg.h); PNG encoding through WIC (WicPng.h); rows of DIB pixels
// (PixelRows.h).
//
// CImage: holds one picture as a DIB section of its own size. Loads picture
// files through GDI+ (which must be running), takes over existing bitmaps,
// draws stretched (blending per-pixel alpha when the picture has it) and saves
// with the encoder the file's extension names.
#pragma once

#include "classlib/Handles.h"
#include "picture/PictureHeader.h"
#include "picture/PixelRows.h"

#include <cstddef>
#include <cstdint>
#include <string>

// What CImage::Load gives for a picture larger than the loader's limit (kMaxPicturePixels).
inline const HRESULT kPictureTooLarge = HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE);
// Why a picture of this size is refused, as a phrase for a message:
// "it is 20000 x 20000 pixels, more than the 110 megapixels (440 MB at 32 bits per pixel) Glyphmint opens".
std::wstring DescribePictureTooLarge(PictureSize size);

namespace Gdiplus {
class Bitmap;
}

class CImage {
public:
    CImage() = default;
    CImage(CImage &&) = default;
    CImage &operator=(CImage &&) = default;

    // Decodes a picture file. A picture with transparency (an alpha channel, a
    // palette with transparent entries, a 32-bit BMP whose fourth bytes are not
    // all 0) is held at 32 bits, non-premultiplied, and HasAlpha() says so; any
    // other at 24 bits. On failure the holder is empty. A picture larger than
    // the limit is refused before it is decoded, with kPictureTooLarge; size
    // (when given) then gets its size.
    HRESULT Load(const wchar_t *path, PictureSize *size = nullptr);
    // The same for a picture file's bytes in memory (an icon file's PNG image).
    HRESULT LoadFromMemory(const uint8_t *bytes, std::size_t byteCount, PictureSize *size = nullptr);
    // Holds a copy of top-down rows of blue, green, red and alpha (not
    // premultiplied), width * 4 bytes a row, at 32 bits with alpha. False when
    // no section could be made.
    bool AttachBgra(const uint8_t *pixels, int width, int height);
    // Takes over a bitmap (DIB section or device-dependent); no alpha.
    void Attach(gm::Bitmap bitmap);
    // Gives the bitmap away; the holder is empty afterwards.
    gm::Bitmap Detach();
    void Destroy();

    bool IsNull() const { return !m_bitmap; }
    // Lends the handle; the holder keeps owning it.
    HBITMAP GetHandle() const { return m_bitmap.get(); }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetBPP() const { return m_bpp; }
    bool HasAlpha() const { return m_hasAlpha; }

    // Draws srcRect of the picture stretched into dstRect. srcRect must lie inside the picture.
    bool Draw(HDC dst, const RECT &dstRect, const RECT &srcRect) const;
    bool Draw(HDC dst, const RECT &dstRect) const;

    // Saves with the encoder for the extension: .bmp .png .jpg/.jpeg .gif .tif/.tiff. A
    // file that cannot be created gives HRESULT_FROM_WIN32 of the system's reason.
    HRESULT Save(const wchar_t *path) const;

private:
    // Takes the pixels of a picture GDI+ decoded (see Load).
    HRESULT TakeDecoded(Gdiplus::Bitmap &source, PictureSize *size);
    bool DrawBlended(HDC dst, const RECT &dstRect, const RECT &srcRect) const;
    // Address and step of the top row of the DIB section's pixels, whichever way it is stored.
    bool TopRow(uint8_t **row, std::ptrdiff_t *step) const;

    gm::Bitmap m_bitmap;
    // The picture premultiplied for AlphaBlend, made at its first blended draw.
    mutable gm::Bitmap m_premultiplied;
    int m_width = 0;
    int m_height = 0;
    int m_bpp = 0;
    bool m_hasAlpha = false;
};
