// The long soak: a thousand source changes in one main window (picture files
// of six formats, clipboard bitmaps, a module's icon group through the open
// dialog and dropped, a screen capture started and cancelled, a row's own
// picture with Windows Sizes and Save, in turn; tests/app/SourceSoak.*), with
// what the process holds after every hundred, and the time they took. The
// suite runs the short form (tests/app/soak_test.cpp). Needs a display and
// the test build's icon module beside it (run it through scripts/in-wine.sh).
//
//   soak_bench [CHANGES [KIND]]     KIND 0 to 10: only that kind of change, to find a leak's source
#include "gui/GlyphmintDlg.h"
#include "app/SourceSoak.h"
#include "classlib/GdiplusRuntime.h"
#include "res/resource.h"
#include "support/Harness.h"

#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t **argv) {
    const int changes = argc > 1 ? static_cast<int>(std::wcstol(argv[1], nullptr, 10)) : 1000;
    const int onlyKind = argc > 2 ? static_cast<int>(std::wcstol(argv[2], nullptr, 10)) : -1;
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES | ICC_PROGRESS_CLASS | ICC_LISTVIEW_CLASSES |
                                              ICC_STANDARD_CLASSES | ICC_LINK_CLASS};
    ::InitCommonControlsEx(&icc);
    GdiplusRuntime gdiplus;
    if (!gdiplus.ok() || changes <= 0) return 2;
    gmtest::TempDir folder;
    ::SetCurrentDirectoryW(folder.Path().c_str());

    CGlyphmintDlg dlg;
    if (!dlg.Create(IDD_GLYPHMINT_DIALOG, nullptr)) return 2;
    ::ShowWindow(dlg.GetSafeHwnd(), SW_SHOW);
    gmtest::SourceSoak soak(dlg, folder.Path());

    std::printf("%8s %14s %12s %11s %12s %11s %8s %11s %8s\n", "changes", "kernel handles", "open dialogs",
                "GDI objects", "USER objects", "own handles", "windows", "private MB", "seconds");
    LARGE_INTEGER frequency, start, now;
    ::QueryPerformanceFrequency(&frequency);
    ::QueryPerformanceCounter(&start);
    for (int n = 0; n < changes; ++n) {
        if (!soak.Change(onlyKind >= 0 ? n * gmtest::SourceSoak::kKinds + onlyKind : n)) {
            std::printf("change %d failed: %s\n", n, soak.Failure().c_str());
            return 1;
        }
        if ((n + 1) % 100 == 0 || n + 1 == changes) {
            ::QueryPerformanceCounter(&now);
            const gmtest::HeldResources held = gmtest::HeldNow();
            std::printf("%8d %14lu %12d %11lu %12lu %11ld %8zu %11.1f %8.1f\n", n + 1, held.kernelHandles,
                        soak.ConfirmedOpenDialogs(), held.gdiObjects, held.userObjects, held.ownHandles, held.windows,
                        held.privateBytes / 1048576.0,
                        static_cast<double>(now.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart));
            std::fflush(stdout);
            start = now;
        }
    }
    ::DestroyWindow(dlg.GetSafeHwnd());
    return 0;
}
