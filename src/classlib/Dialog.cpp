/*
 * Connects dialog windows to their objects and turns handler results into the form the dialog
 * manager expects. The object's address travels through the creation call to WM_INITDIALOG; later
 * messages find the object by window handle. Control notifications are offered to the control's
 * own wrapper before the dialog's hooks. Modal dialogs run in the system's loop, so a per-thread
 * hook, shared by nested dialogs, gives PreTranslateMessage its turn; modeless ones depend on the
 * program's message loop for that.
 */
#include "classlib/Dialog.h"

namespace {

// Messages whose answer a dialog procedure returns itself instead of in DWLP_MSGRESULT.
bool ReturnsAnswerDirectly(UINT msg) {
    // For these the system reads the return value itself. A plain TRUE for a WM_CTLCOLOR message,
    // for example, would be taken as a brush handle of 1.
    switch (msg) {
    case WM_INITDIALOG:
    case WM_QUERYDRAGICON:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: return true;
    default: return false;
    }
}

// The system's modal loop (DialogBoxParam) offers each message to WH_MSGFILTER
// hooks through IsDialogMessage; this hook lets PreTranslateMessage see it.
thread_local HHOOK t_filterHook = nullptr;
thread_local int t_modalDepth = 0;
thread_local bool t_inFilter = false;

LRESULT CALLBACK ModalMessageFilter(int code, WPARAM wp, LPARAM lp) {
    // A dialog's own PreTranslateMessage calls IsDialogMessage, which calls this hook again.
    if (code == MSGF_DIALOGBOX && !t_inFilter) {
        t_inFilter = true;
        const bool consumed = PreTranslateThroughParents(reinterpret_cast<MSG *>(lp));
        t_inFilter = false;
        // TRUE makes the IsDialogMessage call that ran the hook report the message as processed,
        // so the modal loop does not dispatch it again.
        if (consumed) return TRUE;
    }
    return ::CallNextHookEx(nullptr, code, wp, lp);
}

class ModalFilterScope {
public:
    ModalFilterScope() {
        // Only the outermost dialog on the thread installs the hook: depth 0 to 1 sets it, a
        // nested 1 to 2 does not, and it goes when the count returns to 0. A second hook would
        // offer each message twice.
        if (t_modalDepth++ == 0)
            t_filterHook = ::SetWindowsHookExW(WH_MSGFILTER, ModalMessageFilter, nullptr, ::GetCurrentThreadId());
    }
    ~ModalFilterScope() {
        if (--t_modalDepth == 0 && t_filterHook) {
            ::UnhookWindowsHookEx(t_filterHook);
            t_filterHook = nullptr;
        }
    }
    ModalFilterScope(const ModalFilterScope &) = delete;
    ModalFilterScope &operator=(const ModalFilterScope &) = delete;
};

} // namespace

CDialog::CDialog(UINT templateId, CWnd *parent) : m_templateId(templateId), m_pParent(parent) {}

CDialog::CDialog(const DLGTEMPLATE *dialogTemplate, CWnd *parent) : m_template(dialogTemplate), m_pParent(parent) {}

CDialog::~CDialog() {
    if (m_hWnd) {
        // The window must not reach this object any more while it goes away.
        HWND wnd = m_hWnd;
        // The derived part of the object is already gone here, so its WM_DESTROY handling does not
        // run; a dialog that needs it must be destroyed earlier.
        UnbindPermanent();
        ::DestroyWindow(wnd);
    }
}

INT_PTR CDialog::DoModal() {
    if (m_hWnd) return -1;
    // Set before the window exists, because OnInitDialog runs inside the creating call and may
    // already call EndDialog, which chooses by this flag.
    m_modal = true;
    ModalFilterScope filter;
    HINSTANCE inst = ::GetModuleHandleW(nullptr);
    const LPARAM self = reinterpret_cast<LPARAM>(this);
    if (m_template) return ::DialogBoxIndirectParamW(inst, m_template, ParentHandle(), DialogProc, self);
    return ::DialogBoxParamW(inst, MAKEINTRESOURCEW(m_templateId), ParentHandle(), DialogProc, self);
}

bool CDialog::Create(UINT templateId, CWnd *parent) {
    if (m_hWnd) return false;
    m_templateId = templateId;
    // DoModal prefers a template pointer over an id, so an old pointer would win over the new id.
    m_template = nullptr;
    m_pParent = parent;
    m_modal = false;
    return ::CreateDialogParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templateId), ParentHandle(), DialogProc,
                                reinterpret_cast<LPARAM>(this)) != nullptr;
}

