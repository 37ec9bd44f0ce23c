/*
 * Supplies the measurements for laying a dialog out at another dpi: the font made for that dpi
 * goes into DialogBaseUnits, and its result is the scale DialogUnitsToPixels takes.
 */
#include "classlib/DialogLayout.h"

#include "classlib/SystemFunction.h"

namespace gm {

Font DialogFontForDpi(const DialogTemplateLayout &layout, UINT dpi) {
    if (!(layout.style & DS_SETFONT) || layout.face.empty()) return Font();
    LOGFONTW lf{};
    // Negative asks for character height without internal leading: 9 points give -12 at 96 dpi and
    // -18 at 144.
    lf.lfHeight = -::MulDiv(layout.pointSize, static_cast<int>(dpi), 72);
    lf.lfWeight = layout.weight;
    lf.lfItalic = layout.italic;
    lf.lfCharSet = layout.charset;
    lstrcpynW(lf.lfFaceName, layout.face.c_str(), LF_FACESIZE);
    return Font(::CreateFontIndirectW(&lf));
}

SIZE DialogBaseUnits(HFONT font) {
    static const wchar_t kLetters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    MemoryDC dc(::CreateCompatibleDC(nullptr));
    // Failure gives zero units, which would map every rectangle to nothing, so callers must check.
    if (!dc || !font) return {};
    SelectScope select(dc.get(), font);
    TEXTMETRICW tm{};
    SIZE extent{};
    if (!::GetTextMetricsW(dc.get(), &tm) || !::GetTextExtentPoint32W(dc.get(), kLetters, 52, &extent)) return {};
    // Halves with rounding up: 338 pixels for 52 letters give 13, then 7.
    return {(extent.cx / 26 + 1) / 2, tm.tmHeight};
}

void TakeOverDialogDpiChange(HWND dialog) {
    // DDC_DISABLE_ALL: the dialog manager neither sizes the dialog nor moves or
    // refonts its controls; the dialog's own WM_DPICHANGED does all of it.
    constexpr int kDisableAll = 0x0001;
    using SetDialogDpiChangeBehaviorFn = BOOL(WINAPI *)(HWND, int, int);
    static const auto setBehavior = User32Function<SetDialogDpiChangeBehaviorFn>("SetDialogDpiChangeBehavior");
    // The lookup gives null where Windows lacks the function, and the call is skipped.
    if (setBehavior && dialog) setBehavior(dialog, kDisableAll, kDisableAll);
}

} // namespace gm
