// Icon images as PNG files: 32-bit images stored as PNG inside an .ico, as
// Windows' own icons store their 256x256 images, and any image written as a
// PNG file of its own (.icns elements, PNG sets, Store assets).
#pragma once

#include "icon/IconImage.h"

#include <cstdint>
#include <vector>

// The image as a PNG file, 32-bit RGBA: a PNG image's own bytes as they are;
// a bitmap image's pixels as the .ico holds them (IcoPicture.h's
// BitmapImageToBgra: a 32-bit image's own alpha, otherwise the mask's).
// Empty when the bytes cannot be read or the encoder fails.
std::vector<uint8_t> PngBytesOf(const IconImage &image);

// Replaces a 32-bit bitmap image with its PngBytesOf. The image then holds the
// PNG file's bytes and no header or row pointers, as a PNG image taken from a
// module does. False, with the image unchanged, for any other image or when the
// encoder fails.
bool StoreAsPng(IconImage &image);
