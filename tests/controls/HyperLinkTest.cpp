// The hyperlink on the screen: its colours, hover and visited states, fitting
// to its text, the parent's background behind it, and what a click that
// cannot open its target reports.
//
// No browser ever starts: the process's HKEY_CLASSES_ROOT is replaced by an
// empty key for the whole run and by one of each test's own within it, targets
// are files that cannot be opened, and the registered command is handed to a
// recording stand-in.
#include "controls/HyperLink.h"

#include "ControlHost.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kLink = 1058;
constexpr COLORREF kLinkColor = RGB(0, 0, 238);
constexpr COLORREF kVisitedColor = RGB(85, 26, 139);
constexpr COLORREF kHoverColor = RGB(255, 0, 0);

// HKEY_CLASSES_ROOT of this process, replaced by an empty volatile key of its
// own (RegOverridePredefKey) for the life of the object. Replacements nest: each
// has a key of its own, its end puts back the one it replaced, and only the
// outermost, which lives for the whole run (ClassesRootForTheRun), gives back
// the real mapping, once. So no click in any test reaches the real associations.
class ClassesRoot {
public:
    ClassesRoot() {
        static int next = 0;
        m_path = L"Software\\GlyphmintTests\\" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                 std::to_wstring(next++);
        ::RegDeleteTreeW(HKEY_CURRENT_USER, m_path.c_str());
        ::RegCreateKeyExW(HKEY_CURRENT_USER, (m_path + L"\\Classes").c_str(), 0, nullptr, REG_OPTION_VOLATILE,
                          KEY_ALL_ACCESS, nullptr, &m_key, nullptr);
        if (m_key && ::RegOverridePredefKey(HKEY_CLASSES_ROOT, m_key) == ERROR_SUCCESS) {
            m_outer = s_innermost;
            s_innermost = this;
            m_installed = true;
        }
    }
    ~ClassesRoot() {
        if (m_installed) {
            ::RegOverridePredefKey(HKEY_CLASSES_ROOT, m_outer ? m_outer->m_key : nullptr);
            s_innermost = m_outer;
        }
        if (m_key) ::RegCloseKey(m_key);
        ::RegDeleteTreeW(HKEY_CURRENT_USER, m_path.c_str());
    }
    ClassesRoot(const ClassesRoot &) = delete;
    ClassesRoot &operator=(const ClassesRoot &) = delete;

