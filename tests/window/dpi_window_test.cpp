// The real Glyphmint.exe at 100, 150 and 200% of the display scale (the
// display's dpi set in the test prefix before the program starts): every
// visible control inside the window and clear of the others, each button's
// caption fitting it, the button icons and the icon preview drawn from the art
// at the scale's size. And a window moved to a monitor of another scale
// (WM_DPICHANGED) laid out as a fresh start at that scale lays it out.
//
// Each screenshot is written beside the test program as main-window-<dpi>dpi.png.
// At 200% the window is taller than 1024 pixels: scripts/test.sh runs this
// program on a larger screen of its own (GLYPHMINT_SCREEN).
#include "app/ProgramFixture.h"
#include "classlib/Handles.h"
#include "support/DisplayDpi.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr DWORD kDpis[] = {96, 144, 192};

int Scaled(int pixelsAt96, DWORD dpi) { return MulDiv(pixelsAt96, static_cast<int>(dpi), 96); }

struct Control {
    HWND wnd = nullptr;
    int id = 0;
    std::wstring kind;
    DWORD style = 0;
    RECT rc = {}; // in the main window's client coordinates
    bool visible = false;
};

std::vector<Control> ControlsOf(HWND main) {
    std::vector<Control> controls;
    for (HWND c = GetWindow(main, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        Control k;
        k.wnd = c;
        k.id = static_cast<short>(GetDlgCtrlID(c));
        k.kind = gmtest::ClassNameOf(c);
        k.style = static_cast<DWORD>(GetWindowLongW(c, GWL_STYLE));
        GetWindowRect(c, &k.rc);
        MapWindowPoints(nullptr, main, reinterpret_cast<POINT *>(&k.rc), 2);
        k.visible = (k.style & WS_VISIBLE) != 0;
        controls.push_back(k);
    }
    return controls;
}

std::string Describe(const Control &c) {
    return gmtest::Narrow(c.kind) + " " + std::to_string(c.id) + " \"" + gmtest::Narrow(gmtest::WindowText(c.wnd)) +
           "\" at " + std::to_string(c.rc.left) + "," + std::to_string(c.rc.top) + "-" + std::to_string(c.rc.right) +
           "," + std::to_string(c.rc.bottom);
}

bool IsButtonOfType(const Control &c, DWORD type) {
    return _wcsicmp(c.kind.c_str(), L"Button") == 0 && (c.style & BS_TYPEMASK) == type;
}

bool Contains(const RECT &outer, const RECT &inner) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// What the template stacks on purpose: a group box and the controls in it, and
// a section heading standing over the start of its etched rule.
bool StackedByDesign(const Control &a, const Control &b) {
    for (const auto &[outer, inner] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
        if (IsButtonOfType(*outer, BS_GROUPBOX) && Contains(outer->rc, inner->rc)) return true;
        if (_wcsicmp(outer->kind.c_str(), L"Static") == 0 && (outer->style & SS_TYPEMASK) == SS_ETCHEDHORZ &&
            _wcsicmp(inner->kind.c_str(), L"Static") == 0 && (inner->style & SS_TYPEMASK) == SS_LEFT)
            return true;
    }
    return false;
}

// The dialog's font as its template names it, at dpi: what its text is measured in.
gm::Font DialogFont(DWORD dpi) {
    LOGFONTW lf{};
    lf.lfHeight = -MulDiv(8, static_cast<int>(dpi), 72);
    lf.lfCharSet = DEFAULT_CHARSET;
    lstrcpyW(lf.lfFaceName, L"MS Shell Dlg");
    return gm::Font(CreateFontIndirectW(&lf));
}

int TextWidth(HFONT font, const std::wstring &text) {
    gm::MemoryDC dc(CreateCompatibleDC(nullptr));
    gm::SelectScope select(dc.get(), font);
    RECT rc{0, 0, 0, 0};
    DrawTextW(dc.get(), text.c_str(), -1, &rc, DT_CALCRECT | DT_SINGLELINE);
    return rc.right - rc.left;
}

// The source buttons and the others that show an icon left of their caption.
constexpr struct {
    int id;
    int icon;
} kIconButtons[] = {
    {IDC_FROM_FILE, IDI_PICTURE_FILE},   {IDC_FROM_SCREEN, IDI_SCREEN},
    {IDC_FROM_CLIPBOARD, IDI_CLIPBOARD}, {IDC_FROM_WEB, IDI_WEB},
    {IDC_FROM_MODULE, IDI_EXECUTABLE},   {IDC_ABOUT, IDI_ABOUT},
    {IDC_SAVE_ICON, IDI_SAVE},           {IDCANCEL, IDI_EXIT},
};

bool NearlySame(COLORREF a, COLORREF b) { return gmtest::ColorNear(a, b, 6); }

// Whether the screen grid holds the picture somewhere, pixel for pixel but for
// one row and one column's worth (the focus rectangle of the default button
// crosses its icon).
bool Shows(const gmtest::PixelGrid &screen, const gmtest::PixelGrid &picture) {
    const int allowed = picture.Width() + picture.Height();
    for (int oy = 0; oy + picture.Height() <= screen.Height(); ++oy)
        for (int ox = 0; ox + picture.Width() <= screen.Width(); ++ox) {
            int differ = 0;
            for (int y = 0; differ <= allowed && y < picture.Height(); ++y)
                for (int x = 0; differ <= allowed && x < picture.Width(); ++x)
                    differ += NearlySame(screen.GetPixel(ox + x, oy + y), picture.GetPixel(x, y)) ? 0 : 1;
            if (differ <= allowed) return true;
        }
    return false;
}

// A rectangle at one address in this process and in another. WM_DPICHANGED's
// rectangle comes by pointer: Windows sends the message inside the program's
// own process, and Wine does not carry it from one process to another, so a
// test's rectangle must be where the program reads it, whichever way it comes.
class SharedRect {
public:
    SharedRect(DWORD processId, const RECT &rc)
        : m_process(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, processId)) {
        // First where the system puts it in the program; where that place is
        // taken here (64-bit processes lay out their memory more apart), at
        // fixed places low in both, one allocation granule apart.
        for (int attempt = 0; m_process && !m_here && attempt < 16 + 256; ++attempt) {
            void *wanted = attempt < 16 ? nullptr : reinterpret_cast<void *>(0x20000000 + (attempt - 16) * 0x100000);
            m_there = VirtualAllocEx(m_process, wanted, sizeof(RECT), MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
            if (!m_there) continue;
            m_here = VirtualAlloc(m_there, sizeof(RECT), MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
            if (!m_here) {
                VirtualFreeEx(m_process, m_there, 0, MEM_RELEASE);
                m_there = nullptr;
            }
        }
        SIZE_T written = 0;
        if (m_here) *static_cast<RECT *>(m_here) = rc;
        m_ok = m_here && WriteProcessMemory(m_process, m_there, &rc, sizeof(rc), &written) && written == sizeof(rc);
    }
    ~SharedRect() {
        if (m_here) VirtualFree(m_here, 0, MEM_RELEASE);
        if (m_there) VirtualFreeEx(m_process, m_there, 0, MEM_RELEASE);
        if (m_process) CloseHandle(m_process);
    }
    SharedRect(const SharedRect &) = delete;
    SharedRect &operator=(const SharedRect &) = delete;
    bool Ok() const { return m_ok; }
    LPARAM Address() const { return reinterpret_cast<LPARAM>(m_here); }

private:
    HANDLE m_process;
    void *m_there = nullptr;
    void *m_here = nullptr;
    bool m_ok = false;
};

// Watches, from a thread of its own, whether a window is ever not visible
// while the watch lasts: a window that hides itself while it lays itself out
// shows nothing where its controls were, and lets clicks fall through to
// what lies under it.
class VisibilityWatch {
public:
    explicit VisibilityWatch(HWND wnd)
        : m_thread([this, wnd] {
              while (!m_stop)
                  if (!IsWindowVisible(wnd)) m_hidden = true;
          }) {}
    ~VisibilityWatch() { Stop(); }
    VisibilityWatch(const VisibilityWatch &) = delete;
    VisibilityWatch &operator=(const VisibilityWatch &) = delete;
    // Ends the watch: whether the window was seen hidden.
    bool Stop() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        return m_hidden;
    }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_hidden{false};
    std::thread m_thread;
};

class WindowAtScale : public ProgramTest, public ::testing::WithParamInterface<DWORD> {
protected:
    void SetUp() override {
        program_data.reset(LoadLibraryExW(gmtest::ProgramBeside(L"Glyphmint.exe").c_str(), nullptr,
                                          LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
        ASSERT_TRUE(program_data) << "Glyphmint.exe's resources";
    }

    // Starts the program with the display at dpi; the screen must hold the window whole.
    void StartAt(DWORD dpi) {
        gmtest::DisplayDpiScope scope(dpi);
        Start();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(gmtest::WaitFor([&] { return IsWindowVisible(main) != FALSE; }, 10000));
        Settle();
    }

    // Keeps the pointer off the window (a hovered button paints another face)
    // and waits until the window has painted.
    void Settle() const {
        SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
        SetForegroundWindow(main);
        DWORD_PTR ignored = 0;
        SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 10000, &ignored);
        RedrawWindow(main, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 10000, &ignored);
    }

    void ExpectWholeOnScreen() const {
        RECT window{};
        GetWindowRect(main, &window);
        const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        ASSERT_TRUE(Contains(screen, window))
            << "the window (" << window.right - window.left << "x" << window.bottom - window.top
            << ") is larger than the screen (" << screen.right << "x" << screen.bottom
            << "): run with GLYPHMINT_SCREEN=2560x1600x24";
    }

    gmtest::PixelGrid ShotOf(HWND wnd) const {
        RECT rc{};
        GetWindowRect(wnd, &rc);
        return gmtest::CaptureScreen(rc);
    }
    // Whether the window comes to show the picture on the screen: a window
    // just shown, or shown on a busy machine, may not have been painted yet.
    bool ComesToShow(HWND wnd, const gmtest::PixelGrid &picture) const {
        return gmtest::WaitFor([&] { return Shows(ShotOf(wnd), picture); }, 10000);
    }

    void SaveShot(DWORD dpi) const {
        const gmtest::PixelGrid shot = ShotOf(main);
        const std::wstring path = gmtest::ProgramBeside((L"main-window-" + std::to_wstring(dpi) + L"dpi.png").c_str());
        EXPECT_TRUE(gmtest::WritePicture(path, shot.Width(), shot.Height(), [&](int x, int y) {
            const COLORREF c = shot.GetPixel(x, y);
            return 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
        }));
    }

    // The art's image of an icon at size, as the program's resources hold it.
    gm::Icon ArtIcon(int icon, int size) const {
        return gm::Icon(static_cast<HICON>(
            LoadImageW(program_data.get(), MAKEINTRESOURCEW(icon), IMAGE_ICON, size, size, LR_DEFAULTCOLOR)));
    }

    // Each icon button shows its art at 16 pixels scaled, and the icon preview
    // the program's icon at 32 scaled, in a static of that size.
    void ExpectArtAtScale(DWORD dpi) const {
        const int side = Scaled(16, dpi);
        for (const auto &b : kIconButtons) {
            SCOPED_TRACE("button " + std::to_string(b.id));
            const gmtest::PixelGrid art = gmtest::IconOver(ArtIcon(b.icon, side).get(), side,
                                                           GetSysColor(COLOR_BTNFACE));
            ASSERT_FALSE(art.Empty());
            EXPECT_TRUE(ComesToShow(Item(b.id), art)) << "no " << side << "-pixel icon on the button";
            // Nor the icon at the 96-dpi size, at any other scale.
            if (side != 16) {
                const gmtest::PixelGrid small = gmtest::IconOver(ArtIcon(b.icon, 16).get(), 16,
                                                                 GetSysColor(COLOR_BTNFACE));
                EXPECT_FALSE(Shows(ShotOf(Item(b.id)), small));
            }
        }
        const int preview = Scaled(32, dpi);
        RECT rc{};
        GetWindowRect(Item(IDC_ICON_PREVIEW), &rc);
        EXPECT_EQ(rc.right - rc.left, preview);
        EXPECT_EQ(rc.bottom - rc.top, preview);
        const gmtest::PixelGrid art = gmtest::IconOver(ArtIcon(IDR_MAINFRAME, preview).get(), preview,
                                                       GetSysColor(COLOR_3DFACE));
        EXPECT_TRUE(ComesToShow(Item(IDC_ICON_PREVIEW), art))
            << "no " << preview << "-pixel program icon in the preview";
    }

    // The format list's columns, Icon Size, Icon Bit Color and Picture, at
    // their widths at 96 dpi (160, 160 and 120 pixels) scaled.
    void ExpectColumnsAtScale(DWORD dpi) const {
        const int at96[] = {160, 160, 120};
        for (int column = 0; column < 3; ++column)
            EXPECT_NEAR(gmtest::Ask(Item(IDC_FORMAT_LIST), LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column)),
                        Scaled(at96[column], dpi), 1)
                << "column " << column;
    }

    gm::Module program_data;
};

TEST_P(WindowAtScale, NoControlOverlapsOrIsClippedAndTheArtIsAtTheScalesSize) {
    const DWORD dpi = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartAt(dpi));
    ASSERT_NO_FATAL_FAILURE(ExpectWholeOnScreen());
    // The screenshot shows a save path of no one's machine, not the build folder.
    DWORD_PTR set = 0;
    ASSERT_TRUE(SendMessageTimeoutW(Item(IDC_SAVE_PATH), WM_SETTEXT, 0,
                                    reinterpret_cast<LPARAM>(L"C:\\Icons\\Glyphmint.ico"), SMTO_ABORTIFHUNG, 10000,
                                    &set));
    Settle();
    SaveShot(dpi);

    RECT client{};
    GetClientRect(main, &client);
    const std::vector<Control> controls = ControlsOf(main);
    ASSERT_GT(controls.size(), 40u);
    std::vector<const Control *> shown;
    for (const Control &c : controls)
        if (c.visible) shown.push_back(&c);
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_TRUE(Contains(client, shown[i]->rc)) << "clipped: " << Describe(*shown[i]);
        for (size_t j = i + 1; j < shown.size(); ++j) {
            // Controls the template sets edge to edge may share a pixel: the
            // dialog manager maps a control's position and its size to pixels
            // apart, each rounded.
            RECT both{};
            if (IntersectRect(&both, &shown[i]->rc, &shown[j]->rc) && both.right - both.left > 1 &&
                both.bottom - both.top > 1 && !StackedByDesign(*shown[i], *shown[j]))
                ADD_FAILURE() << "overlap: " << Describe(*shown[i]) << " and " << Describe(*shown[j]);
        }
    }

    // Each button's caption fits it at the dialog's font at this dpi: beside
    // the icon and its margins, beside the check box or radio, inside a push
    // button's edges.
    const gm::Font font = DialogFont(dpi);
    for (const Control *c : shown) {
        if (_wcsicmp(c->kind.c_str(), L"Button") != 0) continue;
        const std::wstring text = gmtest::WindowText(c->wnd);
        if (text.empty() || IsButtonOfType(*c, BS_GROUPBOX)) continue;
        const bool withIcon = std::any_of(std::begin(kIconButtons), std::end(kIconButtons),
                                          [&](const auto &b) { return b.id == c->id; });
        const DWORD type = c->style & BS_TYPEMASK;
        const bool box = type == BS_AUTOCHECKBOX || type == BS_CHECKBOX || type == BS_AUTORADIOBUTTON ||
                         type == BS_RADIOBUTTON;
        int needed = TextWidth(font.get(), text);
        if (withIcon)
            needed += Scaled(3 + 16 + 8 + 2, dpi);
        else if (box)
            needed += Scaled(13 + 3, dpi);
        else
            needed += Scaled(4, dpi);
        EXPECT_LE(needed, c->rc.right - c->rc.left) << "the caption does not fit: " << Describe(*c);
    }

    ExpectArtAtScale(dpi);
    ExpectColumnsAtScale(dpi);
    ExitProgram();
}

