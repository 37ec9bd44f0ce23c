// The screen capture end to end, as a user does it: "From Screen" on the real
// main window, a topmost window painting a known pattern as the screen, real
// mouse and keyboard input from a driver thread while the UI thread runs the
// capture's modal loop. The accepted "Screen.bmp", in the program's own folder
// under the temporary folder, is read back through GDI+ and compared, pixel by
// pixel, with the pattern and the annotations drawn independently with plain
// GDI. The current folder holds a "Screen.bmp" of the user's, never touched.
#include "CaptureDriver.h"

#include "capture/CaptureGeometry.h"
#include "capture/CaptureSurface.h"
#include "capture/CaptureToolbar.h"
#include "capture/CaptureWindow.h"
#include "draw/BoxShapes.h"
#include "draw/FreehandPen.h"
#include "gui/GlyphmintDlg.h"
#include "res/resource.h"
#include "support/DisplayDpi.h"
#include "support/Harness.h"
#include "support/UserTempFolder.h"

// WIN32_LEAN_AND_MEAN leaves out objidl.h, which gdiplus.h needs.
#include <objidl.h>
#include <gdiplus.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <thread>

using namespace captest;

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);

// How long one capture may take, from the click on "From Screen" to the driver's end.
constexpr DWORD kCaptureDeadlineMs = 120000;

bool SameRect(const RECT &a, const RECT &b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Describe(const RECT &r) {
    std::ostringstream s;
    s << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
    return s.str();
}

// A rectangle grown by d on every side.
RECT Around(const RECT &r, int d) { return RECT{r.left - d, r.top - d, r.right + d, r.bottom + d}; }

RECT WindowRectOf(HWND wnd) {
    RECT rc{};
    ::GetWindowRect(wnd, &rc);
    return rc;
}

// What the driver sees of one capture, and the steps it takes in it. Every
// read of UI state runs on the UI thread.
// Where two pictures of a window differ, for a failure message.
std::string DescribeDifference(const gmtest::PixelGrid &a, const gmtest::PixelGrid &b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return "the sizes differ";
    int count = 0;
    RECT box{a.Width(), a.Height(), -1, -1};
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.GetPixel(x, y) != b.GetPixel(x, y)) {
                ++count;
                box = {std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x + 1),
                       std::max<LONG>(box.bottom, y + 1)};
            }
    return count == 0 ? "no pixel differs" : std::to_string(count) + " pixels differ in " + Describe(box);
}

class Capture {
public:
    explicit Capture(const UiThread &ui) : m_ui(&ui) {}

    // The moves the UI thread hands out, logged there while the capture runs.
    void WatchMoves(const DeliveredMoves &moves) { m_moves = &moves; }

    // Once the flag is set (the test's deadline has passed) every wait and step gives up.
    void AbandonWhen(const std::atomic<bool> &flag) { m_abandoned = &flag; }
    bool Abandoned() const { return m_abandoned && m_abandoned->load(); }

    void Until(const char *what, const std::function<bool()> &pred) const {
        const bool held = m_ui->WaitFor([&] { return Abandoned() || pred(); });
        if (Abandoned()) throw StepFailed(std::string("past the capture's deadline, waiting for: ") + what);
        if (!held) throw StepFailed(std::string("timed out waiting for: ") + what);
    }
    void OnUi(const std::function<void()> &fn) const {
        if (Abandoned()) throw StepFailed("past the capture's deadline");
        if (!m_ui->Run(fn)) throw StepFailed("could not run on the UI thread");
    }

    // Waits for the capture window and learns its windows.
    void Find() {
        Until("the capture window", [&] {
            for (HWND wnd : gmtest::ProcessWindows()) {
                auto *dlg = dynamic_cast<CCaptureWindow *>(CWnd::FromHandlePermanent(wnd));
                if (dlg && ::IsWindowVisible(wnd)) {
                    cap = dlg;
                    capWnd = wnd;
                    surfaceWnd = dlg->Surface()->m_hWnd;
                    toolbarWnd = dlg->Surface()->Bar()->m_hWnd;
                    frozen = dlg->FrozenScreen();
                    return true;
                }
            }
            return false;
        });
    }

    RECT SurfaceRectNow() const {
        RECT rc{};
        OnUi([&] { rc = WindowRectOf(surfaceWnd); });
        return rc;
    }

