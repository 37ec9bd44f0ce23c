/*
 * Puts real dialogs on the screen from a template built in memory and checks which hooks the class
 * layer calls, in which order, and what result comes back. A recording subclass of CDialog notes
 * its hooks in a vector, which the tests compare with an expected list. In the modal tests a
 * DialogAnswerer made before DoModal plays the user, because DoModal returns only once the dialog
 * has ended. The modeless tests create the window themselves and drive it with clicks and sent
 * messages. A window handle needed after the dialog has gone is copied first, since the object's
 * own handle is cleared.
 */
#include "classlib/Controls.h"
#include "classlib/Dialog.h"
#include "support/Harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

using gmtest::DialogAnswerer;
using gmtest::DialogTemplate;

namespace {

constexpr int kActionButton = 1001;
constexpr int kThrowButton = 1002;
constexpr int kEdit = 1003;
// Numbers from WM_APP up are left to applications, so no system message can reach the matching
// case in OnMessage by accident.
constexpr UINT kAskValue = WM_APP + 10;

// Each test keeps the returned template in a local declared before its dialogs, because the
// dialogs are given a pointer taken from it with Get().
DialogTemplate DialogTestTemplate() {
    DialogTemplate t(L"Class layer test", 200, 100);
    t.Add(IDOK, L"Button", L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 10, 70, 50, 14)
        .Add(IDCANCEL, L"Button", L"Cancel", BS_PUSHBUTTON | WS_TABSTOP, 70, 70, 50, 14)
        .Add(kActionButton, L"Button", L"Action", BS_PUSHBUTTON | WS_TABSTOP, 130, 70, 50, 14)
        .Add(kThrowButton, L"Button", L"Throw", BS_PUSHBUTTON | WS_TABSTOP, 130, 50, 50, 14)
        .Add(kEdit, L"Edit", L"start", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 10, 10, 100, 12);
    return t;
}

// Records what the class layer calls, in order.
class RecordingDialog : public CDialog {
public:
    explicit RecordingDialog(const DLGTEMPLATE *t, CWnd *parent = nullptr) : CDialog(t, parent) {}

    // Compared as a whole list, so an extra, repeated or misplaced call fails a test just as a
    // missing one does.
    std::vector<std::wstring> calls;
    std::vector<UINT> notifications; // codes the edit sent
    // A copy taken while the window exists, so that it can still be checked after DoModal has
    // returned.
    std::wstring editTextAtInit;
    CEdit m_edit;

    BOOL OnInitDialog() override {
        calls.push_back(L"init");
        // The member has to be tied to its control before the next line can read the text through
        // it.
        Bind(m_edit, kEdit);
        editTextAtInit = m_edit.GetWindowText();
        return TRUE;
    }
    bool OnCommand(UINT code, UINT id, LPARAM lp) override {
        if (id == kEdit) notifications.push_back(code);
        // Recording does not claim the command: it still goes to the base class, whose routing is
        // what the tests look at.
        return CDialog::OnCommand(code, id, lp);
    }
    bool OnButtonClicked(UINT id) override {
        switch (id) {
        case kActionButton: calls.push_back(L"action"); return true;
        // The name goes in before the throw, so the list proves that the handler ran although it
        // did not return.
        case kThrowButton: calls.push_back(L"throw"); throw std::runtime_error("handler failure");
        default: return CDialog::OnButtonClicked(id);
        }
    }
    bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT &result) override {
        switch (msg) {
        // True means that result holds the answer. The two messages have different answers, so one
        // cannot pass for the other.
        case kAskValue: result = 1234; return true;
        case WM_QUERYDRAGICON: result = 4321; return true;
        default: return CDialog::OnMessage(msg, wp, lp, result);
        }
    }
    void OnOK() override {
        // Recorded ahead of the base call, which ends or destroys the dialog.
        calls.push_back(L"ok");
        CDialog::OnOK();
    }
    void OnCancel() override {
        calls.push_back(L"cancel");
        CDialog::OnCancel();
    }
    BOOL PreTranslateMessage(MSG *msg) override {
        // F5 anywhere in the dialog ends it with 42, before the dialog manager sees it.
        if (msg->message == WM_KEYDOWN && msg->wParam == VK_F5) {
            calls.push_back(L"f5");
            // 42 is neither IDOK (1) nor IDCANCEL (2), so when DoModal returns it, the result came
            // from here and not from a button.
            EndDialog(42);
            return TRUE;
        }
        return CDialog::PreTranslateMessage(msg);
    }
};