// The window started at another scale and told it now stands on a monitor of
// this one: every control where a fresh start at this scale puts it (within the
// rounding of dialog units), the client area the same, the art at this scale.
TEST_P(WindowAtScale, MovedToAMonitorOfThisScaleItIsLaidOutAsAFreshStartThere) {
    const DWORD dpi = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartAt(dpi));
    ASSERT_NO_FATAL_FAILURE(ExpectWholeOnScreen());
    const std::vector<Control> fresh = ControlsOf(main);
    RECT freshClient{};
    GetClientRect(main, &freshClient);
    ExitProgram();
    if (HasFatalFailure()) return;

    const DWORD from = dpi == 96 ? 144 : 96;
    ASSERT_NO_FATAL_FAILURE(StartAt(from));
    RECT before{};
    GetWindowRect(main, &before);
    // A place as Windows would suggest it: the old size scaled, here a little
    // off the screen's corner.
    RECT suggested{10, 20, 10 + MulDiv(before.right - before.left, static_cast<int>(dpi), static_cast<int>(from)),
                   20 + MulDiv(before.bottom - before.top, static_cast<int>(dpi), static_cast<int>(from))};
    SharedRect shared(program->Id(), suggested);
    ASSERT_TRUE(shared.Ok()) << "the rectangle at one address in both processes";
    DWORD_PTR answer = 0;
    VisibilityWatch watch(main);
    ASSERT_TRUE(SendMessageTimeoutW(main, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), shared.Address(), SMTO_ABORTIFHUNG,
                                    20000, &answer));
    EXPECT_FALSE(watch.Stop()) << "the window was hidden while it was laid out again";
    ASSERT_TRUE(program->Running());
    Settle();

    RECT window{}, client{};
    GetWindowRect(main, &window);
    GetClientRect(main, &client);
    EXPECT_EQ(window.left, suggested.left);
    EXPECT_EQ(window.top, suggested.top);
    EXPECT_NEAR(client.right, freshClient.right, 2);
    EXPECT_NEAR(client.bottom, freshClient.bottom, 2);
    const std::vector<Control> moved = ControlsOf(main);
    ASSERT_EQ(moved.size(), fresh.size());
    for (size_t i = 0; i < moved.size(); ++i) {
        SCOPED_TRACE(Describe(fresh[i]) + " / now " + Describe(moved[i]));
        EXPECT_EQ(moved[i].id, fresh[i].id);
        EXPECT_NEAR(moved[i].rc.left, fresh[i].rc.left, 2);
        EXPECT_NEAR(moved[i].rc.top, fresh[i].rc.top, 2);
        EXPECT_NEAR(moved[i].rc.right, fresh[i].rc.right, 2);
        EXPECT_NEAR(moved[i].rc.bottom, fresh[i].rc.bottom, 2);
    }
    ASSERT_NO_FATAL_FAILURE(ExpectWholeOnScreen());
    ExpectArtAtScale(dpi);
    ExpectColumnsAtScale(dpi);
    ExitProgram();
}

