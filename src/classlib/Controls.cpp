/*
 * Turns method calls into control messages, with the arguments packed into structures that last
 * for one call. Rows, columns and texts live in the control, so the list wrappers keep no copy
 * that could get out of step. Image lists and tooltip windows are different: their wrappers own
 * the handle and release it. A tooltip needs Create before AddTool, and then a steady feed of
 * mouse messages through RelayEvent.
 */
#include "classlib/Controls.h"

#include <algorithm>
#include <vector>

namespace {

// A tool of wnd covering rect, in the version-5 size: understood by every
// common-controls version.
TTTOOLINFOW ToolInfo(HWND wnd, UINT_PTR id, const RECT &rect) {
    // The window and id together name the tool, so SetToolRect must be given the same pair as
    // AddTool. The flags stay zero: the id is a plain number, the rectangle is in client
    // coordinates, and the tooltip does not subclass the window to see its mouse messages.
    TTTOOLINFOW info{};
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    info.hwnd = wnd;
    info.uId = id;
    info.rect = rect;
    return info;
}

// The text of a list box or combo box entry: both controls answer the same way (LB_ERR == CB_ERR).
std::wstring EntryText(const CWnd &control, UINT lengthMsg, UINT textMsg, int index) {
    const LRESULT len = control.SendMessage(lengthMsg, static_cast<WPARAM>(index));
    if (len < 0) return {};
    // The reported length leaves out the terminator, hence the extra element. It may also exceed
    // the real length, so the result is cut to the count the second message returns.
    std::vector<wchar_t> buf(static_cast<size_t>(len) + 1);
    const LRESULT got = control.SendMessage(textMsg, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buf.data()));
    return got < 0 ? std::wstring() : std::wstring(buf.data(), static_cast<size_t>(got));
}

} // namespace

std::wstring CListBox::GetText(int index) const { return EntryText(*this, LB_GETTEXTLEN, LB_GETTEXT, index); }

bool CImageList::Create(int cx, int cy, UINT flags, int initial, int grow) {
    m_list.reset(ImageList_Create(cx, cy, flags, initial, grow));
    return static_cast<bool>(m_list);
}

int CListCtrl::InsertColumn(int index, const wchar_t *heading, int format, int width) const {
    LVCOLUMNW col{};
    col.mask = LVCF_FMT | LVCF_TEXT | LVCF_SUBITEM;
    col.fmt = format;
    col.pszText = const_cast<wchar_t *>(heading);
    // Ties the column to the subitem of the same number: text set with SetItemText(row, 2, ...)
    // shows in the column inserted as 2.
    col.iSubItem = index;
    // A negative width leaves the mask bit out, so the control uses its own default.
    if (width >= 0) {
        col.mask |= LVCF_WIDTH;
        col.cx = width;
    }
    return static_cast<int>(SendMessage(LVM_INSERTCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&col)));
}

int CListCtrl::InsertItem(int index, const wchar_t *text, int image) const {
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = index;
    item.pszText = const_cast<wchar_t *>(text);
    item.iImage = image;
    // The answer is the index the row really got, which in a sorting list can differ from the one
    // asked for, or -1 on failure.
    return static_cast<int>(SendMessage(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

BOOL CListCtrl::SetItemText(int row, int column, const wchar_t *text) const {
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = const_cast<wchar_t *>(text);
    return static_cast<BOOL>(SendMessage(LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item)));
}

std::wstring CListCtrl::GetItemText(int row, int column) const {
    // LVM_GETITEMTEXT does not tell the full length: grow until the text fits.
    std::vector<wchar_t> buf(64);
    for (;;) {
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = buf.data();
        item.cchTextMax = static_cast<int>(buf.size());
        const auto len = static_cast<size_t>(
            SendMessage(LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item)));
        // A count of size - 1 may mean the text was cut. With 64 elements, 62 characters are
        // accepted, while 63 lead to another try with 128. Growth stops at 32768, where a longer
        // text is returned truncated.
        if (len + 1 < buf.size() || buf.size() >= 32768) return std::wstring(buf.data(), std::min(len, buf.size() - 1));
        buf.resize(buf.size() * 2);
    }
}

BOOL CListCtrl::SetItemImage(int row, int image) const {
    LVITEMW item{};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    item.iImage = image;
    return SetItem(&item);
}

int CListCtrl::GetItemImage(int row) const {
    LVITEMW item{};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    return SendMessage(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)) ? item.iImage : -1;
}

HIMAGELIST CListCtrl::SetImageList(const CImageList &list, int which) const {
    // Without LVS_SHAREIMAGELISTS the control would destroy the list it was given.
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(GetStyle() | LVS_SHAREIMAGELISTS));
    // Returns the list that was set before, or null. The new one must stay alive as long as the
    // control draws from it.
    return reinterpret_cast<HIMAGELIST>(
        SendMessage(LVM_SETIMAGELIST, static_cast<WPARAM>(which), reinterpret_cast<LPARAM>(list.GetSafeHandle())));
}

CToolTipCtrl::~CToolTipCtrl() { DestroyWindow(); }

bool CToolTipCtrl::Create(HWND owner, DWORD style) {
    // The tools belong to the old window, so after a second Create they have to be added again.
    DestroyWindow();
    HWND tip = ::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                 CW_USEDEFAULT, owner, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    if (!tip) return false;
    Attach(tip);
    return true;
}

bool CToolTipCtrl::AddTool(HWND wnd, UINT_PTR id, const RECT &rect, const wchar_t *text) {
    TTTOOLINFOW info = ToolInfo(wnd, id, rect);
    info.lpszText = const_cast<wchar_t *>(text);
    return SendMessage(TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)) != FALSE;
}

void CToolTipCtrl::SetToolRect(HWND wnd, UINT_PTR id, const RECT &rect) const {
    TTTOOLINFOW info = ToolInfo(wnd, id, rect);
    // Without a tooltip window this does nothing, so a size handler may call it before Create.
    if (m_hWnd) SendMessage(TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&info));
}

void CToolTipCtrl::RelayEvent(MSG *msg) {
    if (m_hWnd) SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg));
}

void CToolTipCtrl::DestroyWindow() {
    // Detaching first leaves the object without a handle, so a repeated call, such as the
    // destructor's, does nothing.
    if (HWND tip = Detach()) ::DestroyWindow(tip);
}