// One row of the modal test: user acts on the dialog's window and tells whether it managed to,
// expected is what DoModal must return, and calls is the complete list of hooks.
struct ModalCase {
    const char *name;
    std::function<bool(HWND)> user;
    INT_PTR expected;
    std::vector<std::wstring> calls;
};

} // namespace

TEST(DialogTest, ModalDialogRoutesCommandsAndEndsWithTheirResult) {
    const DialogTemplate t = DialogTestTemplate();
    // The id is captured by value, because the inner lambda is run long after this call has
    // returned.
    auto click = [](int id) { return [id](HWND dlg) { return gmtest::ClickButton(dlg, id); }; };
    // The key is posted, not sent: only a message that the modal loop takes from the queue passes
    // PreTranslateMessage and the dialog manager. A sent one would go straight to the edit's
    // window procedure.
    auto key = [](WPARAM vk) {
        return [vk](HWND dlg) { return ::PostMessageW(::GetDlgItem(dlg, kEdit), WM_KEYDOWN, vk, 0) != 0; };
    };
    // Escape and the close box have no button click behind them, yet must arrive as a cancel: the
    // list is init, cancel and the result IDCANCEL. In the last row the exception must not end the
    // dialog, so the OK click after it still works and gives init, throw, ok.
    const ModalCase cases[] = {
        {"OK button", click(IDOK), IDOK, {L"init", L"ok"}},
        {"Cancel button", click(IDCANCEL), IDCANCEL, {L"init", L"cancel"}},
        {"Escape key in the edit", key(VK_ESCAPE), IDCANCEL, {L"init", L"cancel"}},
        {"close box",
         [](HWND dlg) { return ::PostMessageW(dlg, WM_SYSCOMMAND, SC_CLOSE, 0) != 0; },
         IDCANCEL,
         {L"init", L"cancel"}},
        {"own button, then OK",
         [&](HWND dlg) { return gmtest::ClickButton(dlg, kActionButton) && gmtest::ClickButton(dlg, IDOK); },
         IDOK,
         {L"init", L"action", L"ok"}},
        {"key taken by PreTranslateMessage", key(VK_F5), 42, {L"init", L"f5"}},
        {"throwing handler, then OK",
         [&](HWND dlg) { return gmtest::ClickButton(dlg, kThrowButton) && gmtest::ClickButton(dlg, IDOK); },
         IDOK,
         {L"init", L"throw", L"ok"}},
    };
    for (const ModalCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A new dialog for each row, so calls starts empty and no row sees what an earlier one
        // left.
        RecordingDialog dlg(t.Get());
        // Has to exist before DoModal, which keeps this function waiting until the dialog ends.
        DialogAnswerer answerer(nullptr, c.user);
        const INT_PTR result = dlg.DoModal();
        EXPECT_TRUE(answerer.Finish());
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(dlg.calls, c.calls);
        EXPECT_EQ(dlg.editTextAtInit, L"start");
        // The object outlives its window here and must not keep the handle of a window that is
        // gone.
        EXPECT_EQ(dlg.m_hWnd, nullptr);
    }
}