// The About box shows the program's icon at 32 pixels scaled, from the art's
// image of that size (the dialog manager would load it at the system's size).
TEST_P(WindowAtScale, TheAboutBoxShowsTheProgramsIconAtTheScalesSize) {
    const DWORD dpi = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartAt(dpi));
    ASSERT_TRUE(PostMessageW(Item(IDC_ABOUT), BM_CLICK, 0, 0));
    HWND about = nullptr;
    ASSERT_TRUE(gmtest::WaitFor(
        [&] {
            about = ProgramWindowWhere([&](HWND w) {
                return IsOwnedDialog(w) && IsWindowVisible(w) && gmtest::WindowText(w) == L"About Glyphmint";
            });
            return about != nullptr;
        },
        20000));
    const HWND icon = GetDlgItem(about, IDC_ABOUT_ICON);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(GetWindowLongW(icon, GWL_STYLE) & SS_TYPEMASK, SS_ICON);
    SetForegroundWindow(about);
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(about, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 10000, &ignored);
    RedrawWindow(about, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    SendMessageTimeoutW(about, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 10000, &ignored);

    const int side = Scaled(32, dpi);
    RECT rc{};
    GetWindowRect(icon, &rc);
    EXPECT_EQ(rc.right - rc.left, side);
    EXPECT_EQ(rc.bottom - rc.top, side);
    const gmtest::PixelGrid art = gmtest::IconOver(ArtIcon(IDR_MAINFRAME, side).get(), side, GetSysColor(COLOR_3DFACE));
    EXPECT_TRUE(ComesToShow(icon, art)) << "no " << side << "-pixel program icon in the About box";

    gmtest::Ask(GetDlgItem(about, IDOK), BM_CLICK);
    EXPECT_TRUE(gmtest::WaitFor([&] { return IsWindow(about) == FALSE; }, 10000));
    ExitProgram();
}

INSTANTIATE_TEST_SUITE_P(Dpi, WindowAtScale, ::testing::ValuesIn(kDpis),
                         [](const ::testing::TestParamInfo<DWORD> &info) { return std::to_string(info.param); });

} // namespace
