#include "picture/PictureEncoder.h"

// WIN32_LEAN_AND_MEAN leaves out objidl.h, which gdiplus.h needs.
#include <objidl.h>
#include <gdiplus.h>
#include <shlwapi.h>

#include <cwctype>
#include <memory>
#include <string>
#include <vector>

const wchar_t *EncoderMimeTypeForPath(std::wstring_view path) {
    const size_t dot = path.find_last_of(L'.');
    const size_t slash = path.find_last_of(L"\\/");
    if (dot == std::wstring_view::npos || (slash != std::wstring_view::npos && dot < slash)) return nullptr;
    std::wstring ext(path.substr(dot + 1));
    for (auto &c : ext) c = static_cast<wchar_t>(std::towlower(c));
    if (ext == L"bmp") return L"image/bmp";
    if (ext == L"png") return L"image/png";
    if (ext == L"jpg" || ext == L"jpeg") return L"image/jpeg";
    if (ext == L"gif") return L"image/gif";
    if (ext == L"tif" || ext == L"tiff") return L"image/tiff";
    return nullptr;
}

namespace {

// The installed GDI+ encoder for a file name's extension.
bool EncoderClsidForPath(std::wstring_view path, CLSID *clsid) {
    const wchar_t *mime = EncoderMimeTypeForPath(path);
    if (!mime) return false;
    UINT count = 0, bytes = 0;
    if (Gdiplus::GetImageEncodersSize(&count, &bytes) != Gdiplus::Ok || bytes == 0) return false;
    std::vector<BYTE> buf(bytes);
    auto *codecs = reinterpret_cast<Gdiplus::ImageCodecInfo *>(buf.data());
    if (Gdiplus::GetImageEncoders(count, bytes, codecs) != Gdiplus::Ok) return false;
    for (UINT i = 0; i < count; ++i) {
        if (codecs[i].MimeType && std::wstring_view(codecs[i].MimeType) == mime) {
            *clsid = codecs[i].Clsid;
            return true;
        }
    }
    return false;
}

} // namespace

bool SaveWithEncoderForPath(Gdiplus::Bitmap &bitmap, const wchar_t *path, DWORD *systemError) {
    CLSID encoder;
    if (!path || !EncoderClsidForPath(path, &encoder)) return false;
    std::unique_ptr<Gdiplus::Bitmap> indexed;
    Gdiplus::Bitmap *picture = &bitmap;
    if (std::wstring_view(EncoderMimeTypeForPath(path)) == L"image/gif") {
        const INT width = static_cast<INT>(bitmap.GetWidth()), height = static_cast<INT>(bitmap.GetHeight());
        indexed.reset(bitmap.Clone(0, 0, width, height, PixelFormat8bppIndexed));
        if (!indexed || indexed->GetLastStatus() != Gdiplus::Ok) return false;
        picture = indexed.get();
    }
    // The file is made here rather than by GDI+, which says only that saving failed, not why.
    IStream *stream = nullptr;
    const HRESULT created = SHCreateStreamOnFileEx(path, STGM_CREATE | STGM_WRITE | STGM_SHARE_DENY_WRITE,
                                                   FILE_ATTRIBUTE_NORMAL, TRUE, nullptr, &stream);
    if (FAILED(created) || !stream) {
        if (systemError) *systemError = HRESULT_FACILITY(created) == FACILITY_WIN32 ? HRESULT_CODE(created) : created;
        return false;
    }
    const bool saved = picture->Save(stream, &encoder, nullptr) == Gdiplus::Ok;
    stream->Release();
    return saved;
}
