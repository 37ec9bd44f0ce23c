// What the capture tests need to act as a user on a known screen: a topmost
// full-screen window painting a pattern with a different colour at every
// pixel, real mouse and keyboard input (SendInput) from a driver thread while
// the UI thread sits in the capture's modal loop, and a way for the driver to
// run code on the UI thread so that it reads UI state where it lives.
#pragma once

#include "classlib/Handles.h"

#include <windows.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace captest {

// The pattern's colour at a screen point. Blue always has its top bit set, so
// no pattern pixel is black or pure red (the colour of annotations).
COLORREF PatternColor(int x, int y);

// A topmost window over the whole primary screen painting PatternColor.
class PatternScreen {
public:
    PatternScreen();
    ~PatternScreen();
    PatternScreen(const PatternScreen &) = delete;
    PatternScreen &operator=(const PatternScreen &) = delete;
    HWND Window() const { return m_wnd; }
    // Waits (pumping) until the screen itself shows the pattern.
    bool WaitUntilShown() const;

private:
    HWND m_wnd = nullptr;
    gm::Bitmap m_bitmap;
};

// Runs functions on the thread that made it, for callers on other threads.
class UiThread {
public:
    UiThread();
    ~UiThread();
    UiThread(const UiThread &) = delete;
    UiThread &operator=(const UiThread &) = delete;
    // Runs fn on the UI thread and waits for it; false when it could not.
    bool Run(const std::function<void()> &fn) const;
    // Polls pred on the UI thread until it holds or timeoutMs passes.
    bool WaitFor(const std::function<bool()> &pred, DWORD timeoutMs = 10000) const;

private:
    static LRESULT CALLBACK Proc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp);
    HWND m_wnd = nullptr;
};

// Every WM_MOUSEMOVE the thread that made it takes from its queue, in order,
// logged by a hook of that thread (WH_GETMESSAGE) as the message is handed
// out: what the windows were given, as against what the driver sent. Read on
// that thread only; one at a time.
class DeliveredMoves {
public:
    struct Move {
        HWND wnd;
        POINT screen;
        WPARAM flags; // MK_LBUTTON, MK_SHIFT, ...
    };
    DeliveredMoves();
    ~DeliveredMoves();
    DeliveredMoves(const DeliveredMoves &) = delete;
    DeliveredMoves &operator=(const DeliveredMoves &) = delete;
    bool Hooked() const { return m_hook != nullptr; }
    const std::vector<Move> &Moves() const { return m_moves; }

private:
    static LRESULT CALLBACK Proc(int code, WPARAM wp, LPARAM lp);
    HHOOK m_hook = nullptr;
    std::vector<Move> m_moves;
};

// A step of the driver that did not come about in time.
struct StepFailed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Real input, as the system's input queue gets it from a user.
void MoveMouse(POINT screen);
// One move to the point, without waiting for the cursor to get there.
void SendMove(POINT screen);
void PressLeft();
void ReleaseLeft();
// Press and release twice in one go: a double click.
void DoubleClick(POINT screen);
void Key(WORD vk, bool down);
void TapKey(WORD vk);
// Moves to the point and clicks there.
void ClickAt(POINT screen);

// The centre of a window, in screen coordinates.
POINT CenterOf(HWND wnd);

} // namespace captest
