/*
 * Attaches C++ objects to controls of a live dialog and checks that messages reach the object
 * first, that unhandled ones go on to the control's own procedure, and that detaching restores
 * that procedure. A Spy object records what it sees and can be switched to throw, to take clicks
 * or to supply a brush. The fixture makes a new host dialog for each test and stores the edit's
 * procedure before anything is subclassed, as the value to compare with later. Notifications that
 * Windows sends to the dialog are expected to be offered to the child object first, and to the
 * dialog only if the child does not take them.
 */
#include "classlib/Dialog.h"
#include "classlib/Handles.h"
#include "support/Harness.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

using gmtest::DialogTemplate;

namespace {

constexpr int kOwnerDrawn = 100;
constexpr int kLink = 101;
constexpr int kSubclassEdit = 102;
constexpr int kPlain = 103;
// A message the edit control does not know: it answers 0 by itself, so a reply of 77 proves that
// Spy was asked.
constexpr UINT kPing = WM_APP + 7;

// The styles matter: BS_OWNERDRAW makes the button ask its parent for drawing, and without
// SS_NOTIFY the static control would send no click notifications.
DialogTemplate SubclassTemplate() {
    DialogTemplate t(L"Subclass test", 200, 100);
    t.Add(kOwnerDrawn, L"Button", L"Drawn", BS_OWNERDRAW, 10, 10, 60, 20)
        .Add(kLink, L"Static", L"link", SS_NOTIFY, 10, 40, 60, 10)
        .Add(kSubclassEdit, L"Edit", L"", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 80, 10, 100, 12)
        .Add(kPlain, L"Button", L"Plain", BS_PUSHBUTTON, 80, 40, 50, 14)
        .Add(IDOK, L"Button", L"OK", BS_DEFPUSHBUTTON, 80, 70, 50, 14);
    return t;
}

// Records the commands that reach the dialog itself.
class SubclassHost : public CDialog {
public:
    explicit SubclassHost(const DLGTEMPLATE *t) : CDialog(t) {}
    std::vector<int> commands;
    // Only clicks that no child object has taken get here, which is what the notification test
    // counts on.
    bool OnButtonClicked(UINT id) override {
        commands.push_back(static_cast<int>(id));
        return CDialog::OnButtonClicked(id);
    }
};

// With its switches off it records messages and passes nearly everything on; kPing, drawing
// requests and the X key it handles in any case. Tests set the public fields directly and read the
// counters afterwards.
class Spy : public CWnd {
public:
    int preSubclassCalls = 0;
    bool boundBeforeFirstMessage = false;
    // Each message that reached WindowProc, in order and with repeats. Tests clear it when only
    // later messages are to count.
    std::vector<UINT> seen;
    int drawItems = 0;
    HWND drawnItem = nullptr;
    bool throwOnSetText = false;
    bool consumeClicks = false;
    int clicksConsumed = 0;
    int keysTaken = 0;
    // Borrowed: the test that sets it owns the brush and keeps it alive. Null leaves colours to
    // the base class.
    HBRUSH brush = nullptr;

    bool Saw(UINT msg) const { return std::find(seen.begin(), seen.end(), msg) != seen.end(); }

