// GDI+ running for one scope (the program's whole run), and the choice of a
// GDI+ encoder by a file's extension.
#pragma once

#include <windows.h>

#include <string_view>

namespace Gdiplus {
class Bitmap;
}

class GdiplusRuntime {
public:
    GdiplusRuntime();
    ~GdiplusRuntime();
    GdiplusRuntime(const GdiplusRuntime &) = delete;
    GdiplusRuntime &operator=(const GdiplusRuntime &) = delete;
    bool ok() const { return m_token != 0; }
    // Whether GDI+ runs in this process: some GdiplusRuntime started it and is alive.
    static bool Running();

private:
    ULONG_PTR m_token = 0;
};

// The MIME type of the encoder for a file name's extension (.bmp .png .jpg
// .jpeg .gif, any case), or null for any other name.
const wchar_t *EncoderMimeTypeForPath(std::wstring_view path);
// Saves a GDI+ bitmap with the encoder for the path's extension. GIF goes
// through an 8-bit palette copy first: Wine's GIF encoder takes nothing else.
// When the file cannot be created, systemError (when given) gets the reason.
bool SaveWithEncoderForPath(Gdiplus::Bitmap &bitmap, const wchar_t *path, DWORD *systemError = nullptr);
