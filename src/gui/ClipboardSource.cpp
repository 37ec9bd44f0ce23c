// "From Clipboard": the bitmap on the clipboard becomes the source picture.
#include "gui/GlyphmintDlg.h"
#include "document/PictureSources.h"

#include "classlib/MessageBox.h"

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

} // namespace

void CGlyphmintDlg::OnFromClipboard() {
    // Another program holding the clipboard is no error worth a message.
    ClipboardOpen clipboard(m_hWnd);
    if (!clipboard.IsOpen()) return;
    // The clipboard keeps its bitmap (also one it made from a DIB); the holder gets a copy.
    if (auto shared = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP))) {
        UseClipboardBitmap(shared);
    } else {
        ShowMessage(m_hWnd, L"The clipboard is empty!", L"Glyphmint", MB_OK | MB_ICONINFORMATION);
    }
}

void CGlyphmintDlg::UseClipboardBitmap(HBITMAP shared) {
    // Copied before the source changes: a copy that fails keeps the current picture and rows.
    Fetched<gm::Bitmap> copy = CopyClipboardBitmap(shared);
    if (!copy.ok()) {
        ShowMessage(m_hWnd, copy.reason.c_str(), L"Glyphmint", MB_OK | MB_ICONERROR);
        return;
    }
    ChangeSource([&](CImage &image) { image.Attach(std::move(copy.value)); });
}
