// What the platform's JPEG decoders offer for a decode at 1/2, 1/4 or 1/8 of
// the picture's size, and what each way costs: one way a run, so that the
// process's peak memory is that way's own.
//
//   jpeg_decode_probe PICTURE.jpg full            WIC's decode of the whole picture
//   jpeg_decode_probe PICTURE.jpg transform N     WIC's scaled decode at 1/N (N = 2, 4, 8) through the
//                                                 frame's IWICBitmapSourceTransform, where it has one
//   jpeg_decode_probe PICTURE.jpg thumbnail N     GDI+'s thumbnail of 1/N of each side
//
// Prints one line: the way, the size it gave, milliseconds, peak working set.
#include "classlib/Com.h"

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>
#include <psapi.h>
#include <wincodec.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

// The interface as Microsoft documents it (wincodec.h); mingw-w64's header leaves it out.
MIDL_INTERFACE("3B16811B-6A43-4ec9-B713-3D5A0C13B940")
IWICBitmapSourceTransform : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE CopyPixels(const WICRect *rect, UINT width, UINT height,
                                                 WICPixelFormatGUID *format, WICBitmapTransformOptions transform,
                                                 UINT stride, UINT bufferSize, BYTE *buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetClosestSize(UINT *width, UINT *height) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetClosestPixelFormat(WICPixelFormatGUID *format) = 0;
    virtual HRESULT STDMETHODCALLTYPE DoesSupportTransform(WICBitmapTransformOptions transform, BOOL *supported) = 0;
};