    void PreSubclassWindow() override {
        ++preSubclassCalls;
        // True only if the handle is set, the handle map already leads to this object and no
        // message has come in yet. Code in PreSubclassWindow may therefore use the window.
        boundBeforeFirstMessage = m_hWnd != nullptr && FromHandlePermanent(m_hWnd) == this && seen.empty();
    }
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
        // Recorded before anything else, so messages that are answered here or end in an exception
        // are in the list too.
        seen.push_back(msg);
        if (msg == kPing) return 77;
        // Limited to one message, so a test can still send kPing afterwards and see whether the
        // object is attached.
        if (msg == WM_SETTEXT && throwOnSetText) throw std::runtime_error("handler failure");
        return CWnd::WindowProc(msg, wp, lp);
    }
    void DrawItem(LPDRAWITEMSTRUCT item) override {
        ++drawItems;
        drawnItem = item->hwndItem;
        gm::Brush green(::CreateSolidBrush(RGB(0, 200, 0)));
        ::FillRect(item->hDC, &item->rcItem, green.get());
    }
    bool OnChildNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT &result) override {
        // STN_CLICKED and BN_CLICKED are the same code: only the link takes its clicks.
        if (msg == WM_COMMAND && HIWORD(wp) == STN_CLICKED && consumeClicks) {
            // Counted only when the click is taken, and the true returned below keeps the dialog
            // from getting it.
            ++clicksConsumed;
            result = 0;
            return true;
        }
        if (msg == WM_CTLCOLORSTATIC && brush) {
            // The reply to a WM_CTLCOLOR message is the brush handle itself, so it travels back as
            // the message result.
            result = reinterpret_cast<LRESULT>(brush);
            return true;
        }
        return CWnd::OnChildNotify(msg, wp, lp, result);
    }
    BOOL PreTranslateMessage(MSG *msg) override {
        // For letters the virtual-key code equals the capital letter's character code, so 'X' can
        // be compared directly.
        if (msg->message == WM_KEYDOWN && msg->wParam == 'X') {
            ++keysTaken;
            return TRUE;
        }
        return FALSE;
    }
};

// The dialog the tests subclass controls of, made for each test; edit is its
// edit control and originalProc that control's own window procedure.
class SubclassTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.CreateIndirect(t.Get()));
        edit = host.GetDlgItem(kSubclassEdit);
        // Read before any test subclasses the control; taken later it would be the subclass
        // procedure, and the comparisons would prove nothing.
        originalProc = ::GetWindowLongPtrW(edit, GWLP_WNDPROC);
    }

    // Must stay declared before host: members are initialised in this order, and host's
    // initialiser calls t.Get().
    const DialogTemplate t = SubclassTemplate();
    SubclassHost host{t.Get()};
    HWND edit = nullptr;
    LONG_PTR originalProc = 0;
};

} // namespace

TEST_F(SubclassTest, SubclassedControlSeesItsMessagesAndDefaultReachesTheOriginal) {

    Spy spy;
    ASSERT_TRUE(spy.SubclassDlgItem(kSubclassEdit, &host));
    EXPECT_EQ(spy.preSubclassCalls, 1);
    EXPECT_TRUE(spy.boundBeforeFirstMessage);
    EXPECT_EQ(spy.m_hWnd, edit);
    EXPECT_EQ(CWnd::FromHandlePermanent(edit), &spy);

    EXPECT_EQ(::SendMessageW(edit, kPing, 0, 0), 77);
    ::SetWindowTextW(edit, L"typed");
    EXPECT_TRUE(spy.Saw(WM_SETTEXT));
    EXPECT_EQ(spy.GetWindowText(), L"typed");
    // Calling the default directly asks the edit control behind the object, which counts the five
    // characters of "typed".
    EXPECT_EQ(spy.DefWindowProc(WM_GETTEXTLENGTH, 0, 0), 5);

    Spy second;
    // A window belongs to one object at a time. The second attempt is refused before
    // PreSubclassWindow is called, and the first object stays attached.
    EXPECT_FALSE(second.SubclassWindow(edit));
    EXPECT_EQ(second.preSubclassCalls, 0);

    EXPECT_EQ(spy.UnsubclassWindow(), edit);
    // Spy was the only subclass, so leaving puts back the very procedure the control had at the
    // start.
    EXPECT_EQ(::GetWindowLongPtrW(edit, GWLP_WNDPROC), originalProc);
    EXPECT_EQ(CWnd::FromHandlePermanent(edit), nullptr);
    // Emptied so that the check below covers only what comes after detaching.
    spy.seen.clear();
    EXPECT_EQ(::SendMessageW(edit, kPing, 0, 0), 0);
    EXPECT_TRUE(spy.seen.empty());
}

