// The main dialog at a new display scale (WM_DPICHANGED: the window moved to a
// monitor of another dpi). The dialog is laid out again from its template, as
// the dialog manager lays it out at start at that dpi: the template's font made
// at the dpi, every control at its template rectangle in that font's dialog
// units, then the icons, images and metrics made for the dpi.
#include "classlib/DialogLayout.h"
#include "classlib/Dpi.h"
#include "gui/GlyphmintDlg.h"
#include "res/resource.h"

#include <optional>
#include <vector>

namespace {

std::optional<gm::DialogTemplateLayout> MainDialogTemplate() {
    const HMODULE module = ::GetModuleHandleW(nullptr);
    const HRSRC res = ::FindResourceW(module, MAKEINTRESOURCEW(IDD_GLYPHMINT_DIALOG), RT_DIALOG);
    const HGLOBAL data = res ? ::LoadResource(module, res) : nullptr;
    if (!data) return std::nullopt;
    return gm::ParseDialogTemplateEx(static_cast<const BYTE *>(::LockResource(data)), ::SizeofResource(module, res));
}

SIZE ClientAtBaseUnits(const gm::DialogTemplateLayout &layout, SIZE base) {
    const RECT client = gm::DialogUnitsToPixels({0, 0, layout.units.cx, layout.units.cy}, base);
    return {client.right, client.bottom};
}

// Moves the windows as one change, none of them redrawn: the caller repaints
// once at the end. Where the system cannot defer that many moves (it then
// drops those deferred so far), each is moved at once instead.
void MoveTogether(const std::vector<HWND> &windows, const std::vector<RECT> &places) {
    constexpr UINT kFlags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW;
    HDWP positions = ::BeginDeferWindowPos(static_cast<int>(windows.size()));
    for (size_t i = 0; positions && i < windows.size(); ++i) {
        const RECT &rc = places[i];
        positions = ::DeferWindowPos(positions, windows[i], nullptr, rc.left, rc.top, rc.right - rc.left,
                                     rc.bottom - rc.top, kFlags);
    }
    if (positions && ::EndDeferWindowPos(positions)) return;
    for (size_t i = 0; i < windows.size(); ++i) {
        const RECT &rc = places[i];
        ::SetWindowPos(windows[i], nullptr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, kFlags);
    }
}

} // namespace

bool CGlyphmintDlg::WindowSizeAtDpi(UINT dpi, SIZE *size, SIZE *clientSize) const {
    const std::optional<gm::DialogTemplateLayout> layout = MainDialogTemplate();
    if (!layout) return false;
    const gm::Font font = gm::DialogFontForDpi(*layout, dpi);
    const SIZE base = gm::DialogBaseUnits(font.get());
    if (base.cx <= 0 || base.cy <= 0) return false;
    const SIZE client = ClientAtBaseUnits(*layout, base);
    if (clientSize) *clientSize = client;
    const RECT window = gm::WindowRectForClient({0, 0, client.cx, client.cy}, static_cast<DWORD>(GetStyle()),
                                                static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_EXSTYLE)), dpi);
    *size = {window.right - window.left, window.bottom - window.top};
    return true;
}

void CGlyphmintDlg::OnDpiChanged(UINT dpi, const RECT &suggested) {
    if (dpi == 0) return;
    const std::optional<gm::DialogTemplateLayout> layout = MainDialogTemplate();
    gm::Font font = layout ? gm::DialogFontForDpi(*layout, dpi) : gm::Font();
    const SIZE base = gm::DialogBaseUnits(font.get());
    // The dialog's children stand in template order (the dialog manager made
    // them so, and nothing reorders them); a template that does not match them
    // leaves the layout alone rather than put a control in another's place.
    std::vector<HWND> children;
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    bool matches = layout && base.cx > 0 && base.cy > 0 && children.size() == layout->items.size();
    for (size_t i = 0; matches && i < children.size(); ++i)
        matches = LOWORD(::GetDlgCtrlID(children[i])) == LOWORD(layout->items[i].id);

    const UINT before = m_dpi;
    m_dpi = dpi;
    if (matches) {
        std::vector<RECT> places;
        for (size_t i = 0; i < children.size(); ++i) {
            ::SendMessageW(children[i], WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), FALSE);
            places.push_back(gm::DialogUnitsToPixels(layout->items[i].units, base));
        }
        MoveTogether(children, places);
        // The controls now hold the new font; the one they held before goes.
        m_dialogFont = std::move(font);
        m_link.OnDpiChanged();
        MeasureFixedAreas();
    }
    m_lstFormats.ScaleColumns(before, dpi);
    // The old icon goes once nothing shows it any more, at the end.
    const gm::Icon oldAppIcon = std::move(m_hAppIcon);
    m_hAppIcon = gm::LoadIconResource(IDR_MAINFRAME, gm::ScaleForDpi(32, m_dpi));
    LoadIconsForDpi();
    // The preview at the new slot size: the source's icon made again, or the program's.
    ShowPreviewIcon();

    // At the place Windows suggests, at the size the template gives at the new
    // dpi (the suggestion's own size is the old one scaled, or, where Windows
    // asked WM_GETDPISCALEDSIZE, the same as ours).
    SIZE size{suggested.right - suggested.left, suggested.bottom - suggested.top}, client{};
    matches = matches && WindowSizeAtDpi(dpi, &size, &client);
    ::SetWindowPos(m_hWnd, nullptr, suggested.left, suggested.top, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    // Wine keeps the frame and caption at the dpi the program started at, while
    // AdjustWindowRectExForDpi gives them at the new one: the client area is
    // what the template sets, so the window is corrected by what it lacks.
    RECT now{};
    if (matches && ::GetClientRect(m_hWnd, &now) && (now.right != client.cx || now.bottom != client.cy))
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, size.cx + client.cx - now.right, size.cy + client.cy - now.bottom,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
}
