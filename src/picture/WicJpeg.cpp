#include "picture/WicJpeg.h"

#include "classlib/Com.h"
#include "picture/PixelRows.h"

#include <objbase.h>
#include <wincodec.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

namespace {

// Writes a zero into each page of a new, zero-filled section on a second thread,
// which changes no pixel: the codec decodes the whole file before it hands out
// a row, and meanwhile the section's pages are mapped on another core instead of
// one at a time as the rows are copied. Where page faults are dear (Wine in a
// virtual machine: about 0.1 s for a 12-megapixel picture) that is the largest
// cost after decoding itself. Finish (or the destructor) waits for the thread.
class PageToucher {
public:
    PageToucher() = default;
    ~PageToucher() { Finish(); }
    PageToucher(const PageToucher &) = delete;
    PageToucher &operator=(const PageToucher &) = delete;

    void Start(void *bits, std::size_t bytes) {
        SYSTEM_INFO info{};
        GetSystemInfo(&info);
        const std::size_t page = info.dwPageSize ? info.dwPageSize : 4096;
        try {
            m_thread = std::thread([bits, bytes, page] {
                auto *p = static_cast<volatile uint8_t *>(bits);
                for (std::size_t at = 0; at < bytes; at += page) p[at] = 0;
            });
        } catch (const std::system_error &) {
            // No thread: the copy maps the pages itself.
        }
    }
    void Finish() {
        if (m_thread.joinable()) m_thread.join();
    }

private:
    std::thread m_thread;
};

// The 24-bit section for a w x h picture, when its rows fit the 32-bit sizes GDI uses.
std::optional<uint32_t> SectionStride(uint64_t w, uint64_t h) {
    const std::optional<uint32_t> stride = DibStride(w, 24);
    if (!stride || uint64_t{*stride} * h > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
        return std::nullopt;
    return stride;
}

} // namespace

WicJpegResult DecodeJpegWithWic(const wchar_t *path, std::optional<PictureSize> declared, gm::Bitmap &bitmap,
                                int &width, int &height) {
    gm::ComScope com;
    if (!com.ok()) return WicJpegResult::NotJpeg;

    // The section for the size the header declares, its pages mapped while the codec works.
    gm::Bitmap dib;
    void *bits = nullptr;
    uint32_t dibWidth = 0, dibHeight = 0;
    PageToucher toucher;
    if (declared) {
        if (const std::optional<uint32_t> stride = SectionStride(declared->width, declared->height)) {
            dib = gm::CreateDibSection(static_cast<int>(declared->width), static_cast<int>(declared->height), 24,
                                       &bits);
            if (dib) {
                dibWidth = declared->width;
                dibHeight = declared->height;
                toucher.Start(bits, static_cast<std::size_t>(*stride) * declared->height);
            }
        }
    }

    // The factory and everything it made must be released before COM is.
    gm::ComRef<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                reinterpret_cast<void **>(factory.out()))))
        return WicJpegResult::NotJpeg;
    gm::ComRef<IWICBitmapDecoder> decoder;
    if (FAILED(factory->CreateDecoderFromFilename(path, nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                                  decoder.out())))
        return WicJpegResult::NotJpeg;
    GUID container{};
    if (FAILED(decoder->GetContainerFormat(&container)) || container != GUID_ContainerFormatJpeg)
        return WicJpegResult::NotJpeg;

    gm::ComRef<IWICBitmapFrameDecode> frame;
    UINT w = 0, h = 0;
    if (FAILED(decoder->GetFrame(0, frame.out())) || FAILED(frame->GetSize(&w, &h)) || w == 0 || h == 0 ||
        w > static_cast<UINT>(std::numeric_limits<int>::max()) ||
        h > static_cast<UINT>(std::numeric_limits<int>::max()))
        return WicJpegResult::Failed;
    if (!WithinPictureLimit({w, h})) {
        width = static_cast<int>(w);
        height = static_cast<int>(h);
        return WicJpegResult::TooLarge;
    }
    const std::optional<uint32_t> stride = SectionStride(w, h);
    if (!stride) return WicJpegResult::OutOfMemory;

    // Most photos decode to BGR already; grey ones are widened here (Wine 8's
    // converter fails on them), CMYK ones converted.
    WICPixelFormatGUID format{};
    gm::ComRef<IWICFormatConverter> converter;
    IWICBitmapSource *source = frame.get();
    const bool grey = SUCCEEDED(frame->GetPixelFormat(&format)) && format == GUID_WICPixelFormat8bppGray;
    std::unique_ptr<uint8_t[]> greyRow;
    if (grey) {
        greyRow.reset(new (std::nothrow) uint8_t[w]);
        if (!greyRow) return WicJpegResult::OutOfMemory;
    } else if (format != GUID_WICPixelFormat24bppBGR) {
        if (FAILED(factory->CreateFormatConverter(converter.out())) ||
            FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat24bppBGR, WICBitmapDitherTypeNone, nullptr, 0,
                                         WICBitmapPaletteTypeCustom)))
            return WicJpegResult::Failed;
        source = converter.get();
    }

    toucher.Finish();
    if (dibWidth != w || dibHeight != h) {
        // The header said otherwise (or nothing): a section of the decoded size,
        // the other one gone first so that the picture is never held three times.
        dib.reset();
        dib = gm::CreateDibSection(static_cast<int>(w), static_cast<int>(h), 24, &bits);
        if (!dib) return WicJpegResult::OutOfMemory;
    }

    // WIC hands rows top-down; the section stores them bottom-up: each row straight to its place.
    auto *bottomUp = static_cast<BYTE *>(bits);
    for (UINT y = 0; y < h; ++y) {
        const WICRect row{0, static_cast<INT>(y), static_cast<INT>(w), 1};
        uint8_t *to = bottomUp + static_cast<std::size_t>(h - 1 - y) * *stride;
        if (grey) {
            if (FAILED(source->CopyPixels(&row, w, w, greyRow.get()))) return WicJpegResult::Failed;
            GreyToBgr(greyRow.get(), to, w);
        } else if (FAILED(source->CopyPixels(&row, *stride, *stride, to))) {
            return WicJpegResult::Failed;
        }
    }
    bitmap = std::move(dib);
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return WicJpegResult::Decoded;
}