namespace {
// Differs from kPing so that the later subclass can answer it itself, while kPing still travels on
// to Spy.
constexpr UINT kLaterPing = WM_APP + 21;

// A subclass another component sets after ours, through the same comctl32 chain.
LRESULT CALLBACK LaterSubclass(HWND wnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR seen) {
    // The reference data is the address of the test's counter, so that variable must outlive the
    // subclass; the test removes the subclass before it ends.
    ++*reinterpret_cast<int *>(seen);
    if (msg == kLaterPing) return 99;
    return ::DefSubclassProc(wnd, msg, wp, lp);
}
} // namespace

TEST_F(SubclassTest, LeavingKeepsWhoeverSubclassedAfterUs) {

    Spy spy;
    ASSERT_TRUE(spy.SubclassWindow(edit));
    int laterSeen = 0;
    // The procedure and the id 7 together name this subclass, and RemoveWindowSubclass below needs
    // the same pair.
    ASSERT_TRUE(::SetWindowSubclass(edit, LaterSubclass, 7, reinterpret_cast<DWORD_PTR>(&laterSeen)));
    // Both see a message: the later one first, then ours, then the edit's own.
    EXPECT_EQ(::SendMessageW(edit, kPing, 0, 0), 77);
    EXPECT_EQ(laterSeen, 1);
    EXPECT_TRUE(spy.Saw(kPing));

    // Writing the saved window procedure back at this point would cut the later subclass off. The
    // messages below show that it still gets its turn while Spy gets none.
    EXPECT_EQ(spy.UnsubclassWindow(), edit);
    spy.seen.clear();
    EXPECT_EQ(::SendMessageW(edit, kLaterPing, 0, 0), 99);
    // One for kPing and one for kLaterPing; detaching Spy must not have sent the window anything
    // in between.
    EXPECT_EQ(laterSeen, 2);
    ::SetWindowTextW(edit, L"still an edit");
    EXPECT_EQ(gmtest::WindowText(edit), L"still an edit");
    EXPECT_TRUE(spy.seen.empty());

    ASSERT_TRUE(::RemoveWindowSubclass(edit, LaterSubclass, 7));
    // Only when the last subclass has gone does the control have its first procedure back.
    EXPECT_EQ(::GetWindowLongPtrW(edit, GWLP_WNDPROC), originalProc);
}

TEST_F(SubclassTest, ExceptionInAHandlerFallsBackToTheOriginalProcedure) {
    Spy spy;
    ASSERT_TRUE(spy.SubclassDlgItem(kSubclassEdit, &host));
    spy.throwOnSetText = true;
    // The handler throws on this message, yet the call succeeds and the text arrives: the
    // exception stays inside the class layer, and the edit's own procedure does the work.
    EXPECT_TRUE(::SetWindowTextW(spy.m_hWnd, L"still set"));
    EXPECT_EQ(spy.GetWindowText(), L"still set");
    // The failure must not detach the object, so it still answers.
    EXPECT_EQ(::SendMessageW(spy.m_hWnd, kPing, 0, 0), 77);
}

