// 32-bit icon images stored as PNG, as Windows' own icons store their 256x256
// images: smaller files, read by every icon reader since Windows Vista.
#pragma once

#include "icon/IconImage.h"

// Replaces a 32-bit bitmap image with a PNG of the same pixels, the fourth
// bytes as alpha. The image then holds the PNG file's bytes and no header or
// row pointers, as a PNG image taken from a module does. False, with the image
// unchanged, for any other image or when the encoder fails.
bool StoreAsPng(IconImage &image);
