// Tells a shell test what a window of another process shows: whether a top
// window whose title starts with the given text is there and whether its child
// control of the given id is enabled: prints "enabled", "disabled" or "none"
// (no such window or control). Given an icon static's id as well, adds "icon"
// or "no-icon": whether that static shows an icon. Exits 0; 2 for wrong arguments.
//
//   window_probe.exe "Glyphmint --- " 1043 1055
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

struct Search {
    std::wstring prefix;
    HWND found = nullptr;
};

BOOL CALLBACK Visit(HWND window, LPARAM lp) {
    auto *search = reinterpret_cast<Search *>(lp);
    wchar_t title[512] = {};
    GetWindowTextW(window, title, static_cast<int>(std::size(title)));
    if (std::wstring(title).rfind(search->prefix, 0) != 0) return TRUE;
    search->found = window;
    return FALSE;
}

} // namespace

int wmain(int argc, wchar_t **argv) {
    if (argc != 3 && argc != 4) {
        std::fputs("usage: window_probe TITLE-PREFIX CONTROL-ID [ICON-STATIC-ID]\n", stderr);
        return 2;
    }
    Search search{argv[1]};
    EnumWindows(Visit, reinterpret_cast<LPARAM>(&search));
    HWND control = search.found ? GetDlgItem(search.found, _wtoi(argv[2])) : nullptr;
    std::fputs(!control ? "none" : IsWindowEnabled(control) ? "enabled" : "disabled", stdout);
    if (argc == 4) {
        HWND icon = search.found ? GetDlgItem(search.found, _wtoi(argv[3])) : nullptr;
        std::fputs(icon && SendMessageW(icon, STM_GETICON, 0, 0) ? " icon" : " no-icon", stdout);
    }
    std::fputs("\n", stdout);
    return 0;
}