namespace {

const IID kSourceTransformId = {0x3B16811B, 0x6A43, 0x4ec9, {0xB7, 0x13, 0x3D, 0x5A, 0x0C, 0x13, 0xB9, 0x40}};

double Milliseconds() {
    LARGE_INTEGER frequency, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double PeakMegabytes() {
    PROCESS_MEMORY_COUNTERS counters{};
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return static_cast<double>(counters.PeakWorkingSetSize) / (1024.0 * 1024.0);
}

int Report(const char *way, UINT width, UINT height, double started) {
    std::printf("%s: %ux%u, %.1f ms, peak working set %.1f MB\n", way, width, height, Milliseconds() - started,
                PeakMegabytes());
    return 0;
}

int Fail(const char *what, HRESULT hr) {
    std::printf("%s failed: 0x%08lx\n", what, static_cast<unsigned long>(hr));
    return 1;
}

// Every row as 24-bit BGR, as the program holds a JPEG.
int DecodeWithWic(const wchar_t *path, int divisor) {
    const gm::ComScope com;
    const double started = Milliseconds();
    gm::ComRef<IWICImagingFactory> factory;
    gm::ComRef<IWICBitmapDecoder> decoder;
    gm::ComRef<IWICBitmapFrameDecode> frame;
    HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                  reinterpret_cast<void **>(factory.out()));
    if (SUCCEEDED(hr))
        hr = factory->CreateDecoderFromFilename(path, nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                                decoder.out());
    if (SUCCEEDED(hr)) hr = decoder->GetFrame(0, frame.out());
    UINT width = 0, height = 0;
    if (SUCCEEDED(hr)) hr = frame->GetSize(&width, &height);
    if (FAILED(hr)) return Fail("WIC's decoder", hr);
    std::printf("WIC's decoder made (the picture %ux%u) after %.1f ms\n", width, height, Milliseconds() - started);

    if (divisor == 1) {
        gm::ComRef<IWICFormatConverter> converter;
        hr = factory->CreateFormatConverter(converter.out());
        if (SUCCEEDED(hr))
            hr = converter->Initialize(frame.get(), GUID_WICPixelFormat24bppBGR, WICBitmapDitherTypeNone, nullptr, 0,
                                       WICBitmapPaletteTypeCustom);
        const UINT stride = (width * 3 + 3) & ~3u;
        std::vector<BYTE> pixels(static_cast<size_t>(stride) * height);
        if (SUCCEEDED(hr))
            hr = converter->CopyPixels(nullptr, stride, static_cast<UINT>(pixels.size()), pixels.data());
        if (FAILED(hr)) return Fail("WIC's full decode", hr);
        return Report("WIC, the whole picture", width, height, started);
    }

    gm::ComRef<IWICBitmapSourceTransform> transform;
    hr = frame->QueryInterface(kSourceTransformId, reinterpret_cast<void **>(transform.out()));
    if (FAILED(hr)) {
        std::printf("WIC, 1/%d: the frame offers no IWICBitmapSourceTransform (0x%08lx)\n", divisor,
                    static_cast<unsigned long>(hr));
        return 0;
    }
    UINT scaledWidth = width / divisor, scaledHeight = height / divisor;
    BOOL upright = FALSE;
    hr = transform->GetClosestSize(&scaledWidth, &scaledHeight);
    if (SUCCEEDED(hr)) hr = transform->DoesSupportTransform(WICBitmapTransformRotate0, &upright);
    if (FAILED(hr)) return Fail("IWICBitmapSourceTransform's closest size", hr);
    std::printf("WIC, 1/%d: closest size %ux%u\n", divisor, scaledWidth, scaledHeight);
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    const UINT stride = (scaledWidth * 3 + 3) & ~3u;
    std::vector<BYTE> pixels(static_cast<size_t>(stride) * scaledHeight);
    hr = transform->CopyPixels(nullptr, scaledWidth, scaledHeight, &format, WICBitmapTransformRotate0, stride,
                               static_cast<UINT>(pixels.size()), pixels.data());
    if (FAILED(hr)) return Fail("IWICBitmapSourceTransform's scaled decode", hr);
    return Report(format == GUID_WICPixelFormat24bppBGR ? "WIC, scaled, 24-bit BGR" : "WIC, scaled, another format",
                  scaledWidth, scaledHeight, started);
}

int ThumbnailWithGdiplus(const wchar_t *path, int divisor) {
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return Fail("GdiplusStartup", E_FAIL);
    int result;
    {
        const double started = Milliseconds();
        Gdiplus::Image picture(path);
        const UINT width = picture.GetWidth(), height = picture.GetHeight();
        if (picture.GetLastStatus() != Gdiplus::Ok) return Fail("GDI+'s decoder", E_FAIL);
        // The Exif thumbnail, when the file has one, is what GetThumbnailImage scales.
        const bool embedded = picture.GetPropertyItemSize(PropertyTagThumbnailData) > 0;
        std::printf("GDI+'s image made (the picture %ux%u, %s) after %.1f ms\n", width, height,
                    embedded ? "with an embedded thumbnail" : "no embedded thumbnail", Milliseconds() - started);
        Gdiplus::Image *thumbnail = picture.GetThumbnailImage(width / divisor, height / divisor, nullptr, nullptr);
        result = thumbnail ? Report("GDI+, thumbnail", thumbnail->GetWidth(), thumbnail->GetHeight(), started)
                           : Fail("GDI+'s thumbnail", E_FAIL);
        delete thumbnail;
    }
    Gdiplus::GdiplusShutdown(token);
    return result;
}

} // namespace

int wmain(int argc, wchar_t **argv) {
    const std::wstring way = argc > 2 ? argv[2] : L"";
    const int divisor = argc > 3 ? _wtoi(argv[3]) : 1;
    if (way == L"full") return DecodeWithWic(argv[1], 1);
    if (way == L"transform" && (divisor == 2 || divisor == 4 || divisor == 8)) return DecodeWithWic(argv[1], divisor);
    if (way == L"thumbnail" && divisor >= 1) return ThumbnailWithGdiplus(argv[1], divisor);
    std::fputs("usage: jpeg_decode_probe PICTURE.jpg full | transform 2|4|8 | thumbnail N\n", stderr);
    return 2;
}