TEST_F(SubclassTest, OwnerDrawnButtonIsDrawnByItsObject) {
    Spy spy;
    // Windows sends the drawing request to the dialog, not to the button; the dialog has to hand
    // it on to the object attached here.
    ASSERT_TRUE(spy.SubclassDlgItem(kOwnerDrawn, &host));
    ::RedrawWindow(spy.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    // Not an exact count, since a window may be asked to paint more than once.
    EXPECT_GT(spy.drawItems, 0);
    EXPECT_EQ(spy.drawnItem, spy.m_hWnd);

    // What DrawItem painted is what the window shows.
    const gmtest::PixelGrid pixels = gmtest::CaptureClient(spy.m_hWnd);
    ASSERT_FALSE(pixels.Empty());
    EXPECT_EQ(pixels.GetPixel(pixels.Width() / 2, pixels.Height() / 2), RGB(0, 200, 0));
}

TEST_F(SubclassTest, ChildConsumesItsOwnNotificationsAndColours) {
    Spy link, plain;
    gm::Brush brush(::CreateSolidBrush(RGB(1, 2, 3)));
    link.brush = brush.get();
    link.consumeClicks = true;
    // Both controls are subclassed, but only link has consumeClicks set, so the same code, 0, is
    // taken by one and left alone by the other.
    ASSERT_TRUE(link.SubclassDlgItem(kLink, &host));
    ASSERT_TRUE(plain.SubclassDlgItem(kPlain, &host));

    gmtest::ClickAt(link.m_hWnd, POINT{2, 2});
    EXPECT_EQ(link.clicksConsumed, 1);
    EXPECT_TRUE(gmtest::ClickButton(host.m_hWnd, kPlain));
    // The link took its click; the plain button's click goes on to the dialog.
    EXPECT_EQ(host.commands, std::vector<int>{kPlain});

    gm::WindowDC dc(link.m_hWnd);
    // Sent to the dialog, as a static control does before it paints. The dialog has no brush of
    // its own here, so the reply shows that link was asked.
    EXPECT_EQ(::SendMessageW(host.m_hWnd, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc.get()),
                             reinterpret_cast<LPARAM>(link.m_hWnd)),
              reinterpret_cast<LRESULT>(brush.get()));
}

TEST_F(SubclassTest, DestroyingTheWindowOrTheObjectUnsubclasses) {
    Spy spy;
    {
        // A second dialog, so that the fixture's own edit is still there for the other half of the
        // test.
        SubclassHost other(t.Get());
        ASSERT_TRUE(other.CreateIndirect(t.Get()));
        ASSERT_TRUE(spy.SubclassDlgItem(kSubclassEdit, &other));
        ASSERT_TRUE(other.DestroyWindow());
    }
    // The last message a window gets. It must still reach the object, and only then is the handle
    // dropped.
    EXPECT_TRUE(spy.Saw(WM_NCDESTROY));
    EXPECT_EQ(spy.m_hWnd, nullptr);

    {
        Spy shortLived;
        // Here the object goes first. Its destructor may only detach: the window belongs to the
        // dialog and has to go on working.
        ASSERT_TRUE(shortLived.SubclassWindow(edit));
    }
    EXPECT_EQ(::GetWindowLongPtrW(edit, GWLP_WNDPROC), originalProc);
    EXPECT_EQ(CWnd::FromHandlePermanent(edit), nullptr);
    ::SetWindowTextW(edit, L"fine");
    EXPECT_EQ(gmtest::WindowText(edit), L"fine");
}

TEST(SubclassModalTest, ChildFiltersKeysInsideAModalLoop) {
    const DialogTemplate t = SubclassTemplate();
    class Modal : public CDialog {
    public:
        using CDialog::CDialog;
        Spy edit;
        BOOL OnInitDialog() override {
            // Subclassed during initialisation, so the object is in place before the modal loop
            // handles the first key.
            edit.SubclassDlgItem(kSubclassEdit, this);
            return TRUE;
        }
    } dlg(t.Get());

    // The keys are posted because child filters are asked only for messages that the loop takes
    // from the queue.
    gmtest::DialogAnswerer answerer(nullptr, [](HWND d) {
        const HWND edit = ::GetDlgItem(d, kSubclassEdit);
        ::PostMessageW(edit, WM_KEYDOWN, 'X', 0);
        ::PostMessageW(edit, WM_KEYDOWN, 'Y', 0);
        // Posted too, so that it comes after the keys.
        return ::PostMessageW(::GetDlgItem(d, IDOK), BM_CLICK, 0, 0) != 0;
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(answerer.Finish());
    EXPECT_EQ(dlg.edit.keysTaken, 1);
    // 'X' never reached the control; 'Y' did.
    EXPECT_EQ(std::count(dlg.edit.seen.begin(), dlg.edit.seen.end(), static_cast<UINT>(WM_KEYDOWN)), 1);
}