    // A selection drag from start to end with the left button, through a point
    // halfway, released over the surface as a user's release is. After every
    // move the capture window was handed with the button down, the surface
    // covers the box from start to that move's point, not to an earlier one.
    // Input is sent again only while the last such move is not at the point.
    void Drag(POINT start, POINT end) {
        MoveMouse(start);
        PressLeft();
        size_t firstMove = 0;
        OnUi([&] { firstMove = m_moves->Moves().size(); });
        const POINT mid{(start.x + end.x) / 2, (start.y + end.y) / 2};
        int repeats = 0;
        for (POINT p : {mid, end}) {
            MoveMouse(p);
            RECT seen{};
            bool shown = false, buttonDown = false, selected = false, lagging = false;
            POINT cursor{}, last{-1, -1};
            int stillPolls = 0;
            if (!m_ui->WaitFor([&] {
                    seen = WindowRectOf(surfaceWnd);
                    shown = ::IsWindowVisible(surfaceWnd);
                    ::GetCursorPos(&cursor);
                    buttonDown = (::GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0;
                    selected = cap->IsSelected();
                    const auto &moves = m_moves->Moves();
                    bool delivered = false;
                    for (size_t i = moves.size(); i-- > firstMove;)
                        if (moves[i].wnd == capWnd && (moves[i].flags & MK_LBUTTON)) {
                            last = moves[i].screen;
                            delivered = true;
                            break;
                        }
                    if (delivered) {
                        lagging = !shown || !SameRect(seen, Around(NormalizedBox(start, last), margin));
                        if (lagging || (last.x == p.x && last.y == p.y)) return true;
                    }
                    // Wine can hand in an X pointer event after ours, even once
                    // the cursor has stayed put a while: one of an earlier
                    // position puts the cursor back there, and any of them
                    // carries X's button state, where no button is down. The
                    // hand is still at p holding the button: say so again.
                    if (cursor.x != p.x || cursor.y != p.y) {
                        ++repeats;
                        SendMove(p);
                    } else if (!buttonDown && !selected) {
                        ++repeats;
                        PressLeft();
                        SendMove(p);
                    } else if (++stillPolls % 20 == 0) {
                        // A move to where the cursor already is may not be
                        // handed on at all: a pixel aside and back.
                        ++repeats;
                        SendMove({p.x + (p.x > start.x ? 1 : -1), p.y});
                        SendMove(p);
                    }
                    return false;
                }) ||
                lagging)
                throw StepFailed(std::string(lagging ? "the surface behind the move it was handed: "
                                                     : "no move to the point was handed to the capture window: ") +
                                 "the last to " + std::to_string(last.x) + "," + std::to_string(last.y) + " of " +
                                 std::to_string(p.x) + "," + std::to_string(p.y) + "; want " +
                                 Describe(Around(NormalizedBox(start, last), margin)) + " seen " + Describe(seen) +
                                 (shown ? " shown" : " hidden") + ", cursor at " + std::to_string(cursor.x) + "," +
                                 std::to_string(cursor.y) + (buttonDown ? ", button down" : ", button up") +
                                 (selected ? ", selected" : ", not selected"));
        }
        std::printf("Drag: input sent again %d times\n", repeats);
        std::fflush(stdout);
        ReleaseLeft();
        Until("the selection", [&] { return cap->IsSelected(); });
    }

    RECT Selection() const {
        RECT rc{};
        OnUi([&] { rc = cap->Selection(); });
        return rc;
    }

    // Clicks a toolbar button and moves off it, so that it lets the mouse go.
    void ClickTool(int id, POINT thenTo) {
        const HWND button = ::GetDlgItem(toolbarWnd, id);
        const POINT at = CenterOf(button);
        Until("the toolbar shown over everything", [&] {
            return ::IsWindowVisible(toolbarWnd) && ::GetAncestor(::WindowFromPoint(at), GA_ROOT) == toolbarWnd;
        });
        ClickAt(at);
        MoveMouse(thenTo);
        Until("the button letting the mouse go", [&] { return ::GetCapture() == nullptr; });
    }

    // A press outside the selection is ignored, but brings the keyboard to the capture window.
    void ClickCaptureWindowAt(POINT outside) const {
        Until("the capture window under the cursor", [&] { return ::WindowFromPoint(outside) == capWnd; });
        ClickAt(outside);
        Until("the capture window active", [&] { return ::GetActiveWindow() == capWnd; });
    }

    size_t ObjectCount() const {
        size_t n = 0;
        OnUi([&] { n = cap->Surface()->ObjectCount(); });
        return n;
    }

    // Draws one shape with the current tool: press at a, drag through the
    // points, release; waits for each step to arrive. After every move the
    // surface was handed with the button down, the shape has taken that move's
    // point (with Shift in the move: the square towards it), not an earlier one.
    // Input is sent again only while no move to the point, with Shift as wanted,
    // has reached the surface.
    // With shift, Shift is held from after the press (which activates the
    // surface: Wine then takes the key state from X, where Shift is up) to the release.
    void DrawStroke(POINT a, const std::vector<POINT> &through, bool shift = false) {
        const size_t before = ObjectCount();
        MoveMouse(a);
        PressLeft();
        size_t firstMove = 0;
        OnUi([&] { firstMove = m_moves->Moves().size(); });
        if (shift) HoldShift();
        int repeats = 0;
        for (POINT p : through) {
            MoveMouse(p);
            enum class Shape { Waiting, Followed, Behind } shape = Shape::Waiting;
            POINT last{}, took{};
            const auto judge = [&] {
                const CDrawBase *current = cap->Surface()->Current();
                const auto &moves = m_moves->Moves();
                size_t i = moves.size();
                while (i-- > firstMove && !(moves[i].wnd == surfaceWnd && (moves[i].flags & MK_LBUTTON))) {
                }
                if (!current || i + 1 <= firstMove) return false;
                last = moves[i].screen;
                const bool shifted = (moves[i].flags & MK_SHIFT) != 0;
                POINT at = last;
                ::ScreenToClient(surfaceWnd, &at);
                bool following = false;
                if (auto *pen = dynamic_cast<const CFreehandPen *>(current)) {
                    took = pen->Points().empty() ? POINT{-1, -1} : pen->Points().back();
                    following = took.x == at.x && took.y == at.y;
                } else {
                    const POINT start = current->Record().start;
                    took = current->Record().end;
                    const LONG side = std::min(std::labs(at.x - start.x), std::labs(at.y - start.y));
                    following = shifted ? std::labs(took.x - start.x) == side && std::labs(took.y - start.y) == side
                                        : took.x == at.x && took.y == at.y;
                }
                if (!following) shape = Shape::Behind;
                else if (last.x == p.x && last.y == p.y && shifted == shift) shape = Shape::Followed;
                return shape != Shape::Waiting;
            };
            // A move can reach the surface before Shift did, or after Wine took
            // the key state from X again (which never saw our Shift), or not at
            // all: Shift is pressed again and the pointer goes a pixel aside and back.
            for (int repeat = 0;; ++repeat) {
                m_ui->WaitFor(judge, 2000);
                if (Abandoned()) throw StepFailed("past the capture's deadline, waiting for: the shape");
                if (shape == Shape::Behind)
                    throw StepFailed("the shape behind the move the surface was handed, to " + std::to_string(last.x) +
                                     "," + std::to_string(last.y) + ": it took " + std::to_string(took.x) + "," +
                                     std::to_string(took.y) + " (surface coordinates)");
                if (shape == Shape::Followed) break;
                if (repeat == 5)
                    throw StepFailed("no move to " + std::to_string(p.x) + "," + std::to_string(p.y) +
                                     (shift ? " with Shift" : "") + " reached the surface");
                ++repeats;
                if (shift) HoldShift();
                MoveMouse(POINT{p.x + 1, p.y});
                MoveMouse(p);
            }
        }
        std::printf("DrawStroke: input sent again %d times\n", repeats);
        std::fflush(stdout);
        ReleaseLeft();
        Until("the shape stored", [&] { return cap->Surface()->ObjectCount() == before + 1; });
        if (shift) Key(VK_SHIFT, false);
    }

    // Wine takes the key state from X when the X focus moves, some time after
    // the activation, and X never saw our Shift: press it until it stays down.
    void HoldShift() const {
        Until("the surface active", [&] { return ::GetActiveWindow() == surfaceWnd && cap->Surface()->Current(); });
        for (int attempt = 0; attempt < 20; ++attempt) {
            Key(VK_SHIFT, true);
            bool down = m_ui->WaitFor([] { return ::GetKeyState(VK_SHIFT) < 0; }, 1000);
            if (down) {
                ::Sleep(300);
                OnUi([&] { down = ::GetKeyState(VK_SHIFT) < 0; });
                if (down) return;
            }
        }
        throw StepFailed("Shift would not stay down");
    }

    POINT ToSurface(POINT screen) const {
        POINT p = screen;
        OnUi([&] { ::ScreenToClient(surfaceWnd, &p); });
        return p;
    }

    // Not through the UI thread: once the capture is over, it no longer runs a message loop for us.
    void WaitGone() const {
        const ULONGLONG deadline = ::GetTickCount64() + 10000;
        while (::IsWindow(capWnd)) {
            if (::GetTickCount64() >= deadline) throw StepFailed("timed out waiting for: the capture to end");
            ::Sleep(10);
        }
    }

    // The surface's margin at the display's dpi.
    int margin = kSurfaceMargin;
    CCaptureWindow *cap = nullptr;
    HWND capWnd = nullptr;
    HWND surfaceWnd = nullptr;
    HWND toolbarWnd = nullptr;
    HBITMAP frozen = nullptr;

private:
    const UiThread *m_ui;
    const DeliveredMoves *m_moves = nullptr;
    const std::atomic<bool> *m_abandoned = nullptr;
};

// The accepted picture read back through GDI+, as COLORREF per pixel.
struct Picture {
    int width = 0, height = 0;
    std::vector<COLORREF> pixels;
    COLORREF At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

Picture ReadScreenBmp(const std::wstring &path) {
    Picture p;
    Gdiplus::Bitmap bmp(path.c_str());
    if (bmp.GetLastStatus() != Gdiplus::Ok) return p;
    p.width = static_cast<int>(bmp.GetWidth());
    p.height = static_cast<int>(bmp.GetHeight());
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            Gdiplus::Color c;
            bmp.GetPixel(x, y, &c);
            p.pixels.push_back(RGB(c.GetR(), c.GetG(), c.GetB()));
        }
    return p;
}

// Pixels of a selection as they must be: the pattern, with shapes drawn over it.
class ExpectedPicture {
public:
    // surface: the surface's screen rectangle; the picture is its inside, margin in from its sides.
    explicit ExpectedPicture(const RECT &surface, int margin = kSurfaceMargin) : m_surface(surface), m_margin(margin) {
        const int w = surface.right - surface.left, h = surface.bottom - surface.top;
        BITMAPINFO bmi = gmtest::TopDown32BitInfo(w, h);
        void *bits = nullptr;
        m_bitmap.reset(::CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0));
        m_bits = static_cast<uint32_t *>(bits);
        m_width = w;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const COLORREF c = PatternColor(surface.left + x, surface.top + y);
                m_bits[static_cast<size_t>(y) * w + x] = GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c);
            }
        m_dc.reset(::CreateCompatibleDC(nullptr));
        m_selectBitmap = ::SelectObject(m_dc.get(), m_bitmap.get());
        m_pen.reset(::CreatePen(PS_SOLID, 1, kRed));
        ::SelectObject(m_dc.get(), m_pen.get());
        ::SelectObject(m_dc.get(), ::GetStockObject(NULL_BRUSH));
    }
    ~ExpectedPicture() {
        ::SelectObject(m_dc.get(), ::GetStockObject(BLACK_PEN));
        ::SelectObject(m_dc.get(), m_selectBitmap);
    }
    POINT Client(POINT screen) const { return POINT{screen.x - m_surface.left, screen.y - m_surface.top}; }
    // The colour and width of the shapes drawn from here on (red and 1 at first).
    void Pen(COLORREF color, int width = 1) {
        gm::Pen pen(::CreatePen(PS_SOLID, width, color));
        ::SelectObject(m_dc.get(), pen.get());
        m_pen = std::move(pen);
    }
    void Rectangle(POINT a, POINT b) {
        const RECT r = NormalizedBox(Client(a), Client(b));
        ::Rectangle(m_dc.get(), r.left, r.top, r.right, r.bottom);
    }
    void Ellipse(POINT a, POINT b) {
        const RECT r = NormalizedBox(Client(a), Client(b));
        ::Ellipse(m_dc.get(), r.left, r.top, r.right, r.bottom);
    }
    void Polyline(const std::vector<POINT> &points) {
        ::MoveToEx(m_dc.get(), Client(points[0]).x, Client(points[0]).y, nullptr);
        for (size_t i = 1; i < points.size(); ++i) ::LineTo(m_dc.get(), Client(points[i]).x, Client(points[i]).y);
    }
    // The colour of the picture's pixel (x, y): inside the margin.
    COLORREF At(int x, int y) const {
        ::GdiFlush();
        const uint32_t v = m_bits[static_cast<size_t>(y + m_margin) * m_width + x + m_margin];
        return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }

private:
    RECT m_surface;
    int m_margin;
    gm::Bitmap m_bitmap;
    gm::MemoryDC m_dc;
    gm::Pen m_pen;
    HGDIOBJ m_selectBitmap = nullptr;
    uint32_t *m_bits = nullptr;
    int m_width = 0;
};

// Compares the picture with the expectation; the first differences as text.
std::string Differences(const Picture &got, const ExpectedPicture &want) {
    std::ostringstream out;
    int count = 0;
    for (int y = 0; y < got.height; ++y)
        for (int x = 0; x < got.width; ++x)
            if (got.At(x, y) != want.At(x, y)) {
                if (count < 8)
                    out << " (" << x << "," << y << "): got 0x" << std::hex << got.At(x, y) << " want 0x"
                        << want.At(x, y) << std::dec;
                ++count;
            }
    if (count) out << " ... " << count << " pixels differ";
    return out.str();
}

class CaptureSession : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pattern.WaitUntilShown()) << "the test screen never showed its pattern";
        ASSERT_TRUE(temp.Entered());
        ASSERT_TRUE(gmtest::WriteBytes(temp.File(L"Screen.bmp"), kUsersScreenBmp));

        ASSERT_TRUE(dlg.Create(IDD_GLYPHMINT_DIALOG, nullptr));
        mainWnd = dlg.GetSafeHwnd();
        ::ShowWindow(mainWnd, SW_SHOW);
        // A source and a chosen format, which an accepted capture replaces and clears.
        ASSERT_TRUE(gmtest::WriteSolidPicture(temp.File(L"before.png"), 40, 30, 0xFF336699));
        dlg.ChangeSource([&](CImage &image) { image.Load(temp.File(L"before.png").c_str()); });
        ASSERT_EQ(40, dlg.SourceImage().GetWidth());
        ASSERT_TRUE(gmtest::ClickButton(mainWnd, IDC_SIZE_32));
        ASSERT_EQ(1u, dlg.ChosenFormats().size());

        screenW = ::GetSystemMetrics(SM_CXSCREEN);
        screenH = ::GetSystemMetrics(SM_CYSCREEN);
        windowsBefore = gmtest::ProcessWindows().size();
        handlesBefore = gm::LiveHandles();
        for (int k = 0; k < static_cast<int>(gm::HandleKind::Count); ++k)
            kindsBefore.push_back(gm::LiveHandles(static_cast<gm::HandleKind>(k)));
    }

    void TearDown() override {
        if (::IsWindow(mainWnd)) ::DestroyWindow(mainWnd);
    }

    // Clicks "From Screen" and lets the driver act in the capture that opens.
    // The click returns when the capture is over.
    void RunCapture(const std::function<void(Capture &)> &driver) {
        Capture capture(ui);
        abandoned = false;
        capture.AbandonWhen(abandoned);
        const DeliveredMoves moves;
        ASSERT_TRUE(moves.Hooked()) << "no hook for the moves handed out: " << ::GetLastError();
        capture.WatchMoves(moves);
        std::string failure;
        std::atomic<bool> done{false};
        std::thread worker([&] {
            try {
                capture.Find();
                driver(capture);
                capture.WaitGone();
            } catch (const std::exception &e) {
                failure = e.what();
                // Never leave the UI thread in the capture's modal loop.
                ui.Run([&] {
                    if (::IsWindow(capture.capWnd)) ::EndDialog(capture.capWnd, IDABORT);
                });
            }
            done = true;
        });
        // A capture still open at the deadline is closed, and the driver's next step gives up.
        gmtest::ModalDeadline deadline(kCaptureDeadlineMs, [&] { abandoned = true; });
        gmtest::ClickButton(mainWnd, IDC_FROM_SCREEN);
        // The driver may still ask the UI thread for something.
        if (!gmtest::WaitFor([&] { return done.load(); }, kCaptureDeadlineMs)) abandoned = true;
        // Abandoned, every step of the driver ends within seconds; only then is it joined.
        gmtest::WaitFor([&] { return done.load(); }, kCaptureDeadlineMs);
        worker.join();
        last = capture;
        ASSERT_FALSE(deadline.Expired()) << "the capture: " << deadline.Describe();
        ASSERT_EQ("", failure);
    }

    // Main window back, nothing of the capture left.
    void ExpectCaptureGone() {
        EXPECT_TRUE(::IsWindowVisible(mainWnd)) << "the main window is shown again";
        EXPECT_FALSE(::IsWindow(last.capWnd));
        EXPECT_FALSE(::IsWindow(last.surfaceWnd));
        EXPECT_FALSE(::IsWindow(last.toolbarWnd));
        EXPECT_EQ(windowsBefore, gmtest::ProcessWindows().size());
        for (int k = 0; k < static_cast<int>(gm::HandleKind::Count); ++k)
            EXPECT_EQ(kindsBefore[k], gm::LiveHandles(static_cast<gm::HandleKind>(k))) << "handles of kind " << k;
        EXPECT_EQ(0u, ::GetObjectType(last.frozen)) << "the frozen screen is deleted";
    }

    // The program's own "Screen.bmp" holds exactly the selection as expected, and
    // the main window took it as its source; the user's files are as they were.
    void ExpectAccepted(const RECT &sel, const ExpectedPicture &want) {
        ExpectUsersFilesKept();
        const Picture got = ReadScreenBmp(userTemp.OwnFile(L"Screen.bmp"));
        ASSERT_EQ(sel.right - sel.left, got.width);
        ASSERT_EQ(sel.bottom - sel.top, got.height);
        EXPECT_EQ("", Differences(got, want));
        EXPECT_EQ(got.width, dlg.SourceImage().GetWidth());
        EXPECT_EQ(got.height, dlg.SourceImage().GetHeight());
        EXPECT_TRUE(dlg.ChosenFormats().empty());
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(mainWnd, IDC_SIZE_16)));
    }

    void ExpectSourceUnchanged() {
        EXPECT_EQ(40, dlg.SourceImage().GetWidth());
        EXPECT_EQ(30, dlg.SourceImage().GetHeight());
        EXPECT_EQ(1u, dlg.ChosenFormats().size());
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(userTemp.OwnFile(L"Screen.bmp").c_str()))
            << "no capture file";
        ExpectUsersFilesKept();
    }

    // Nothing new in the current folder, and the user's "Screen.bmp" there keeps its bytes.
    void ExpectUsersFilesKept() {
        EXPECT_EQ((std::vector<std::wstring>{L"Screen.bmp", L"before.png"}), gmtest::FolderEntries(temp.Path()));
        EXPECT_EQ(kUsersScreenBmp, gmtest::ReadFileBytes(temp.File(L"Screen.bmp")));
    }

    // The selection used by most tests, and where it ends: a release over the
    // surface finishes 4 pixels beyond the last point, in the drag's direction.
    POINT DragStart() const { return {screenW / 4, screenH / 4}; }
    POINT DragEnd() const { return {screenW / 2, screenH / 2}; }
    RECT ExpectedSelection() const {
        return RECT{DragStart().x, DragStart().y, DragEnd().x + kSurfaceMargin, DragEnd().y + kSurfaceMargin};
    }

    static constexpr const char *kUsersScreenBmp = "the user's own Screen.bmp";

    PatternScreen pattern;
    UiThread ui;
    // The user's current folder.
    gmtest::CurrentTempDir temp;
    // The user's temporary folder, where the capture goes; before the window, which goes first.
    gmtest::UserTempFolder userTemp;
    CGlyphmintDlg dlg;
    HWND mainWnd = nullptr;
    int screenW = 0, screenH = 0;
    size_t windowsBefore = 0;
    long handlesBefore = 0;
    std::vector<long> kindsBefore;
    std::atomic<bool> abandoned{false};
    Capture last{ui};
};

} // namespace

