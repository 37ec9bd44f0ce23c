// Entry point of the GUI test programs: the common controls registered and
// GDI+ running for the whole run, as the program itself has them.
#include "classlib/GdiplusRuntime.h"

#include <commctrl.h>
#include <gtest/gtest.h>

int main(int argc, char **argv) {
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES | ICC_PROGRESS_CLASS | ICC_LISTVIEW_CLASSES |
                                              ICC_STANDARD_CLASSES | ICC_LINK_CLASS};
    ::InitCommonControlsEx(&icc);
    GdiplusRuntime gdiplus;
    if (!gdiplus.ok()) return 2;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
