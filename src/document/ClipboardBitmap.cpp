// The clipboard's source without a window: a copy of the bitmap it lends.
#include "document/PictureSources.h"

namespace {

// Closes the clipboard when the scope ends.
class ClipboardOpen {
public:
    explicit ClipboardOpen(HWND owner) : m_open(OpenClipboard(owner) != FALSE) {}
    ~ClipboardOpen() {
        if (m_open) CloseClipboard();
    }
    ClipboardOpen(const ClipboardOpen &) = delete;
    ClipboardOpen &operator=(const ClipboardOpen &) = delete;
    bool IsOpen() const { return m_open; }

private:
    bool m_open;
};

// A 24-bit DIB section with the pixels of a bitmap we do not own. GetDIBits
// reads it without selecting it into a DC, so the owner's use is undisturbed.
// Empty on failure, with the system's reason in error.
gm::Bitmap CopyBitmap(HBITMAP shared, DWORD &error) {
    // GDI does not always set a reason; the handle's own fault is the likeliest then.
    const auto failed = [&error](DWORD fallback) {
        const DWORD last = GetLastError();
        error = last != ERROR_SUCCESS ? last : fallback;
        return gm::Bitmap();
    };
    SetLastError(ERROR_SUCCESS);
    BITMAP bm{};
    if (!GetObjectW(shared, sizeof(bm), &bm) || bm.bmWidth <= 0 || bm.bmHeight == 0)
        return failed(ERROR_INVALID_HANDLE);
    const int width = bm.bmWidth;
    const int height = bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight;
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(bmi.bmiHeader);
    bmi.bmiHeader.biWidth = width;
    bmi.bmiHeader.biHeight = height;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 24;
    bmi.bmiHeader.biCompression = BI_RGB;
    void *bits = nullptr;
    gm::Bitmap copy(CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!copy || !bits) return failed(ERROR_NOT_ENOUGH_MEMORY);
    gm::WindowDC screen;
    if (GetDIBits(screen.get(), shared, 0, static_cast<UINT>(height), bits, &bmi, DIB_RGB_COLORS) != height)
        return failed(ERROR_INVALID_HANDLE);
    return copy;
}

} // namespace

Fetched<gm::Bitmap> CopyClipboardPicture(HWND owner) {
    const ClipboardOpen clipboard(owner);
    if (!clipboard.IsOpen()) {
        Outcome busy = Outcome::Of(Problem::ClipboardBusy);
        busy.systemError = GetLastError();
        return Fetched<gm::Bitmap>::Failed(std::move(busy));
    }
    // Only lent: the clipboard keeps it, and it stays good while the clipboard is open.
    const auto shared = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
    if (!shared) return Fetched<gm::Bitmap>::Failed(Outcome::Of(Problem::ClipboardEmpty));
    return CopyClipboardBitmap(shared);
}

Fetched<gm::Bitmap> CopyClipboardBitmap(HBITMAP shared) {
    DWORD error = ERROR_SUCCESS;
    gm::Bitmap copy = CopyBitmap(shared, error);
    if (!copy) {
        Outcome failed = Outcome::Of(Problem::ClipboardNotCopied);
        failed.systemError = error;
        return Fetched<gm::Bitmap>::Failed(std::move(failed));
    }
    return {std::move(copy), {}};
}