    bool ok() const { return m_installed && s_innermost == this; }
    // Sets the default value of a key under the replaced HKEY_CLASSES_ROOT.
    bool SetDefault(const wchar_t *subKey, const std::wstring &value) {
        HKEY key = nullptr;
        if (::RegCreateKeyExW(m_key, subKey, 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
            ERROR_SUCCESS)
            return false;
        const LSTATUS st = ::RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE *>(value.c_str()),
                                            static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
        ::RegCloseKey(key);
        return st == ERROR_SUCCESS;
    }

private:
    static inline ClassesRoot *s_innermost = nullptr;
    std::wstring m_path;
    HKEY m_key = nullptr;
    ClassesRoot *m_outer = nullptr;
    bool m_installed = false;
};

// An empty HKEY_CLASSES_ROOT from the first test of the run to the last.
class ClassesRootForTheRun : public testing::Environment {
public:
    void SetUp() override {
        m_root = std::make_unique<ClassesRoot>();
        ASSERT_TRUE(m_root->ok()) << "HKEY_CLASSES_ROOT could not be replaced";
    }
    void TearDown() override { m_root.reset(); }

private:
    std::unique_ptr<ClassesRoot> m_root;
};

testing::Environment *const kClassesRootForTheRun = testing::AddGlobalTestEnvironment(new ClassesRootForTheRun);

// Stands in for WinExec: records the command line and answers a set code.
struct FakeBrowser {
    static inline std::vector<std::wstring> commands;
    static inline UINT result = ERROR_FILE_NOT_FOUND;
    static UINT Run(const std::wstring &commandLine) {
        commands.push_back(commandLine);
        return result;
    }
};

// Exposes the state the tests look at.
class TestLink : public CHyperLink {
public:
    using CHyperLink::m_hovering;
    using CHyperLink::m_trackingLeave;
    using CHyperLink::m_visited;
};

bool IsUnderlined(HFONT font) {
    LOGFONTW lf{};
    return font && ::GetObjectW(font, sizeof(lf), &lf) && lf.lfUnderline;
}

SIZE TextExtent(HWND wnd, const std::wstring &text) {
    SIZE size{};
    gm::WindowDC dc(wnd);
    gm::SelectScope font(dc.get(), reinterpret_cast<HFONT>(::SendMessageW(wnd, WM_GETFONT, 0, 0)));
    ::GetTextExtentPoint32W(dc.get(), text.c_str(), static_cast<int>(text.size()), &size);
    return size;
}

RECT RectInParent(HWND wnd) {
    RECT rc;
    ::GetWindowRect(wnd, &rc);
    ::MapWindowPoints(nullptr, ::GetParent(wnd), reinterpret_cast<POINT *>(&rc), 2);
    return rc;
}

// The widest run of one colour on any row: an underline spans the text.
int WidestRun(const gmtest::PixelGrid &px, COLORREF color) {
    int widest = 0;
    for (int y = 0; y < px.Height(); ++y) {
        int run = 0;
        for (int x = 0; x < px.Width(); ++x) {
            run = px.GetPixel(x, y) == color ? run + 1 : 0;
            widest = std::max(widest, run);
        }
    }
    return widest;
}

class HyperLinkTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_stage.Reset()) << "the stage is not the active window";
        ASSERT_TRUE(m_classes.ok());
        FakeBrowser::commands.clear();
        FakeBrowser::result = ERROR_FILE_NOT_FOUND;
        CHyperLink::SetCommandRunner(&FakeBrowser::Run);
    }

    void TearDown() override {
        m_stage.Reset();
        CHyperLink::SetCommandRunner(nullptr);
    }

    HWND AddLink(int id, const wchar_t *text, DWORD style = SS_LEFT, RECT dlu = {14, 20, 200, 28}) {
        return m_stage.Add(L"Static", id, text, style, dlu);
    }

    // The first paint after subclassing, as a dialog's first showing gives it.
    static void FirstPaint(HWND wnd) {
        ::RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }

    gmtest::PixelGrid Shot(HWND wnd) const {
        gmtest::PumpMessages();
        return gmtest::CaptureClient(wnd);
    }

    // Clicks the link and answers the message box it shows; the box's text,
    // or nothing when no box came. The box comes (or not) within the click,
    // which the watch lasts.
    std::wstring ClickAndReadError(HWND link, HICON *icon = nullptr) {
        gmtest::MessageWatch watch;
        gmtest::ClickAt(link, {1, 1});
        if (!watch.Seen()) return std::wstring();
        if (icon) *icon = watch.Icon();
        return watch.Text();
    }

    host::Stage &m_stage = host::Stage::Get();
    ClassesRoot m_classes;
    gmtest::TempDir m_dir;
};

TEST_F(HyperLinkTest, TargetAndTextStandInForEachOther) {
    TestLink fromText, fromTarget, neither;
    ASSERT_TRUE(fromText.SubclassWindow(AddLink(1060, L"http://a.example/page")));
    fromTarget.SetURL(L"http://b.example/");
    ASSERT_TRUE(fromTarget.SubclassWindow(AddLink(1061, L"", SS_LEFT, {14, 40, 200, 48})));
    ASSERT_TRUE(neither.SubclassWindow(AddLink(1062, L"", SS_LEFT, {14, 60, 200, 68})));

    EXPECT_EQ(fromText.GetURL(), L"http://a.example/page");
    EXPECT_EQ(fromTarget.GetURL(), L"http://b.example/");
    EXPECT_EQ(gmtest::WindowText(fromTarget.m_hWnd), L"http://b.example/");
    EXPECT_EQ(neither.GetURL(), L"");
    EXPECT_EQ(gmtest::WindowText(neither.m_hWnd), L"");
    // Clicks are notified from now on.
    EXPECT_TRUE(::GetWindowLongPtrW(fromText.m_hWnd, GWL_STYLE) & SS_NOTIFY);
}