TEST_F(CaptureSession, AnnotatedSelectionAcceptedByDoubleClickBecomesTheSource) {
    const RECT sel = ExpectedSelection();
    const int sw = sel.right - sel.left, sh = sel.bottom - sel.top;
    auto at = [&](int fx, int fy) { return POINT{sel.left + sw * fx / 20, sel.top + sh * fy / 20}; };
    // Shapes, in screen coordinates, all inside the selection.
    const POINT rectA = at(1, 1), rectB = at(7, 6);
    const POINT ellC = at(9, 2), ellPointer = at(13, 10);
    const std::vector<POINT> stroke = {at(2, 12), at(5, 13), at(8, 11), at(11, 16)};
    // Shift on the ellipse: the square of the smaller distance, towards the pointer.
    const LONG d = std::min(ellPointer.x - ellC.x, ellPointer.y - ellC.y);
    const POINT ellEnd{ellC.x + d, ellC.y + d};

    std::vector<int> remainingKinds;
    RECT surfaceAtAccept{};
    RECT selAtAccept{};
    bool marginShown = false;
    std::vector<std::wstring> idsBeforeUndo, idsAfterUndo;

    RunCapture([&](Capture &c) {
        c.Drag(DragStart(), DragEnd());
        const POINT inside = at(10, 19);
        c.ClickTool(IDC_TOOL_RECTANGLE, inside);
        c.Until("the rectangle tool", [&] { return c.cap->Surface()->Tool() == TOOL_RECTANGLE; });
        c.DrawStroke(rectA, {rectB});

        c.ClickTool(IDC_TOOL_ELLIPSE, inside);
        c.Until("the ellipse tool", [&] { return c.cap->Surface()->Tool() == TOOL_ELLIPSE; });
        c.DrawStroke(ellC, {ellPointer}, true);

        c.ClickTool(IDC_TOOL_PEN, inside);
        c.Until("the pen tool", [&] { return c.cap->Surface()->Tool() == TOOL_PEN; });
        c.DrawStroke(stroke[0], {stroke.begin() + 1, stroke.end()});

        c.OnUi([&] {
            for (const auto &[id, object] : c.cap->Surface()->Objects()) idsBeforeUndo.push_back(id);
        });
        c.ClickTool(IDC_TOOL_UNDO, inside);
        c.Until("the undo", [&] { return c.cap->Surface()->ObjectCount() == 2; });
        c.OnUi([&] {
            for (const auto &[id, object] : c.cap->Surface()->Objects()) idsAfterUndo.push_back(id);
        });

        // A pen stroke in the margin, left of the frame's inner edge.
        const RECT surface = c.SurfaceRectNow();
        const POINT m0{surface.left + 2, surface.top + sh / 4}, m1{surface.left + 2, surface.top + sh / 2};
        c.DrawStroke(m0, {m1});
        c.Until("the margin stroke on the screen", [&] {
            gm::WindowDC dc(c.surfaceWnd);
            return ::GetPixel(dc.get(), 2, (sh / 4 + sh / 2) / 2) == kRed;
        });
        marginShown = true;

        c.OnUi([&] {
            for (const auto &[id, object] : c.cap->Surface()->Objects()) {
                // The margin stroke is drawn over the margin only: leave it out of the expectation.
                if (object->Record().start.x != 2) remainingKinds.push_back(object->Record().kind);
            }
            surfaceAtAccept = WindowRectOf(c.surfaceWnd);
            selAtAccept = c.cap->Selection();
        });
        DoubleClick(at(10, 10));
    });

    EXPECT_TRUE(SameRect(sel, selAtAccept)) << Describe(selAtAccept);
    EXPECT_TRUE(SameRect(SurfaceRect(sel), surfaceAtAccept)) << Describe(surfaceAtAccept);
    EXPECT_TRUE(marginShown);
    ExpectCaptureGone();
    ASSERT_EQ(3u, idsBeforeUndo.size());
    // Undo removed the object with the greatest id, which need not be the last drawn.
    EXPECT_EQ(std::vector<std::wstring>(idsBeforeUndo.begin(), idsBeforeUndo.end() - 1), idsAfterUndo);
    ASSERT_EQ(2u, remainingKinds.size());

    ExpectedPicture want(SurfaceRect(sel));
    for (int kind : remainingKinds) {
        if (kind == kDrawRectangle) want.Rectangle(rectA, rectB);
        if (kind == kDrawCircle) want.Ellipse(ellC, ellEnd);
        if (kind == kDrawPen) want.Polyline(stroke);
    }
    ExpectAccepted(sel, want);
}

TEST_F(CaptureSession, ASaveThatFailsIsReportedAndKeepsTheSource) {
    // A folder where the file should go, in the program's own folder: the system refuses to create it.
    ASSERT_TRUE(::CreateDirectoryW((userTemp.Path() + L"\\Glyphmint").c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW(userTemp.OwnFolder().c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW(userTemp.OwnFile(L"Screen.bmp").c_str(), nullptr));
    std::wstring caption, text;
    HICON icon = nullptr;
    gmtest::DialogAnswerer message(mainWnd, gmtest::DialogAnswerer::ReadAndCloseMessageBox(&caption, &text, &icon),
                                   [](HWND dialog) { return gmtest::WindowText(dialog) == L"Glyphmint"; });
    RunCapture([&](Capture &c) {
        c.Drag(DragStart(), DragEnd());
        c.ClickTool(IDC_TOOL_ACCEPT, DragStart());
    });
    ASSERT_TRUE(message.Finish());
    ExpectCaptureGone();
    EXPECT_EQ(L"Glyphmint", caption);
    EXPECT_EQ(::LoadIconW(nullptr, IDI_ERROR), icon);
    EXPECT_NE(std::wstring::npos, text.find(userTemp.OwnFile(L"Screen.bmp"))) << "the path: " << gmtest::Narrow(text);
    EXPECT_NE(std::wstring::npos, text.find(SystemErrorText(ERROR_ACCESS_DENIED))) << gmtest::Narrow(text);
    EXPECT_EQ(40, dlg.SourceImage().GetWidth()) << "the source is not changed";
    EXPECT_EQ(30, dlg.SourceImage().GetHeight());
    EXPECT_EQ(1u, dlg.ChosenFormats().size());
}

TEST_F(CaptureSession, TheCaptureFileGoesWhenTheSourceChangesAndWhenTheWindowCloses) {
    const RECT sel = ExpectedSelection();
    const std::wstring own = userTemp.OwnFile(L"Screen.bmp");
    auto acceptOne = [&] {
        RunCapture([&](Capture &c) {
            c.Drag(DragStart(), DragEnd());
            c.ClickTool(IDC_TOOL_ACCEPT, DragStart());
        });
        ExpectCaptureGone();
        ExpectAccepted(sel, ExpectedPicture(SurfaceRect(sel)));
    };
    ASSERT_NO_FATAL_FAILURE(acceptOne());

    dlg.ChangeSourceToFile(temp.File(L"before.png").c_str());
    EXPECT_EQ(40, dlg.SourceImage().GetWidth());
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(own.c_str())) << "the capture goes with its source";
    ExpectUsersFilesKept();

    ASSERT_NO_FATAL_FAILURE(acceptOne());
    ::DestroyWindow(mainWnd);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(userTemp.OwnFolder().c_str()))
        << "the program's folder goes with the window";
    ExpectUsersFilesKept();
}