TEST(DialogTest, OwnerIsTheParentWindowAndAnswersTravelBack) {
    const DialogTemplate t = DialogTestTemplate();
    RecordingDialog owner(t.Get());
    // Asserted because the rest needs a real owner window: its handle is given to the answerer
    // below.
    ASSERT_TRUE(owner.CreateIndirect(t.Get()));
    RecordingDialog dlg(t.Get(), &owner);
    LRESULT asked = 0, dragIcon = 0;
    // Runs while DoModal is waiting. SendMessageW returns only with the reply, so both answers are
    // stored before the OK click ends the dialog, and they are read after Finish.
    DialogAnswerer answerer(owner.m_hWnd, [&](HWND d) {
        asked = ::SendMessageW(d, kAskValue, 0, 0);
        dragIcon = ::SendMessageW(d, WM_QUERYDRAGICON, 0, 0);
        return gmtest::ClickButton(d, IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(answerer.Finish());
    // DWLP_MSGRESULT for ordinary messages, the procedure's own return for WM_QUERYDRAGICON.
    EXPECT_EQ(asked, 1234);
    EXPECT_EQ(dragIcon, 4321);
}

TEST(DialogTest, ModelessDialogIsFoundByHandleAndDestroyedByOK) {
    const DialogTemplate t = DialogTestTemplate();
    RecordingDialog dlg(t.Get());
    ASSERT_TRUE(dlg.CreateIndirect(t.Get()));
    ASSERT_NE(dlg.m_hWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(dlg.m_hWnd), &dlg);
    EXPECT_EQ(dlg.calls, std::vector<std::wstring>{L"init"});

    // Copied now, because m_hWnd is null after the OK click and IsWindow still needs the old
    // value.
    const HWND wnd = dlg.m_hWnd;
    EXPECT_TRUE(gmtest::ClickButton(wnd, kActionButton));
    EXPECT_TRUE(gmtest::ClickButton(wnd, IDOK));
    // There is no modal loop to leave here, so OK has to destroy the window itself.
    EXPECT_FALSE(::IsWindow(wnd));
    EXPECT_EQ(dlg.m_hWnd, nullptr);
    EXPECT_EQ(dlg.calls, (std::vector<std::wstring>{L"init", L"action", L"ok"}));
}

// WM_COMMAND carries the id in the low word and the notification code in the high word. BN_CLICKED
// is 0 while BN_SETFOCUS is 6, so MAKEWPARAM(kActionButton, 6) names the button but must not reach
// OnButtonClicked.
TEST(DialogTest, CommandsReachTypedHooksAndOnlyClicksAreClicks) {
    const DialogTemplate t = DialogTestTemplate();
    RecordingDialog dlg(t.Get());
    ASSERT_TRUE(dlg.CreateIndirect(t.Get()));
    const HWND wnd = dlg.m_hWnd;
    const HWND action = ::GetDlgItem(wnd, kActionButton);

    // A button's other notifications are not clicks.
    ::SendMessageW(wnd, WM_COMMAND, MAKEWPARAM(kActionButton, BN_SETFOCUS), reinterpret_cast<LPARAM>(action));
    ::SendMessageW(wnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_KILLFOCUS), reinterpret_cast<LPARAM>(::GetDlgItem(wnd, IDOK)));
    EXPECT_EQ(dlg.calls, std::vector<std::wstring>{L"init"});
    EXPECT_TRUE(::IsWindow(wnd));

    // A control's notification arrives with its code and id.
    gmtest::TypeText(::GetDlgItem(wnd, kEdit), L"typed");
    // Searched for, not compared as a list, because an edit sends other codes too while text is
    // typed, such as EN_UPDATE.
    EXPECT_NE(std::find(dlg.notifications.begin(), dlg.notifications.end(), static_cast<UINT>(EN_CHANGE)),
              dlg.notifications.end());
    EXPECT_EQ(dlg.calls, std::vector<std::wstring>{L"init"});

    // An accelerator (code 1, no control) and a menu item (code 0) are clicks.
    ::SendMessageW(wnd, WM_COMMAND, MAKEWPARAM(kActionButton, 1), 0);
    ::SendMessageW(wnd, WM_COMMAND, MAKEWPARAM(kActionButton, 0), 0);
    EXPECT_EQ(dlg.calls, (std::vector<std::wstring>{L"init", L"action", L"action"}));
    ::SendMessageW(wnd, WM_COMMAND, MAKEWPARAM(IDOK, 1), 0);
    EXPECT_FALSE(::IsWindow(wnd));
    EXPECT_EQ(dlg.calls.back(), L"ok");
}

TEST(DialogTest, DestroyingTheObjectDestroysItsModelessWindow) {
    const DialogTemplate t = DialogTestTemplate();
    // Declared outside the block so that the handle can still be tested once the dialog object has
    // been destroyed.
    HWND wnd = nullptr;
    {
        RecordingDialog dlg(t.Get());
        ASSERT_TRUE(dlg.CreateIndirect(t.Get()));
        wnd = dlg.m_hWnd;
    }
    EXPECT_FALSE(::IsWindow(wnd));
}

TEST(DialogTest, MissingTemplateFailsInsteadOfShowingNothing) {
    // The test depends on this program having no dialog resource with this id. Both ways of
    // opening it must then report failure through their return value.
    CDialog dlg(static_cast<UINT>(64999));
    EXPECT_EQ(dlg.DoModal(), -1);
    EXPECT_FALSE(dlg.Create(64999));
}