struct ControlFitCase {
    const char *name;
    DWORD style;
    int extraWidth, extraHeight;                  // the control's size beyond its text's
    int moveLeft, moveRight, moveTop, moveBottom; // how each edge moves
};

TEST_F(HyperLinkTest, FitsItselfToItsText) {
    const ControlFitCase cases[] = {
        {"left, wider than its text", SS_LEFT, 9, 4, 0, -9, 0, -4},
        {"left, narrower than its text", SS_LEFT, -6, 0, 0, 6, 0, 0},
        {"right, wider than its text", SS_RIGHT, 9, 0, 9, 0, 0, 0},
        {"right, narrower than its text", SS_RIGHT, -6, 0, -6, 0, 0, 0},
        // Odd differences: half of 9 is 4 on each side, one pixel short of the text's width.
        {"centre, wider by an odd amount", SS_CENTER, 9, 0, 4, -4, 0, 0},
        {"centre, narrower by an odd amount", SS_CENTER, -9, 0, -4, 4, 0, 0},
        {"centre, vertically centred too", SS_CENTER | SS_CENTERIMAGE, 8, 7, 4, -4, 3, -3},
    };
    const std::wstring text = L"Glyphmint home page";
    int id = 1060;
    for (const ControlFitCase &c : cases) {
        const HWND wnd = AddLink(id++, text.c_str(), c.style, {14, 20, 100, 28});
        ASSERT_TRUE(wnd);
        const SIZE extent = TextExtent(wnd, text);
        ::SetWindowPos(wnd, nullptr, 30, 40, extent.cx + c.extraWidth, extent.cy + c.extraHeight,
                       SWP_NOZORDER | SWP_NOACTIVATE);
        const RECT before = RectInParent(wnd);

        CHyperLink link;
        ASSERT_TRUE(link.SubclassWindow(wnd));
        const RECT after = RectInParent(wnd);
        EXPECT_EQ(after.left - before.left, c.moveLeft) << c.name;
        EXPECT_EQ(after.right - before.right, c.moveRight) << c.name;
        EXPECT_EQ(after.top - before.top, c.moveTop) << c.name;
        EXPECT_EQ(after.bottom - before.bottom, c.moveBottom) << c.name;
        ::DestroyWindow(wnd);
    }
}

TEST_F(HyperLinkTest, ShowsTheLinkColourThenTheHoverColourUnderlinedWhileThePointerIsOver) {
    TestLink link;
    const HWND wnd = AddLink(kLink, L"Glyphmint home page");
    ASSERT_TRUE(link.SubclassWindow(wnd));
    FirstPaint(wnd);

    gmtest::PixelGrid px = Shot(wnd);
    EXPECT_TRUE(host::Contains(px, kLinkColor));
    EXPECT_FALSE(host::Contains(px, kHoverColor));
    const int plainRun = WidestRun(px, kLinkColor);

    host::MovePointerTo(host::CentreOf(wnd));
    ASSERT_TRUE(gmtest::WaitFor([&] { return link.m_hovering; }));
    px = Shot(wnd);
    EXPECT_TRUE(host::Contains(px, kHoverColor));
    EXPECT_FALSE(host::Contains(px, kLinkColor));
    EXPECT_TRUE(IsUnderlined(reinterpret_cast<HFONT>(::SendMessageW(wnd, WM_GETFONT, 0, 0))));
    // The underline runs under the whole text, far wider than any glyph.
    EXPECT_GE(WidestRun(px, kHoverColor), px.Width() - 2);
    EXPECT_LT(plainRun, px.Width() / 2);

    // Away from the link: the mouse-leave notice and the timer both see it go,
    // in either order; then the link colour and the plain font are back.
    host::MovePointerTo(host::FarCorner());
    ASSERT_TRUE(gmtest::WaitFor([&] {
        return !link.m_hovering && !link.m_trackingLeave &&
               !IsUnderlined(reinterpret_cast<HFONT>(::SendMessageW(wnd, WM_GETFONT, 0, 0)));
    }));
    px = Shot(wnd);
    EXPECT_TRUE(host::Contains(px, kLinkColor));
    EXPECT_FALSE(host::Contains(px, kHoverColor));
    EXPECT_EQ(WidestRun(px, kLinkColor), plainRun);
}

