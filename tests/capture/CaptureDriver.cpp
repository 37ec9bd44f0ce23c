#include "CaptureDriver.h"

#include "classlib/Handles.h"
#include "support/Harness.h"

#include <chrono>
#include <thread>

namespace captest {

COLORREF PatternColor(int x, int y) { return RGB(x & 0xFF, y & 0xFF, 0x80 | ((x >> 8) & 0x7) << 3 | ((y >> 8) & 0x7)); }

namespace {

const wchar_t kPatternClass[] = L"GlyphmintTestPattern";
const wchar_t kUiClass[] = L"GlyphmintTestUiThread";
constexpr UINT kRunMessage = WM_APP + 1;

LRESULT CALLBACK PatternProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_ERASEBKGND: return TRUE;
    case WM_PAINT: {
        gm::PaintDC dc(wnd);
        auto bitmap = reinterpret_cast<HBITMAP>(::GetWindowLongPtrW(wnd, GWLP_USERDATA));
        gm::MemoryDC mem(::CreateCompatibleDC(dc.get()));
        gm::SelectScope select(mem.get(), bitmap);
        BITMAP bm{};
        ::GetObjectW(bitmap, sizeof(bm), &bm);
        ::BitBlt(dc.get(), 0, 0, bm.bmWidth, bm.bmHeight, mem.get(), 0, 0, SRCCOPY);
        return 0;
    }
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    }
    return ::DefWindowProcW(wnd, msg, wp, lp);
}

void Send(INPUT *inputs, UINT count) { ::SendInput(count, inputs, sizeof(INPUT)); }

INPUT MouseInput(DWORD flags) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = flags;
    return in;
}

bool CursorAt(POINT want) {
    POINT at{};
    return ::GetCursorPos(&at) && at.x == want.x && at.y == want.y;
}

INPUT MoveInput(POINT screen) {
    // Absolute input is in 1/65536 of the screen; rounded up, it maps back to the pixel.
    const LONG w = ::GetSystemMetrics(SM_CXSCREEN);
    const LONG h = ::GetSystemMetrics(SM_CYSCREEN);
    INPUT in = MouseInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE);
    in.mi.dx = static_cast<LONG>((static_cast<LONGLONG>(screen.x) * 65536 + w - 1) / w);
    in.mi.dy = static_cast<LONG>((static_cast<LONGLONG>(screen.y) * 65536 + h - 1) / h);
    return in;
}

} // namespace

PatternScreen::PatternScreen() {
    const int w = ::GetSystemMetrics(SM_CXSCREEN);
    const int h = ::GetSystemMetrics(SM_CYSCREEN);
    BITMAPINFO bmi = gmtest::TopDown32BitInfo(w, h);
    void *bits = nullptr;
    m_bitmap.reset(::CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0));
    auto *px = static_cast<uint32_t *>(bits);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const COLORREF c = PatternColor(x, y);
            px[static_cast<size_t>(y) * w + x] = GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c);
        }

    WNDCLASSW wc{};
    wc.lpfnWndProc = PatternProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = kPatternClass;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    ::RegisterClassW(&wc);
    m_wnd = ::CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kPatternClass, L"pattern", WS_POPUP,
                              0, 0, w, h, nullptr, nullptr, wc.hInstance, nullptr);
    // The window only borrows the picture; this object owns it.
    ::SetWindowLongPtrW(m_wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(m_bitmap.get()));
    ::ShowWindow(m_wnd, SW_SHOWNOACTIVATE);
    ::UpdateWindow(m_wnd);
}

PatternScreen::~PatternScreen() { ::DestroyWindow(m_wnd); }

bool PatternScreen::WaitUntilShown() const {
    const int w = ::GetSystemMetrics(SM_CXSCREEN);
    const int h = ::GetSystemMetrics(SM_CYSCREEN);
    const POINT probes[] = {{1, 1}, {w / 3, h / 2}, {w - 2, h - 2}, {w / 2 + 7, h / 5}};
    return gmtest::WaitFor(
        [&] {
            gm::WindowDC screen;
            for (POINT p : probes)
                if (::GetPixel(screen.get(), p.x, p.y) != PatternColor(p.x, p.y)) return false;
            return true;
        },
        10000);
}

