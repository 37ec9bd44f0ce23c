// Decoding a JPEG file straight into a DIB section through the Windows Imaging
// Component. GDI+ decodes through the same codec but keeps the decoder and its
// own copy of the pixels while its bitmap lives, so a large photo would be held
// three times over while it is copied out; here it is held twice at most (the
// codec's copy and the section, whose pages are mapped while the codec works).
#pragma once

#include "classlib/Handles.h"

#include "picture/PictureHeader.h"

#include <optional>

// What DecodeJpegWithWic made of a file.
enum class WicJpegResult {
    Decoded, // bitmap holds the picture as a 24-bit bottom-up DIB section
    NotJpeg, // not a JPEG, or WIC is not there: decode it another way
    Failed,  // a JPEG this codec does not decode
    OutOfMemory,
    TooLarge, // the codec's size passes the loader's limit; width and height say it
};

// declared: the size the file's header gives, when it gives one; the section
// for it is made and mapped while the codec decodes.
WicJpegResult DecodeJpegWithWic(const wchar_t *path, std::optional<PictureSize> declared, gm::Bitmap &bitmap,
                                int &width, int &height);
