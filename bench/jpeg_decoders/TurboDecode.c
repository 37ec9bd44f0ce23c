#include "TurboDecode.h"

#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>

#include "jpeglib.h"

struct Failure {
    struct jpeg_error_mgr manager;
    jmp_buf jump;
};

static void Fail(j_common_ptr info) { longjmp(((struct Failure *)info->err)->jump, 1); }
static void Quiet(j_common_ptr info, int level) { (void)info; (void)level; }

unsigned char *TurboDecode(const unsigned char *bytes, size_t size, int denominator, size_t maxPixels,
                           unsigned *width, unsigned *height) {
    struct jpeg_decompress_struct info;
    struct Failure failure;
    unsigned char *volatile rows = NULL;
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = Fail;
    failure.manager.emit_message = Quiet;
    if (setjmp(failure.jump)) {
        jpeg_destroy_decompress(&info);
        free(rows);
        return NULL;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes, (unsigned long)size);
    jpeg_read_header(&info, TRUE);
    if ((unsigned long long)info.image_width * info.image_height > maxPixels) {
        jpeg_destroy_decompress(&info);
        return NULL;
    }
    info.scale_num = 1;
    info.scale_denom = (unsigned)denominator;
    info.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    const size_t stride = (size_t)info.output_width * 3;
    rows = malloc(stride * info.output_height);
    if (!rows) longjmp(failure.jump, 1);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = rows + stride * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    *width = info.output_width;
    *height = info.output_height;
    jpeg_destroy_decompress(&info);
    return rows;
}
