// "From Screen": a rectangle of the screen, annotated, becomes the source picture.
#include "gui/GlyphmintDlg.h"
#include "document/PictureSources.h"

#include "capture/CaptureWindow.h"

namespace {

// What lay under the main window repaints on its own time once the window is
// hidden (under X, only when its owner handles the expose), while the capture
// freezes the screen at once: without this pause the frozen image would show
// the main window's ghost where it stood.
constexpr DWORD kSettleMs = 200;

void LetScreenSettle() {
    const ULONGLONG end = GetTickCount64() + kSettleMs;
    for (ULONGLONG now = GetTickCount64(); now < end; now = GetTickCount64()) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_PAINT);
        MSG msg;
        // Only painting: input and commands wait for the capture's own loop.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE | PM_QS_PAINT)) DispatchMessageW(&msg);
    }
}

// Runs the screen capture (owned by owner) into "Screen.bmp" of folder; the
// file's full path when the user accepted, nothing when they cancelled, the
// reason when it could not be saved (then the capture does not start when
// the folder cannot be made).
Fetched<CString> CaptureScreenFile(CWnd *owner, OwnFolder &folder) {
    // Named as always, but in the program's own folder: a "Screen.bmp" of the user's is never touched.
    const OwnFilePath file = folder.Place(L"Screen.bmp");
    HRESULT why = HRESULT_FROM_WIN32(file.error);
    if (file.ok()) {
        CCaptureWindow capture(file.path, owner);
        if (capture.DoModal() == IDOK) return {capture.File(), {}};
        why = capture.SaveFailure();
        if (SUCCEEDED(why)) return {};
    }
    Outcome notSaved = Outcome::Of(Problem::CaptureNotSaved, file.path);
    notSaved.systemError = HRESULT_FACILITY(why) == FACILITY_WIN32 ? HRESULT_CODE(why) : static_cast<DWORD>(why);
    return Fetched<CString>::Failed(std::move(notSaved));
}

} // namespace

void CGlyphmintDlg::OnFromScreen() {
    ::ShowWindow(m_hWnd, SW_HIDE);
    LetScreenSettle();
    const Fetched<CString> file = CaptureScreenFile(this, m_ownFolder);
    ::ShowWindow(m_hWnd, SW_SHOW);
    if (!file.ok()) {
        // The source stays as it was; the user learns where and why.
        ShowOutcome(file.failure);
    } else if (!file.value.empty()) {
        ChangeSourceToOwnFile(file.value);
    }
}