TEST_F(CaptureSession, ATemporaryFolderThatCannotBeWrittenIsReportedBeforeAnyCapture) {
    // A file where the program's folder should be made; the system's answer to making it is the oracle.
    const std::wstring shared = userTemp.Path() + L"\\Glyphmint";
    ASSERT_TRUE(gmtest::WriteBytes(shared, "in the way"));
    ASSERT_FALSE(::CreateDirectoryW(shared.c_str(), nullptr));
    const DWORD why = ::GetLastError();
    std::wstring caption, text;
    HICON icon = nullptr;
    gmtest::DialogAnswerer message(mainWnd, gmtest::DialogAnswerer::ReadAndCloseMessageBox(&caption, &text, &icon),
                                   [](HWND dialog) { return gmtest::WindowText(dialog) == L"Glyphmint"; });
    // A capture that starts all the same is seen, and closed so the click returns.
    std::atomic<bool> done{false}, captureSeen{false};
    std::thread watcher([&] {
        while (!done) {
            for (HWND wnd : gmtest::ProcessWindows()) {
                if (dynamic_cast<CCaptureWindow *>(CWnd::FromHandlePermanent(wnd)) && ::IsWindowVisible(wnd)) {
                    captureSeen = true;
                    ::PostMessageW(wnd, WM_CLOSE, 0, 0);
                }
            }
            ::Sleep(20);
        }
    });
    gmtest::ClickButton(mainWnd, IDC_FROM_SCREEN);
    done = true;
    watcher.join();
    ASSERT_TRUE(message.Finish());
    EXPECT_FALSE(captureSeen);
    EXPECT_EQ(L"Glyphmint", caption);
    EXPECT_EQ(::LoadIconW(nullptr, IDI_ERROR), icon);
    EXPECT_EQ(L"The screen capture could not be saved as\n" + userTemp.OwnFile(L"Screen.bmp") + L"\n" +
                  std::wstring(SystemErrorText(why)),
              text);
    EXPECT_TRUE(::IsWindowVisible(mainWnd));
    ExpectSourceUnchanged();
    EXPECT_EQ("in the way", gmtest::ReadFileBytes(shared));
}

TEST_F(CaptureSession, AStrokeReleasedOffTheSurfaceDoesNotSwallowThePressOnTheNextSelection) {
    RunCapture([&](Capture &c) {
        c.Drag(DragStart(), DragEnd());
        const RECT sel = ExpectedSelection();
        // A pen stroke whose release falls on the capture window, outside the surface.
        MoveMouse({sel.left + 20, sel.top + 20});
        PressLeft();
        c.Until("the stroke started", [&] { return c.cap->Surface()->Current() != nullptr; });
        const POINT outside{screenW - 20, 20};
        MoveMouse(outside);
        c.Until("the capture window under the cursor", [&] { return ::WindowFromPoint(outside) == c.capWnd; });
        ReleaseLeft();
        ClickAt(outside);
        c.Until("the capture window active", [&] { return ::GetActiveWindow() == c.capWnd; });
        TapKey(VK_ESCAPE);
        c.Until("the selection dropped", [&] { return !c.cap->IsSelected() && !::IsWindowVisible(c.surfaceWnd); });

        // The next selection, made by a click, so no release of its own lands on the surface.
        const POINT p = DragStart();
        ClickAt(p);
        c.Until("an empty selection", [&] { return c.cap->IsSelected() && ::IsWindowVisible(c.surfaceWnd); });
        MoveMouse(p);
        PressLeft();
        c.Until("a new object at the first press", [&] { return c.cap->Surface()->Current() != nullptr; });
        ReleaseLeft();
        c.Until("the shape stored", [&] { return c.cap->Surface()->ObjectCount() == 1; });
        // The release on the surface showed the toolbar, which takes the keyboard: Escape there ends.
        c.Until("the toolbar active", [&] { return ::GetActiveWindow() == c.toolbarWnd; });
        TapKey(VK_ESCAPE);
    });
    ExpectCaptureGone();
    ExpectSourceUnchanged();
}

