/*
 * Turns BGRA rows into the bytes of a PNG file by letting WIC write into a memory stream and then
 * copying that stream into a vector. The steps depend on each other: the frame is set up, filled
 * and committed, then the encoder is committed, and only then is the stream measured and read.
 * Each failure on the way returns an empty vector.
 */
#include "picture/WicPng.h"

#include "classlib/Com.h"

#include <objbase.h>
#include <wincodec.h>

#include <limits>
#include <new>

std::vector<uint8_t> EncodePngWithWic(const uint8_t *rows, uint32_t width, uint32_t height, uint32_t stride) {
    std::vector<uint8_t> png;
    // WritePixels takes the buffer size as a 32-bit UINT, so the product is checked in 64 bits
    // here before stride * height is computed in 32 bits below.
    if (!rows || width == 0 || height == 0 || uint64_t{stride} * height > std::numeric_limits<UINT>::max()) return png;
    gm::ComScope com;
    if (!com.ok()) return png;

    // Everything made from the factory is released before COM is.
    gm::ComRef<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                reinterpret_cast<void **>(factory.out()))))
        return png;
    gm::ComRef<IStream> stream;
    // TRUE makes the stream own its memory, which goes with the last reference.
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.out()))) return png;
    gm::ComRef<IWICBitmapEncoder> encoder;
    if (FAILED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.out())) ||
        FAILED(encoder->Initialize(stream.get(), WICBitmapEncoderNoCache)))
        return png;
    gm::ComRef<IWICBitmapFrameEncode> frame;
    gm::ComRef<IPropertyBag2> options;
    if (FAILED(encoder->CreateNewFrame(frame.out(), options.out())) || FAILED(frame->Initialize(options.get())) ||
        FAILED(frame->SetSize(width, height)))
        return png;
    // The encoder may offer another format; only straight BGRA keeps the pixels as given.
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
    if (FAILED(frame->SetPixelFormat(&format)) || format != GUID_WICPixelFormat32bppBGRA) return png;
    if (FAILED(frame->WritePixels(height, stride, stride * height, const_cast<BYTE *>(rows))) ||
        FAILED(frame->Commit()) || FAILED(encoder->Commit()))
        return png;

    STATSTG stat{};
    if (FAILED(stream->Stat(&stat, STATFLAG_NONAME)) || stat.cbSize.QuadPart == 0 ||
        stat.cbSize.QuadPart > std::numeric_limits<uint32_t>::max())
        return png;
    const LARGE_INTEGER start{};
    // Writing left the position past the data; without the rewind, Read would not start at the
    // file's first byte.
    if (FAILED(stream->Seek(start, STREAM_SEEK_SET, nullptr))) return png;
    try {
        png.resize(static_cast<size_t>(stat.cbSize.QuadPart));
    } catch (const std::bad_alloc &) {
        return png;
    }
    ULONG read = 0;
    if (FAILED(stream->Read(png.data(), static_cast<ULONG>(png.size()), &read)) || read != png.size()) png.clear();
    return png;
}
