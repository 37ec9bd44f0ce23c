#include "classlib/Handles.h"

#include <atomic>

namespace gm {
namespace {
std::atomic<long> g_live[static_cast<int>(HandleKind::Count)];
}

void detail::CountHandle(HandleKind kind, int delta) { g_live[static_cast<int>(kind)] += delta; }

long LiveHandles(HandleKind kind) { return g_live[static_cast<int>(kind)]; }

long LiveHandles() {
    long n = 0;
    for (auto &c : g_live) n += c;
    return n;
}

} // namespace gm

gm::Icon gm::LoadIconResource(UINT id, int size) {
    return Icon(static_cast<HICON>(
        ::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, LR_DEFAULTCOLOR)));
}

gm::Bitmap gm::CreateDibSection(int width, int height, int bitsPerPixel, void **bits) {
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(bmi.bmiHeader);
    bmi.bmiHeader.biWidth = width;
    bmi.bmiHeader.biHeight = height;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = static_cast<WORD>(bitsPerPixel);
    bmi.bmiHeader.biCompression = BI_RGB;
    *bits = nullptr;
    Bitmap dib(::CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, bits, nullptr, 0));
    if (!*bits) return {};
    return dib;
}

gm::File gm::OpenForReading(const wchar_t *path) {
    const HANDLE raw = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    return File(raw == INVALID_HANDLE_VALUE ? nullptr : raw);
}
