// "From Clipboard": the bitmap on the clipboard becomes the source picture.
#include "gui/GlyphmintDlg.h"
#include "document/PictureSources.h"

void CGlyphmintDlg::OnFromClipboard() { UseClipboardCopy(CopyClipboardPicture(m_hWnd)); }

void CGlyphmintDlg::UseClipboardBitmap(HBITMAP shared) { UseClipboardCopy(CopyClipboardBitmap(shared)); }

void CGlyphmintDlg::UseClipboardCopy(Fetched<gm::Bitmap> copy) {
    // Copied before the source changes: a copy that fails keeps the current
    // picture and rows. Another program holding the clipboard is told of by no message.
    if (!copy.ok()) {
        ShowOutcome(copy.failure);
        return;
    }
    ChangeSource([&](CImage &image) { image.Attach(std::move(copy.value)); });
}