TEST_F(HyperLinkTest, PaintsTheParentsBackgroundBehindTheText) {
    CHyperLink link;
    const HWND wnd = AddLink(kLink, L"Glyphmint home page");
    ASSERT_TRUE(link.SubclassWindow(wnd));
    const COLORREF green = RGB(0, 160, 0);
    m_stage.SetBackground(green);

    const gmtest::PixelGrid px = Shot(wnd);
    EXPECT_EQ(px.GetPixel(0, 0), green);
    EXPECT_EQ(px.GetPixel(px.Width() - 1, px.Height() - 1), green);
    EXPECT_TRUE(host::Contains(px, kLinkColor));
    EXPECT_FALSE(host::Contains(px, ::GetSysColor(COLOR_3DFACE)));
}

TEST_F(HyperLinkTest, AnOpenedLinkShowsTheVisitedColourUntilAnOpenFails) {
    ASSERT_TRUE(m_classes.SetDefault(L".htm", L"GlyphmintTestPage"));
    ASSERT_TRUE(m_classes.SetDefault(L"GlyphmintTestPage\\shell\\open\\command", L"\"C:\\web\\browser.exe\" \"%1\""));
    TestLink link;
    link.SetURL(m_dir.File(L"missing-page.gmnone"));
    const HWND wnd = AddLink(kLink, L"Glyphmint home page");
    ASSERT_TRUE(link.SubclassWindow(wnd));

    FakeBrowser::result = 33;
    EXPECT_EQ(ClickAndReadError(wnd), L"");
    EXPECT_TRUE(link.m_visited);
    gmtest::PixelGrid px = Shot(wnd);
    EXPECT_TRUE(host::Contains(px, kVisitedColor));
    EXPECT_FALSE(host::Contains(px, kLinkColor));

    // Every click opens again; a failure takes the visited look back.
    FakeBrowser::result = ERROR_FILE_NOT_FOUND;
    EXPECT_NE(ClickAndReadError(wnd), L"");
    EXPECT_FALSE(link.m_visited);
    ::InvalidateRect(wnd, nullptr, TRUE);
    px = Shot(wnd);
    EXPECT_TRUE(host::Contains(px, kLinkColor));
    EXPECT_FALSE(host::Contains(px, kVisitedColor));
    EXPECT_EQ(FakeBrowser::commands.size(), 2u);
}