UiThread::UiThread() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = kUiClass;
    ::RegisterClassW(&wc);
    m_wnd = ::CreateWindowExW(0, kUiClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
}

UiThread::~UiThread() { ::DestroyWindow(m_wnd); }

LRESULT CALLBACK UiThread::Proc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg != kRunMessage) return ::DefWindowProcW(wnd, msg, wp, lp);
    try {
        (*reinterpret_cast<const std::function<void()> *>(lp))();
        return 1;
    } catch (...) {
        return 0;
    }
}

bool UiThread::Run(const std::function<void()> &fn) const {
    DWORD_PTR answer = 0;
    return ::SendMessageTimeoutW(m_wnd, kRunMessage, 0, reinterpret_cast<LPARAM>(&fn), SMTO_NORMAL, 10000, &answer) &&
           answer == 1;
}

bool UiThread::WaitFor(const std::function<bool()> &pred, DWORD timeoutMs) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        bool holds = false;
        Run([&] { holds = pred(); });
        if (holds) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
}

namespace {
DeliveredMoves *g_deliveredMoves = nullptr;
}

DeliveredMoves::DeliveredMoves() {
    g_deliveredMoves = this;
    m_hook = ::SetWindowsHookExW(WH_GETMESSAGE, Proc, nullptr, ::GetCurrentThreadId());
}

DeliveredMoves::~DeliveredMoves() {
    if (m_hook) ::UnhookWindowsHookEx(m_hook);
    g_deliveredMoves = nullptr;
}

LRESULT CALLBACK DeliveredMoves::Proc(int code, WPARAM wp, LPARAM lp) {
    // Only a message taken off the queue is handed to its window; a peek that leaves it there is not.
    if (code == HC_ACTION && wp == PM_REMOVE && g_deliveredMoves) {
        const MSG *msg = reinterpret_cast<const MSG *>(lp);
        if (msg->message == WM_MOUSEMOVE) {
            // Client coordinates, signed.
            POINT at{static_cast<short>(LOWORD(msg->lParam)), static_cast<short>(HIWORD(msg->lParam))};
            ::ClientToScreen(msg->hwnd, &at);
            g_deliveredMoves->m_moves.push_back({msg->hwnd, at, msg->wParam});
        }
    }
    return ::CallNextHookEx(nullptr, code, wp, lp);
}

void SendMove(POINT screen) {
    INPUT in = MoveInput(screen);
    Send(&in, 1);
}

void MoveMouse(POINT screen) {
    INPUT in = MoveInput(screen);
    // Wine may still hand in an X pointer event of an earlier position, which
    // puts the cursor back there: move until the cursor stays put.
    for (int attempt = 0; attempt < 20; ++attempt) {
        Send(&in, 1);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!CursorAt(screen) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        if (CursorAt(screen)) return;
    }
    throw StepFailed("the cursor did not stay at a point");
}

void PressLeft() {
    INPUT in = MouseInput(MOUSEEVENTF_LEFTDOWN);
    Send(&in, 1);
}

void ReleaseLeft() {
    INPUT in = MouseInput(MOUSEEVENTF_LEFTUP);
    Send(&in, 1);
}

void DoubleClick(POINT screen) {
    MoveMouse(screen);
    INPUT in[4] = {MouseInput(MOUSEEVENTF_LEFTDOWN), MouseInput(MOUSEEVENTF_LEFTUP), MouseInput(MOUSEEVENTF_LEFTDOWN),
                   MouseInput(MOUSEEVENTF_LEFTUP)};
    Send(in, 4);
}

void Key(WORD vk, bool down) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = static_cast<WORD>(::MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    in.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    Send(&in, 1);
}

void TapKey(WORD vk) {
    Key(vk, true);
    Key(vk, false);
}

void ClickAt(POINT screen) {
    MoveMouse(screen);
    INPUT in[2] = {MouseInput(MOUSEEVENTF_LEFTDOWN), MouseInput(MOUSEEVENTF_LEFTUP)};
    Send(in, 2);
}

POINT CenterOf(HWND wnd) {
    RECT rc{};
    ::GetWindowRect(wnd, &rc);
    return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

} // namespace captest
