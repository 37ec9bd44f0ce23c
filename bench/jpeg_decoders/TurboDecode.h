/* One JPEG decoded by libjpeg-turbo at 1/denominator of its size (1, 2, 4 or 8)
 * into 24-bit BGR rows, top row first, each width * 3 bytes. Kept apart from
 * windows.h, whose "boolean" is not libjpeg's. */
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The rows, which the caller frees with free(); null when the decoder fails
 * or the picture has more than maxPixels. */
unsigned char *TurboDecode(const unsigned char *bytes, size_t size, int denominator, size_t maxPixels,
                           unsigned *width, unsigned *height);

#ifdef __cplusplus
}
#endif
