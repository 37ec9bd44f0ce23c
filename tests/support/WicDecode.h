// PNG files read back by the platform's own decoder (WIC), the independent
// reader of every PNG the program writes. Header-only, so that test programs
// without the GUI harness can use it.
#pragma once

#include "classlib/Com.h"

#include <objbase.h>
#include <wincodec.h>
#include <windows.h>

#include <cstdint>
#include <vector>

namespace gmtest {

// The PNG's pixels as the platform's decoder gives them: straight (not
// premultiplied) blue-green-red-alpha, top row first; empty when it cannot.
inline std::vector<uint32_t> DecodePng(const uint8_t *bytes, uint32_t size, UINT &width, UINT &height) {
    std::vector<uint32_t> px;
    gm::ComScope com;
    gm::ComRef<IWICImagingFactory> factory;
    gm::ComRef<IWICStream> stream;
    gm::ComRef<IWICBitmapDecoder> decoder;
    gm::ComRef<IWICBitmapFrameDecode> frame;
    gm::ComRef<IWICFormatConverter> converter;
    if (!com.ok() ||
        FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                reinterpret_cast<void **>(factory.out()))) ||
        FAILED(factory->CreateStream(stream.out())) ||
        FAILED(stream->InitializeFromMemory(const_cast<BYTE *>(bytes), size)) ||
        FAILED(
            factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.out())) ||
        FAILED(decoder->GetFrame(0, frame.out())) || FAILED(factory->CreateFormatConverter(converter.out())) ||
        FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0,
                                     WICBitmapPaletteTypeCustom)) ||
        FAILED(converter->GetSize(&width, &height)))
        return px;
    px.resize(size_t{width} * height);
    if (FAILED(converter->CopyPixels(nullptr, 4 * width, static_cast<UINT>(4 * px.size()),
                                     reinterpret_cast<BYTE *>(px.data()))))
        px.clear();
    return px;
}

inline std::vector<uint32_t> DecodePng(const std::vector<uint8_t> &png, UINT &width, UINT &height) {
    return DecodePng(png.data(), static_cast<uint32_t>(png.size()), width, height);
}

} // namespace gmtest
