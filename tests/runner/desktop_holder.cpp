// Holds Wine's desktop for a whole test run. The first program of a prefix
// that needs the desktop starts explorer.exe /desktop, which inherits that
// program's standard output and error; it ends about a second after the last
// other program leaves the desktop, and the next program starts a new one. A
// test program's pipes held by such a process keep CTest waiting. Started
// before the tests with its output elsewhere, this program is the desktop's
// first user and stays until the wineserver ends, so no test starts one.
#include <windows.h>

#include <cstdio>

int main() {
    // Any window, even a message-only one, attaches the thread to the desktop;
    // asking for the desktop window waits until explorer.exe has made it.
    const HWND wnd = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    if (!wnd || !GetDesktopWindow()) {
        std::fputs("desktop_holder: no desktop\n", stderr);
        return 1;
    }
    std::puts("desktop_holder: holding the desktop");
    std::fflush(stdout);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    return 0;
}