bool CDialog::CreateIndirect(const DLGTEMPLATE *dialogTemplate, CWnd *parent) {
    if (m_hWnd) return false;
    m_template = dialogTemplate;
    m_pParent = parent;
    m_modal = false;
    return ::CreateDialogIndirectParamW(::GetModuleHandleW(nullptr), dialogTemplate, ParentHandle(), DialogProc,
                                        reinterpret_cast<LPARAM>(this)) != nullptr;
}

BOOL CDialog::DestroyWindow() { return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE; }

void CDialog::EndDialog(INT_PTR result) {
    if (!m_hWnd) return;
    // The system's EndDialog only marks the modal loop to end, and the window outlives the call; a
    // modeless dialog is destroyed before DestroyWindow returns.
    if (m_modal)
        ::EndDialog(m_hWnd, result);
    else
        DestroyWindow();
}

INT_PTR CALLBACK CDialog::DialogProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
    // Messages before WM_INITDIALOG (WM_SETFONT) find no object yet.
    CDialog *self = nullptr;
    if (msg == WM_INITDIALOG) {
        self = reinterpret_cast<CDialog *>(lp);
        self->BindPermanent(wnd);
    } else {
        self = static_cast<CDialog *>(FromHandlePermanent(wnd));
    }
    if (!self) return FALSE;

    LRESULT result = 0;
    bool handled = false;
    // An exception must not unwind through the system's frames that called this procedure.
    try {
        handled = self->OnMessage(msg, wp, lp, result);
    } catch (...) {
        // The dialog manager's default handling takes over.
        ReportSwallowedException("a dialog procedure");
        handled = false;
    }
    // Unbinds even when an override kept the message from CDialog::OnMessage. The object is still
    // used here, so a WM_NCDESTROY handler must not delete it.
    if (msg == WM_NCDESTROY) self->UnbindPermanent();
    if (!handled) return FALSE;
    if (ReturnsAnswerDirectly(msg)) return static_cast<INT_PTR>(result);
    ::SetWindowLongPtrW(wnd, DWLP_MSGRESULT, result);
    // TRUE only says the message was handled; a WM_NOTIFY answer of 32 reaches the control through
    // DWLP_MSGRESULT.
    return TRUE;
}

bool CDialog::ReflectToChild(HWND child, UINT msg, WPARAM wp, LPARAM lp, LRESULT &result) {
    CWnd *obj = FromHandlePermanent(child);
    // An unbound control yields no object, and the dialog itself is ruled out, so its own messages
    // are not sent back to it.
    return obj && obj != this && obj->OnChildNotify(msg, wp, lp, result);
}

bool CDialog::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT &result) {
    switch (msg) {
    // OnInitDialog's FALSE must reach the dialog manager as the return value, or the focus it set
    // would be moved.
    case WM_INITDIALOG: result = OnInitDialog(); return true;
    case WM_COMMAND:
        if (lp && ReflectToChild(reinterpret_cast<HWND>(lp), msg, wp, lp, result)) return true;
        if (!OnCommand(HIWORD(wp), LOWORD(wp), lp)) return false;
        result = 0;
        return true;
    case WM_NOTIFY: return ReflectToChild(reinterpret_cast<const NMHDR *>(lp)->hwndFrom, msg, wp, lp, result);
    case WM_DRAWITEM: {
        const auto *item = reinterpret_cast<const DRAWITEMSTRUCT *>(lp);
        // For a menu, hwndItem holds a menu handle, not a window.
        return item->CtlType != ODT_MENU && ReflectToChild(item->hwndItem, msg, wp, lp, result);
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: return ReflectToChild(reinterpret_cast<HWND>(lp), msg, wp, lp, result);
    case WM_NCDESTROY: UnbindPermanent(); return false;
    default: return false;
    }
}

// A button click has code 0 and a handle, an accelerator code 1 and no handle: both pass. An
// edit's EN_CHANGE has a handle and a nonzero code, and is left unhandled.
bool CDialog::OnCommand(UINT code, UINT id, LPARAM lp) {
    // Menus and accelerators come without a control; a control's other notifications are not clicks.
    if (code != BN_CLICKED && lp != 0) return false;
    return OnButtonClicked(id);
}

bool CDialog::OnButtonClicked(UINT id) {
    switch (id) {
    case IDOK: OnOK(); return true;
    case IDCANCEL: OnCancel(); return true;
    default: return false;
    }
}

// An override keeps the dialog open by not calling this.
void CDialog::OnOK() { EndDialog(IDOK); }

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

// TRUE means IsDialogMessage has already dispatched the message, so the caller must not do so
// again.
BOOL CDialog::PreTranslateMessage(MSG *msg) { return m_hWnd && ::IsDialogMessageW(m_hWnd, msg); }