TEST_F(CaptureSession, TheSurfacePaintsTheGreaterIdOnTopAndUndoOrTheSameToolAgainShowsNothingNew) {
    const RECT sel = ExpectedSelection();
    const POINT a0{sel.left + 10, sel.top + 10}, a1{sel.left + 60, sel.top + 50};
    const POINT b0{sel.left + 30, sel.top + 30}, b1{sel.left + 90, sel.top + 70};
    // Colours no pattern pixel has (its blue is never 0).
    const COLORREF kLower = RGB(255, 255, 0), kGreater = RGB(0, 255, 0);
    bool undoShowedNothingNew = false, sameToolShowedNothingNew = false, freshObject = false;
    std::string sameToolDifference;
    size_t objectsAfterUndo = 99;
    std::vector<std::pair<POINT, POINT>> shapesByAscendingId;
    RunCapture([&](Capture &c) {
        c.Drag(DragStart(), DragEnd());
        const POINT aside{sel.left + 5, sel.bottom - 5};
        gmtest::PixelGrid before, after;
        // Undo with nothing finished only repaints.
        c.OnUi([&] { before = gmtest::CaptureClient(c.surfaceWnd); });
        c.ClickTool(IDC_TOOL_UNDO, aside);
        c.OnUi([&] {
            after = gmtest::CaptureClient(c.surfaceWnd);
            objectsAfterUndo = c.cap->Surface()->ObjectCount();
        });
        undoShowedNothingNew = gmtest::SamePixels(before, after);

        // The same tool twice: a fresh waiting object (the mark on the first is gone), nothing new on the screen.
        c.ClickTool(IDC_TOOL_RECTANGLE, aside);
        c.Until("a waiting rectangle",
                [&] { return c.cap->Surface()->Tool() == TOOL_RECTANGLE && c.cap->Surface()->Current() != nullptr; });
        c.OnUi([&] {
            // Painted as it stands before the mark is set: a paint still
            // pending would otherwise draw the marked waiting object into "before".
            ::RedrawWindow(c.surfaceWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
            const_cast<CDrawBase *>(c.cap->Surface()->Current())->Record().start = {7, 7};
            before = gmtest::CaptureClient(c.surfaceWnd);
        });
        c.ClickTool(IDC_TOOL_RECTANGLE, aside);
        c.Until("a fresh waiting rectangle", [&] {
            const CDrawBase *current = c.cap->Surface()->Current();
            return current && current->Record().start.x == 0 && current->Record().start.y == 0;
        });
        c.OnUi([&] {
            const CDrawBase *current = c.cap->Surface()->Current();
            freshObject = current->Record().kind == kDrawRectangle && current->Record().logPen.lopnColor == kRed;
            after = gmtest::CaptureClient(c.surfaceWnd);
        });
        sameToolShowedNothingNew = gmtest::SamePixels(before, after);
        sameToolDifference = DescribeDifference(before, after);

        // Two overlapping rectangles; whichever has the greater id must lie on top, whatever the order drawn.
        c.DrawStroke(a0, {a1});
        c.DrawStroke(b0, {b1});
        const POINT aClient = c.ToSurface(a0);
        c.OnUi([&] {
            bool first = true;
            for (const auto &[id, object] : c.cap->Surface()->Objects()) {
                object->Record().logPen.lopnColor = first ? kLower : kGreater;
                const bool isA = object->Record().start.x == aClient.x && object->Record().start.y == aClient.y;
                shapesByAscendingId.push_back(isA ? std::pair{a0, a1} : std::pair{b0, b1});
                first = false;
            }
            ::InvalidateRect(c.surfaceWnd, nullptr, TRUE);
        });
        c.ClickTool(IDC_TOOL_ACCEPT, DragStart());
    });
    EXPECT_TRUE(undoShowedNothingNew);
    EXPECT_EQ(0u, objectsAfterUndo);
    EXPECT_TRUE(freshObject);
    EXPECT_TRUE(sameToolShowedNothingNew) << sameToolDifference;
    ExpectCaptureGone();
    ASSERT_EQ(2u, shapesByAscendingId.size());
    ExpectedPicture want(SurfaceRect(sel));
    want.Pen(kLower);
    want.Rectangle(shapesByAscendingId[0].first, shapesByAscendingId[0].second);
    want.Pen(kGreater);
    want.Rectangle(shapesByAscendingId[1].first, shapesByAscendingId[1].second);
    ExpectAccepted(sel, want);
}

TEST_F(CaptureSession, EscapeWithoutASelectionEndsTheCapture) {
    bool mainHidden = false;
    RunCapture([&](Capture &c) {
        c.Until("the capture window active", [&] { return ::GetActiveWindow() == c.capWnd; });
        mainHidden = !::IsWindowVisible(mainWnd);
        TapKey(VK_ESCAPE);
    });
    EXPECT_TRUE(mainHidden) << "the main window is hidden while the capture runs";
    ExpectCaptureGone();
    ExpectSourceUnchanged();
}

TEST_F(CaptureSession, AClickWithoutADragSelectsNothingAndEscapeOnTheSurfaceDropsIt) {
    const POINT p = DragStart();
    bool dropped = false;
    RunCapture([&](Capture &c) {
        ClickAt(p);
        c.Until("an empty selection", [&] { return c.cap->IsSelected(); });
        RECT surface{}, sel{};
        bool barShown = true;
        c.OnUi([&] {
            surface = WindowRectOf(c.surfaceWnd);
            sel = c.cap->Selection();
            barShown = ::IsWindowVisible(c.toolbarWnd) != FALSE;
        });
        // Margin only: 8 x 8 pixels around the point; the toolbar shows only after a release on the surface.
        EXPECT_TRUE(SameRect(RECT{p.x - 4, p.y - 4, p.x + 4, p.y + 4}, surface)) << Describe(surface);
        EXPECT_TRUE(SameRect(RECT{p.x, p.y, p.x, p.y}, sel)) << Describe(sel);
        EXPECT_FALSE(barShown);
        c.Until("the surface active", [&] { return ::GetActiveWindow() == c.surfaceWnd; });
        TapKey(VK_ESCAPE);
        c.Until("the selection dropped",
                [&] { return !c.cap->IsSelected() && !::IsWindowVisible(c.surfaceWnd) && ::GetFocus() == c.capWnd; });
        dropped = true;
        TapKey(VK_ESCAPE);
    });
    EXPECT_TRUE(dropped);
    ExpectCaptureGone();
    ExpectSourceUnchanged();
}

TEST_F(CaptureSession, EscapeOnTheToolbarEndsTheCapture) {
    RunCapture([&](Capture &c) {
        c.Drag(DragStart(), DragEnd());
        c.Until("the toolbar active", [&] { return ::GetActiveWindow() == c.toolbarWnd; });
        TapKey(VK_ESCAPE);
    });
    ExpectCaptureGone();
    ExpectSourceUnchanged();
}

TEST_F(CaptureSession, EscapeOnTheCaptureWindowDropsTheSelectionThenEnds) {
    bool dropped = false;
    RunCapture([&](Capture &c) {
        c.Drag(DragStart(), DragEnd());
        const POINT outside{screenW - 20, 20};
        c.ClickCaptureWindowAt(outside);
        EXPECT_TRUE(c.cap->IsSelected());
        TapKey(VK_ESCAPE);
        c.Until("the selection dropped", [&] {
            return !c.cap->IsSelected() && !::IsWindowVisible(c.surfaceWnd) && !::IsWindowVisible(c.toolbarWnd) &&
                   ::IsWindowVisible(c.capWnd);
        });
        dropped = true;
        TapKey(VK_ESCAPE);
    });
    EXPECT_TRUE(dropped);
    ExpectCaptureGone();
    ExpectSourceUnchanged();
}

TEST_F(CaptureSession, DragsInEveryDirectionGiveAnOrderedSelectionUnderTheSurface) {
    const POINT start{screenW / 2, screenH / 2};
    const struct { int dx, dy; } directions[] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
    std::vector<std::string> seen;
    RunCapture([&](Capture &c) {
        for (const auto &d : directions) {
            const POINT end{start.x + d.dx * screenW / 6, start.y + d.dy * screenH / 6};
            c.Drag(start, end);
            // The release over the surface ends the drag 4 pixels further on, in its direction.
            const POINT corner{end.x + d.dx * kSurfaceMargin, end.y + d.dy * kSurfaceMargin};
            const RECT want = NormalizedBox(start, corner);
            RECT sel{}, surface{}, bar{};
            SIZE barButtons{};
            c.OnUi([&] {
                sel = c.cap->Selection();
                surface = WindowRectOf(c.surfaceWnd);
                bar = WindowRectOf(c.toolbarWnd);
                barButtons = c.cap->Surface()->Bar()->ButtonsExtent();
            });
            std::ostringstream line;
            line << d.dx << "," << d.dy << ": selection " << Describe(sel) << (SameRect(sel, want) ? "" : " WRONG")
                 << ", surface " << (SameRect(surface, SurfaceRect(want)) ? "over it" : Describe(surface))
                 << ", toolbar " << (SameRect(bar, ToolbarRect(surface, barButtons)) ? "under it" : Describe(bar));
            seen.push_back(line.str());

            const POINT outside{10, 10};
            c.ClickCaptureWindowAt(outside);
            TapKey(VK_ESCAPE);
            c.Until("the selection dropped", [&] { return !c.cap->IsSelected(); });
        }
        TapKey(VK_ESCAPE);
    });
    ASSERT_EQ(4u, seen.size());
    for (const std::string &line : seen) {
        EXPECT_EQ(std::string::npos, line.find("WRONG")) << line;
        EXPECT_NE(std::string::npos, line.find("surface over it")) << line;
        EXPECT_NE(std::string::npos, line.find("toolbar under it")) << line;
    }
    ExpectCaptureGone();
    ExpectSourceUnchanged();
}

TEST_F(CaptureSession, SelectionDraggedUpAndLeftIsAcceptedWithItsOwnPixels) {
    const POINT start = DragEnd(), end = DragStart();
    const RECT sel = NormalizedBox(start, {end.x - kSurfaceMargin, end.y - kSurfaceMargin});
    RunCapture([&](Capture &c) {
        c.Drag(start, end);
        DoubleClick({(sel.left + sel.right) / 2, (sel.top + sel.bottom) / 2});
    });
    ExpectCaptureGone();
    ExpectAccepted(sel, ExpectedPicture(SurfaceRect(sel)));
}

TEST_F(CaptureSession, SheetCoversTheScreenTranslucentAndTheSurfaceShowsTheFrozenPixels) {
    const int side = ::GetSystemMetrics(SM_CXFULLSCREEN);
    BYTE alpha = 0;
    DWORD flags = 0;
    COLORREF key = CLR_INVALID;
    LONG_PTR exStyle = 0;
    RECT capRect{};
    BITMAP frozen{};
    COLORREF outsideSeen = CLR_INVALID, insideSeen = CLR_INVALID, cornerSeen = CLR_INVALID;
    const POINT outside{screenW - 30, screenH - 30};
    RunCapture([&](Capture &c) {
        c.Drag(DragStart(), DragEnd());
        const POINT inside{(DragStart().x + DragEnd().x) / 2, (DragStart().y + DragEnd().y) / 2};
        c.OnUi([&] {
            ::GetLayeredWindowAttributes(c.capWnd, &key, &alpha, &flags);
            exStyle = ::GetWindowLongPtrW(c.capWnd, GWL_EXSTYLE);
            capRect = WindowRectOf(c.capWnd);
            ::GetObjectW(c.frozen, sizeof(frozen), &frozen);
        });
        // The screen as the user sees it; under Wine it shows once the windows are flushed.
        c.Until("the surface on the screen", [&] {
            gm::WindowDC screen;
            insideSeen = ::GetPixel(screen.get(), inside.x, inside.y);
            outsideSeen = ::GetPixel(screen.get(), outside.x, outside.y);
            const RECT surface = WindowRectOf(c.surfaceWnd);
            cornerSeen = ::GetPixel(screen.get(), surface.left, surface.top);
            return insideSeen == PatternColor(inside.x, inside.y);
        });
        TapKey(VK_ESCAPE);
    });
    ExpectCaptureGone();

    EXPECT_EQ(100, alpha);
    EXPECT_EQ(static_cast<DWORD>(LWA_ALPHA), flags);
    EXPECT_TRUE(exStyle & WS_EX_LAYERED);
    EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW) << "no taskbar button";
    EXPECT_FALSE(exStyle & WS_EX_APPWINDOW);
    EXPECT_TRUE(exStyle & WS_EX_TOPMOST);
    // A square of the full-screen width from the top-left corner.
    EXPECT_TRUE(SameRect(RECT{0, 0, side, side}, capRect)) << Describe(capRect);
    EXPECT_EQ(side, frozen.bmWidth);
    EXPECT_EQ(side, frozen.bmHeight);

    EXPECT_EQ(kRed, cornerSeen) << "a handle in the surface's corner";
    // Windows blends the black sheet at 100/255 over the live screen; Wine
    // without a compositor shows it opaque. Both darken at least that much.
    const COLORREF live = PatternColor(outside.x, outside.y);
    EXPECT_LE(GetRValue(outsideSeen), GetRValue(live) * 155 / 255 + 1);
    EXPECT_LE(GetGValue(outsideSeen), GetGValue(live) * 155 / 255 + 1);
    EXPECT_LE(GetBValue(outsideSeen), GetBValue(live) * 155 / 255 + 1);
}

