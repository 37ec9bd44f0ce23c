/* libFuzzer: the first byte picks the scale (1, 2, 4, 8), the rest is the file. */
#include "TurboDecode.h"

#include <stdlib.h>

int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size) {
    if (size < 1) return 0;
    unsigned width, height;
    free(TurboDecode(data + 1, size - 1, 1 << (data[0] & 3), 4000000, &width, &height));
    return 0;
}
