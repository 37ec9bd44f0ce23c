#include "classlib/WicJpeg.h"

#include <objbase.h>
#include <wincodec.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <utility>

namespace {

// Owns one COM reference.
template <typename T> class ComRef {
public:
    ComRef() = default;
    ~ComRef() { if (p_) p_->Release(); }
    ComRef(const ComRef &) = delete;
    ComRef &operator=(const ComRef &) = delete;
    T *get() const { return p_; }
    T *operator->() const { return p_; }
    // For a call that hands out a new reference.
    T **out() { return &p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T *p_ = nullptr;
};

// COM for this thread for one scope, when nobody has it running already in another mode.
class ComScope {
public:
    ComScope() : hr_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComScope() { if (SUCCEEDED(hr_)) CoUninitialize(); }
    ComScope(const ComScope &) = delete;
    ComScope &operator=(const ComScope &) = delete;
    // RPC_E_CHANGED_MODE: COM runs in the other mode, which serves as well.
    bool ok() const { return SUCCEEDED(hr_) || hr_ == RPC_E_CHANGED_MODE; }

private:
    HRESULT hr_;
};

constexpr UINT kBandRows = 64;

} // namespace

WicJpegResult DecodeJpegWithWic(const wchar_t *path, gm::Bitmap &bitmap, int &width, int &height) {
    ComScope com;
    if (!com.ok()) return WicJpegResult::NotJpeg;
    // The factory and everything it made must be released before COM is.
    ComRef<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                reinterpret_cast<void **>(factory.out()))))
        return WicJpegResult::NotJpeg;
    ComRef<IWICBitmapDecoder> decoder;
    if (FAILED(factory->CreateDecoderFromFilename(path, nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                                  decoder.out())))
        return WicJpegResult::NotJpeg;
    GUID container{};
    if (FAILED(decoder->GetContainerFormat(&container)) || container != GUID_ContainerFormatJpeg)
        return WicJpegResult::NotJpeg;

    ComRef<IWICBitmapFrameDecode> frame;
    UINT w = 0, h = 0;
    if (FAILED(decoder->GetFrame(0, frame.out())) || FAILED(frame->GetSize(&w, &h)) || w == 0 || h == 0 ||
        w > static_cast<UINT>(std::numeric_limits<int>::max()) || h > static_cast<UINT>(std::numeric_limits<int>::max()))
        return WicJpegResult::Failed;
    // Grey and CMYK photos become BGR like any other.
    ComRef<IWICFormatConverter> converter;
    if (FAILED(factory->CreateFormatConverter(converter.out())) ||
        FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat24bppBGR, WICBitmapDitherTypeNone, nullptr, 0,
                                     WICBitmapPaletteTypeCustom)))
        return WicJpegResult::Failed;

    const uint64_t stride = (uint64_t{w} * 24 + 31) / 32 * 4;
    if (stride * h > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return WicJpegResult::OutOfMemory;
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(bmi.bmiHeader);
    bmi.bmiHeader.biWidth = static_cast<LONG>(w);
    bmi.bmiHeader.biHeight = static_cast<LONG>(h);
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 24;
    bmi.bmiHeader.biCompression = BI_RGB;
    void *bits = nullptr;
    gm::Bitmap dib(CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0));
    const UINT band = h < kBandRows ? h : kBandRows;
    std::unique_ptr<BYTE[]> rows(new (std::nothrow) BYTE[static_cast<size_t>(stride) * band]);
    if (!dib || !bits || !rows) return WicJpegResult::OutOfMemory;

    // WIC hands rows top-down; the DIB stores them bottom-up: a band at a time.
    auto *bottomUp = static_cast<BYTE *>(bits);
    for (UINT top = 0; top < h; top += band) {
        const UINT n = h - top < band ? h - top : band;
        const WICRect rect{0, static_cast<INT>(top), static_cast<INT>(w), static_cast<INT>(n)};
        if (FAILED(converter->CopyPixels(&rect, static_cast<UINT>(stride), static_cast<UINT>(stride * n), rows.get())))
            return WicJpegResult::Failed;
        for (UINT i = 0; i < n; ++i)
            std::memcpy(bottomUp + static_cast<size_t>(h - 1 - top - i) * stride, rows.get() + static_cast<size_t>(i) * stride,
                        static_cast<size_t>(stride));
    }
    bitmap = std::move(dib);
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return WicJpegResult::Decoded;
}