TEST_F(CaptureSession, EveryWayToAcceptWritesTheSameSelectionAndEndsTheCapture) {
    const RECT sel = ExpectedSelection();
    const POINT outside{screenW - 20, 20};
    auto select = [&](Capture &c) { c.Drag(DragStart(), DragEnd()); };
    const struct {
        const char *name;
        std::function<void(Capture &)> accept;
    } ways[] = {
        {"double click on the surface",
         [&](Capture &c) {
             select(c);
             DoubleClick({(sel.left + sel.right) / 2, (sel.top + sel.bottom) / 2});
         }},
        {"the toolbar's accept",
         [&](Capture &c) {
             select(c);
             c.ClickTool(IDC_TOOL_ACCEPT, DragStart());
         }},
        {"Enter on the toolbar",
         [&](Capture &c) {
             select(c);
             // The first release over the surface shows the toolbar, which takes the keyboard.
             c.Until("the toolbar active", [&] { return ::GetActiveWindow() == c.toolbarWnd; });
             TapKey(VK_RETURN);
         }},
        {"Enter on the capture window",
         [&](Capture &c) {
             select(c);
             c.ClickCaptureWindowAt(outside);
             TapKey(VK_RETURN);
         }},
        // Without a selection it must not end the capture: the drag would find no capture window.
        {"IDOK sent to the capture window",
         [&](Capture &c) {
             c.OnUi([&] { ::SendMessageW(c.capWnd, WM_COMMAND, IDOK, 0); });
             select(c);
             c.OnUi([&] { ::SendMessageW(c.capWnd, WM_COMMAND, IDOK, 0); });
         }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        // Each way must write the file anew.
        ::DeleteFileW(userTemp.OwnFile(L"Screen.bmp").c_str());
        RunCapture(way.accept);
        ExpectCaptureGone();
        ExpectAccepted(sel, ExpectedPicture(SurfaceRect(sel)));
    }
}

TEST_F(CaptureSession, EveryWayToCancelWithDrawingsLeavesNoWindowAndNoHandle) {
    const POINT outside{screenW - 20, 20};
    const struct {
        const char *name;
        std::function<void(Capture &)> cancel;
    } ways[] = {
        {"the toolbar's cancel", [&](Capture &c) { c.ClickTool(IDC_TOOL_CANCEL, DragStart()); }},
        // The press of the stroke gave the surface the keyboard: Escape there drops, then Escape ends.
        {"Escape on the surface, then on the capture window",
         [&](Capture &c) {
             c.Until("the surface active", [&] { return ::GetActiveWindow() == c.surfaceWnd; });
             TapKey(VK_ESCAPE);
             c.Until("the selection dropped", [&] { return !c.cap->IsSelected() && ::GetFocus() == c.capWnd; });
             TapKey(VK_ESCAPE);
         }},
        {"Escape twice on the capture window",
         [&](Capture &c) {
             c.ClickCaptureWindowAt(outside);
             TapKey(VK_ESCAPE);
             c.Until("the selection dropped", [&] { return !c.cap->IsSelected(); });
             TapKey(VK_ESCAPE);
         }},
        {"the close command to the capture window",
         [&](Capture &c) { c.OnUi([&] { ::SendMessageW(c.capWnd, WM_CLOSE, 0, 0); }); }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        RunCapture([&](Capture &c) {
            c.Drag(DragStart(), DragEnd());
            const RECT sel = ExpectedSelection();
            c.DrawStroke({sel.left + 10, sel.top + 10}, {{sel.left + 60, sel.top + 40}});
            way.cancel(c);
        });
        ExpectCaptureGone();
        ExpectSourceUnchanged();
    }
}

namespace {

// The dpi a run of this program was started at by CaptureAtDisplayDpi, which
// names it here; 0 in any other run.
constexpr wchar_t kDpiVariable[] = L"GLYPHMINT_CAPTURE_TEST_DPI";
constexpr char kAtTheDisplayDpi[] = "CaptureSession.DISABLED_AtTheDisplayDpiEveryLengthIsInDevicePixels";

UINT DpiAskedFor() {
    wchar_t value[16] = {};
    if (!::GetEnvironmentVariableW(kDpiVariable, value, 16)) return 0;
    return static_cast<UINT>(std::wcstoul(value, nullptr, 10));
}

// The box of the pixels that are not the background; empty for none.
RECT InkBox(const gmtest::PixelGrid &grid, COLORREF background) {
    RECT box{grid.Width(), grid.Height(), 0, 0};
    for (int y = 0; y < grid.Height(); ++y)
        for (int x = 0; x < grid.Width(); ++x)
            if (grid.GetPixel(x, y) != background)
                box = {std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x + 1),
                       std::max<LONG>(box.bottom, y + 1)};
    return box.right > box.left ? box : RECT{};
}

// Whether the button shows the icon as drawn at size over its face: the same
// pixels in the same size of box, wherever in the button it is.
std::string IconDifference(const gmtest::PixelGrid &button, UINT icon, int size) {
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    gm::Icon wanted(static_cast<HICON>(
        ::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(icon), IMAGE_ICON, size, size, LR_DEFAULTCOLOR)));
    const gmtest::PixelGrid drawn = gmtest::IconOver(wanted.get(), size, face);
    const RECT want = InkBox(drawn, face), got = InkBox(button, face);
    if (::IsRectEmpty(&want)) return "the icon draws nothing at " + std::to_string(size);
    if (want.right - want.left != got.right - got.left || want.bottom - want.top != got.bottom - got.top)
        return "drawn in " + Describe(got) + ", the icon at " + std::to_string(size) + " fills " + Describe(want);
    for (int y = 0; y < want.bottom - want.top; ++y)
        for (int x = 0; x < want.right - want.left; ++x)
            if (button.GetPixel(got.left + x, got.top + y) != drawn.GetPixel(want.left + x, want.top + y))
                return "a pixel differs at " + std::to_string(x) + "," + std::to_string(y) + " of the icon";
    return "";
}

} // namespace

