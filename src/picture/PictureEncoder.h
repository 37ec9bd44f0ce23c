// Saving a picture in the format its file name's extension names, through the
// GDI+ encoder installed for that format.
#pragma once

#include <windows.h>

#include <string_view>

namespace Gdiplus {
class Bitmap;
}

// The MIME type of the encoder for a file name's extension (.bmp .png .jpg
// .jpeg .gif, any case), or null for any other name.
const wchar_t *EncoderMimeTypeForPath(std::wstring_view path);
// Saves a GDI+ bitmap with the encoder for the path's extension. GIF goes
// through an 8-bit palette copy first: Wine's GIF encoder takes nothing else.
// When the file cannot be created, systemError (when given) gets the reason.
bool SaveWithEncoderForPath(Gdiplus::Bitmap &bitmap, const wchar_t *path, DWORD *systemError = nullptr);
