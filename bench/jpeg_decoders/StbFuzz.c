/* libFuzzer: the whole input is the file. */
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_MAX_DIMENSIONS 4000
#include <stb/stb_image.h>

int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size) {
    int width, height, channels;
    stbi_image_free(stbi_load_from_memory(data, (int)size, &width, &height, &channels, 3));
    return 0;
}