// Run only in a copy of this program started at a display dpi by
// CaptureAtDisplayDpi below. Every expected length is the 96-dpi one times
// dpi / 96: margin and handles 4, toolbar 144 x 24, icons 16, pens 1.
TEST_F(CaptureSession, DISABLED_AtTheDisplayDpiEveryLengthIsInDevicePixels) {
    const UINT dpi = DpiAskedFor();
    if (dpi == 0)
        GTEST_SKIP() << "run by CaptureAtDisplayDpi, which names the display's dpi in " << gmtest::Narrow(kDpiVariable);
    {
        gm::WindowDC screen;
        ASSERT_EQ(static_cast<int>(dpi), ::GetDeviceCaps(screen.get(), LOGPIXELSY)) << "the display's dpi was not set";
    }
    const int margin = static_cast<int>(4 * dpi / 96);
    const int iconSize = static_cast<int>(16 * dpi / 96);
    const int barWidth = static_cast<int>(144 * dpi / 96), barHeight = static_cast<int>(24 * dpi / 96);
    // One 96-dpi pixel, rounded to nearest: 1, 2, 2.
    const int penWidth = static_cast<int>((dpi + 48) / 96);

    const POINT start = DragStart(), end = DragEnd();
    // Released over the surface: its corner, a margin beyond the last point.
    const RECT sel{start.x, start.y, end.x + margin, end.y + margin};
    const POINT a0{sel.left + 30, sel.top + 30}, a1{sel.left + 140, sel.top + 100};
    RECT surface{}, bar{};
    gmtest::PixelGrid surfacePixels;
    const struct {
        int id;
        UINT icon;
    } buttons[] = {{IDC_TOOL_PEN, IDI_PENCIL}, {IDC_TOOL_ELLIPSE, IDI_CIRCLE}, {IDC_TOOL_RECTANGLE, IDI_SQUARE},
                   {IDC_TOOL_UNDO, IDI_UNDO},  {IDC_TOOL_CANCEL, IDI_CROSS},   {IDC_TOOL_ACCEPT, IDI_TICK}};
    std::vector<gmtest::PixelGrid> buttonPixels;
    std::vector<RECT> buttonRects;
    RunCapture([&](Capture &c) {
        c.margin = margin;
        c.Drag(start, end);
        c.Until("the toolbar shown", [&] { return ::IsWindowVisible(c.toolbarWnd) != FALSE; });
        c.OnUi([&] {
            surface = WindowRectOf(c.surfaceWnd);
            bar = WindowRectOf(c.toolbarWnd);
            surfacePixels = gmtest::CaptureClient(c.surfaceWnd);
            for (const auto &b : buttons) {
                const HWND button = ::GetDlgItem(c.toolbarWnd, b.id);
                buttonPixels.push_back(gmtest::CaptureClient(button));
                buttonRects.push_back(WindowRectOf(button));
            }
        });
        c.ClickTool(IDC_TOOL_RECTANGLE, {sel.left + 10, sel.bottom - 10});
        c.Until("the rectangle tool", [&] { return c.cap->Surface()->Tool() == TOOL_RECTANGLE; });
        c.DrawStroke(a0, {a1});
        c.ClickTool(IDC_TOOL_ACCEPT, start);
    });
    ExpectCaptureGone();

    EXPECT_TRUE(SameRect(Around(sel, margin), surface)) << Describe(surface);
    // A handle square of the margin's size in the corner, the pattern beside it.
    EXPECT_EQ(kRed, surfacePixels.GetPixel(margin - 1, 0));
    EXPECT_EQ(kRed, surfacePixels.GetPixel(0, margin - 1));
    EXPECT_NE(kRed, surfacePixels.GetPixel(margin, 0));
    EXPECT_NE(kRed, surfacePixels.GetPixel(0, margin));
    // The frame: penWidth red pixels, penWidth in from each side, on every
    // side alike. Read a quarter of the way along, between the handles.
    {
        const int w = surfacePixels.Width(), h = surfacePixels.Height(), in = penWidth;
        const int x = w / 4, y = h / 4;
        const struct {
            const char *side;
            std::function<COLORREF(int)> at; // the pixel d rows or columns in from that side
        } sides[] = {{"top", [&](int d) { return surfacePixels.GetPixel(x, d); }},
                     {"bottom", [&](int d) { return surfacePixels.GetPixel(x, h - 1 - d); }},
                     {"left", [&](int d) { return surfacePixels.GetPixel(d, y); }},
                     {"right", [&](int d) { return surfacePixels.GetPixel(w - 1 - d, y); }}};
        for (const auto &side : sides) {
            SCOPED_TRACE(side.side);
            EXPECT_NE(kRed, side.at(in - 1)) << "outside the frame";
            for (int d = in; d < 2 * in; ++d) EXPECT_EQ(kRed, side.at(d)) << d << " in";
            EXPECT_NE(kRed, side.at(2 * in)) << "inside the frame";
        }
    }

    EXPECT_EQ(surface.right, bar.right) << Describe(bar);
    EXPECT_EQ(surface.bottom + margin, bar.top) << Describe(bar);
    EXPECT_GE(bar.right - bar.left, barWidth) << Describe(bar);
    EXPECT_GE(bar.bottom - bar.top, barHeight) << Describe(bar);
    ASSERT_EQ(6u, buttonPixels.size());
    for (size_t i = 0; i < buttonPixels.size(); ++i) {
        SCOPED_TRACE(buttons[i].id);
        RECT inside{};
        EXPECT_TRUE(::IntersectRect(&inside, &buttonRects[i], &bar) && SameRect(inside, buttonRects[i]))
            << "the button " << Describe(buttonRects[i]) << " lies inside the toolbar";
        EXPECT_EQ("", IconDifference(buttonPixels[i], buttons[i].icon, iconSize));
    }

    // The saved picture: exactly the selection's device pixels, the rectangle
    // drawn over them in a pen of the scaled width.
    ExpectedPicture want(Around(sel, margin), margin);
    want.Pen(kRed, penWidth);
    want.Rectangle(a0, a1);
    ExpectAccepted(sel, want);
    const Picture got = ReadScreenBmp(userTemp.OwnFile(L"Screen.bmp"));
    ASSERT_EQ(sel.right - sel.left, got.width);
    // Down a column through the rectangle's top side: as many red pixels as the pen is wide.
    const int column = (a0.x + a1.x) / 2 - sel.left;
    int red = 0;
    for (int y = a0.y - sel.top - 5; y <= a0.y - sel.top + 5; ++y) red += got.At(column, y) == kRed ? 1 : 0;
    EXPECT_EQ(penWidth, red);
}

// The capture at each display dpi, in a copy of this program started at that
// dpi (a process reads the display's dpi when it starts; this one keeps its
// own). A copy of the test program rather than Glyphmint.exe itself: the
// driver reads the selection, the surface and the shapes where they live, on
// the capture's UI thread, to wait for each step's state.
class CaptureAtDisplayDpi : public testing::TestWithParam<UINT> {};

TEST_P(CaptureAtDisplayDpi, TheSavedSelectionHasTheScreensDevicePixels) {
    const UINT dpi = GetParam();
    gmtest::DisplayDpiScope display(dpi);
    const std::wstring asked = std::to_wstring(dpi);
    gmtest::ScopedEnvironmentVariable named(kDpiVariable, asked.c_str());
    // The copy writes no report of this run's and runs its one test whole.
    gmtest::ScopedEnvironmentVariable noReport(L"GTEST_OUTPUT", nullptr);
    gmtest::ScopedEnvironmentVariable noShards(L"GTEST_TOTAL_SHARDS", nullptr);
    gmtest::ScopedEnvironmentVariable noShard(L"GTEST_SHARD_INDEX", nullptr);
    wchar_t self[MAX_PATH] = {};
    ASSERT_NE(0u, ::GetModuleFileNameW(nullptr, self, MAX_PATH));
    const std::string filter = std::string("--gtest_filter=") + kAtTheDisplayDpi;
    const gmtest::ProgramRun run = gmtest::RunProgram(self,
                                                      {L"--gtest_also_run_disabled_tests",
                                                       std::wstring(filter.begin(), filter.end()), L"--gtest_color=no"},
                                                      kCaptureDeadlineMs + 60000);
    const std::string out = gmtest::Narrow(run.out) + gmtest::Narrow(run.err);
    ASSERT_TRUE(run.finished) << "the run at " << dpi << " dpi did not end:\n" << out;
    EXPECT_EQ(0u, run.exitCode) << out;
    EXPECT_NE(std::string::npos, out.find("[  PASSED  ] 1 test.")) << out;
}

INSTANTIATE_TEST_SUITE_P(Dpi, CaptureAtDisplayDpi, testing::Values(96u, 144u, 192u),
                         [](const testing::TestParamInfo<UINT> &info) { return "At" + std::to_string(info.param); });