TEST_F(HyperLinkTest, AFailedOpenSaysWhyInAnExclamationBox) {
    // Real failures of the shell: a file that is not there, and one no program is registered for.
    const std::wstring missing = m_dir.File(L"missing-page.gmnone");
    const std::wstring unknownType = m_dir.File(L"page.gmnone");
    ASSERT_TRUE(gmtest::WriteBytes(unknownType, "<html></html>"));

    struct ErrorCase {
        const char *name;
        std::wstring target;
        bool registered; // ".htm" names a command, run by the stand-in
        UINT browserResult;
        const wchar_t *text;
    };
    const ErrorCase cases[] = {
        {"file not found, nothing registered", missing, false, 0, L"The specified file was not found."},
        {"no association, nothing registered", unknownType, false, 0,
         L"There is no application associated\nwith the given filename extension."},
        {"registered command reports a sharing violation", missing, true, 26, L"A sharing violation occurred. "},
        {"registered command fails with a code of no text", missing, true, 7, L"Unknown Error (7) occurred."},
    };
    for (const ErrorCase &c : cases) {
        ClassesRoot classes;
        if (c.registered) {
            ASSERT_TRUE(classes.SetDefault(L".htm", L"GlyphmintTestPage"));
            ASSERT_TRUE(classes.SetDefault(L"GlyphmintTestPage\\shell\\open\\command", L"browser.exe \"%1\" -new"));
        }
        FakeBrowser::commands.clear();
        FakeBrowser::result = c.browserResult;

        TestLink link;
        link.SetURL(c.target);
        const HWND wnd = AddLink(kLink, L"Glyphmint home page");
        ASSERT_TRUE(link.SubclassWindow(wnd));
        HICON icon = nullptr;
        EXPECT_EQ(ClickAndReadError(wnd, &icon), std::wstring(L"Unable to open hyperlink:\n\n") + c.text) << c.name;
        EXPECT_EQ(icon, ::LoadIconW(nullptr, IDI_EXCLAMATION)) << c.name;
        EXPECT_FALSE(link.m_visited) << c.name;
        // The click is the link's own: the dialog never hears of it.
        for (const auto &command : m_stage.m_commands) EXPECT_NE(command.first, kLink) << c.name;
        if (c.registered) {
            ASSERT_EQ(FakeBrowser::commands.size(), 1u) << c.name;
            EXPECT_EQ(FakeBrowser::commands[0], L"browser.exe  " + c.target) << c.name;
        } else {
            EXPECT_TRUE(FakeBrowser::commands.empty()) << c.name;
        }
        ::DestroyWindow(wnd);
    }
}

TEST_F(HyperLinkTest, ARegisteredTypeWithoutACommandLeavesTheShellsAnswer) {
    ASSERT_TRUE(m_classes.SetDefault(L".htm", L"GlyphmintTestPage"));
    TestLink link;
    link.SetURL(m_dir.File(L"missing-page.gmnone"));
    const HWND wnd = AddLink(kLink, L"Glyphmint home page");
    ASSERT_TRUE(link.SubclassWindow(wnd));
    EXPECT_EQ(ClickAndReadError(wnd), L"Unable to open hyperlink:\n\nThe specified file was not found.");
    EXPECT_TRUE(FakeBrowser::commands.empty());
}

TEST_F(HyperLinkTest, TheTooltipShowsTheTarget) {
    // The font a new display scale gives the link, kept beyond the link.
    LOGFONTW lf{};
    lf.lfHeight = -32;
    lstrcpyW(lf.lfFaceName, L"Tahoma");
    const gm::Font larger(::CreateFontIndirectW(&lf));
    ASSERT_TRUE(larger);
    CHyperLink link;
    link.SetURL(L"http://www.glyphmint.example/");
    const HWND wnd = AddLink(kLink, L"Glyphmint home page");
    ASSERT_TRUE(link.SubclassWindow(wnd));

    HWND tip = nullptr;
    for (HWND w = ::GetWindow(::GetDesktopWindow(), GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT)) {
        DWORD pid = 0;
        ::GetWindowThreadProcessId(w, &pid);
        if (pid == ::GetCurrentProcessId() && gmtest::ClassNameOf(w) == TOOLTIPS_CLASSW &&
            ::GetWindow(w, GW_OWNER) == m_stage.m_hWnd)
            tip = w;
    }
    ASSERT_TRUE(tip);
    EXPECT_EQ(::SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
    wchar_t text[128] = {};
    TTTOOLINFOW info{};
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    info.hwnd = wnd;
    info.uId = 1;
    info.lpszText = text;
    ::SendMessageW(tip, TTM_GETTEXTW, 128, reinterpret_cast<LPARAM>(&info));
    EXPECT_STREQ(text, L"http://www.glyphmint.example/");

    // At a new display scale the link fits its text in the parent's new font,
    // and its tool covers the control as it now is.
    RECT before{};
    ::GetClientRect(wnd, &before);
    ::SendMessageW(wnd, WM_SETFONT, reinterpret_cast<WPARAM>(larger.get()), FALSE);
    link.OnDpiChanged();
    RECT now{};
    ::GetClientRect(wnd, &now);
    ASSERT_GT(now.right, before.right) << "the link grew with its font";
    TTTOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.hwnd = wnd;
    tool.uId = 1;
    ASSERT_TRUE(::SendMessageW(tip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&tool)));
    EXPECT_TRUE(::EqualRect(&tool.rect, &now)) << tool.rect.right << "x" << tool.rect.bottom;

    // The tooltip goes with the control.
    ::DestroyWindow(wnd);
    EXPECT_FALSE(::IsWindow(tip));
}

TEST_F(HyperLinkTest, TheHandCursorWhereTheSystemHasOne) {
    wchar_t path[MAX_PATH] = {};
    ::GetWindowsDirectoryW(path, MAX_PATH);
    wcscat_s(path, L"\\winhlp32.exe");
    bool available = false;
    if (HMODULE help = ::LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE)) {
        available = ::FindResourceW(help, MAKEINTRESOURCEW(106), RT_GROUP_CURSOR) != nullptr;
        ::FreeLibrary(help);
    }

    CHyperLink link;
    const HWND wnd = AddLink(kLink, L"Glyphmint home page");
    ASSERT_TRUE(link.SubclassWindow(wnd));
    const HCURSOR before = ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    const LRESULT handled = ::SendMessageW(wnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(wnd),
                                           MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(handled != 0, available);
    if (available) {
        EXPECT_NE(::GetCursor(), ::LoadCursorW(nullptr, IDC_ARROW));
    }
    ::SetCursor(before);
}

TEST_F(HyperLinkTest, FontsAreReleasedWithTheControl) {
    const long fonts = gm::LiveHandles(gm::HandleKind::Font);
    const long cursors = gm::LiveHandles(gm::HandleKind::Cursor);
    const HFONT stageFont = reinterpret_cast<HFONT>(m_stage.SendMessage(WM_GETFONT));
    HFONT underlined = nullptr, plain = nullptr;
    {
        TestLink link;
        const HWND wnd = AddLink(kLink, L"Glyphmint home page");
        ASSERT_TRUE(link.SubclassWindow(wnd));
        EXPECT_EQ(gm::LiveHandles(gm::HandleKind::Font), fonts + 2);
        // Its own two fonts, as the pointer comes and goes: the underlined one, then the plain one.
        host::MovePointerTo(host::CentreOf(wnd));
        ASSERT_TRUE(gmtest::WaitFor([&] { return link.m_hovering; }));
        underlined = reinterpret_cast<HFONT>(::SendMessageW(wnd, WM_GETFONT, 0, 0));
        host::MovePointerTo(host::FarCorner());
        ASSERT_TRUE(gmtest::WaitFor([&] {
            plain = reinterpret_cast<HFONT>(::SendMessageW(wnd, WM_GETFONT, 0, 0));
            return !link.m_hovering && plain != underlined;
        }));
        for (HFONT own : {underlined, plain}) {
            EXPECT_NE(own, stageFont);
            EXPECT_EQ(::GetObjectType(own), static_cast<DWORD>(OBJ_FONT));
        }
        ::DestroyWindow(wnd);
    }
    EXPECT_EQ(gm::LiveHandles(gm::HandleKind::Font), fonts);
    EXPECT_EQ(gm::LiveHandles(gm::HandleKind::Cursor), cursors);
    EXPECT_EQ(::GetObjectType(underlined), 0u) << "the underlined font outlives the control";
    EXPECT_EQ(::GetObjectType(plain), 0u) << "the plain font outlives the control";
    EXPECT_EQ(::GetObjectType(stageFont), static_cast<DWORD>(OBJ_FONT))
        << "the dialog's font is not the link's to free";
}

} // namespace
