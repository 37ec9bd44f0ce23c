// Many source changes in one main window, as a long session of a user makes
// them: picture files of each format (icon files and TIFFs too), clipboard
// bitmaps, a module's icon group (through the open dialog or dropped), a
// screen capture started and cancelled, a row given a picture of its own then
// Windows Sizes and Save; and what the process holds between them. Shared by
// the suite's short soak and the long one in bench/.
#pragma once

#include <windows.h>

#include <string>

class CGlyphmintDlg;

namespace gmtest {

// What the process holds at one moment.
struct HeldResources {
    DWORD kernelHandles = 0; // GetProcessHandleCount, or counted where it answers 0 (Wine)
    DWORD gdiObjects = 0;    // GetGuiResources, or probed where it answers 0 (Wine)
    DWORD userObjects = 0;   // the same; probed: windows, menus, icons and cursors
    long ownHandles = 0;     // live handles of the program's owner types (gm::LiveHandles)
    size_t windows = 0;      // top-level windows of the process
    SIZE_T privateBytes = 0; // GetProcessMemoryInfo's PrivateUsage (PagefileUsage where that is 0)
};
HeldResources HeldNow();
// The two GUI counts of HeldNow alone.
DWORD GdiObjectsNow();
DWORD UserObjectsNow();

class SourceSoak {
public:
    // Writes its pictures into folder; dlg is a shown main dialog of this thread.
    SourceSoak(CGlyphmintDlg &dlg, const std::wstring &folder);
    ~SourceSoak();
    SourceSoak(const SourceSoak &) = delete;
    SourceSoak &operator=(const SourceSoak &) = delete;

    static constexpr int kKinds = 11;
    // Source change number n, of kind n % kKinds; false (and Failure() says
    // why) when it did not come about as a user would see it.
    bool Change(int n);
    const std::string &Failure() const { return m_failure; }
    // Open-file dialogs confirmed so far: Wine 8's keeps one kernel handle for each.
    int ConfirmedOpenDialogs() const { return m_confirmedOpenDialogs; }
    // From now on the module that the open dialog would give is dropped on the
    // window instead (the same source), so that no dialog's handles blur a count.
    void DropModulesFromNowOn() { m_dropModules = true; }

private:
    bool FromFile(const wchar_t *name, int width);
    bool FromClipboard();
    bool FromModule(bool throughDialog);
    bool CaptureCancelled();
    bool OwnPictureThenWindowsSizesAndSave();
    // WM_DROPFILES of one file at a point of the window's client area, as Explorer sends it.
    void Drop(const std::wstring &path, POINT at);
    bool Fail(const std::string &why);

    CGlyphmintDlg &m_dlg;
    HWND m_wnd;
    std::wstring m_folder;
    HWND m_clipboardOwner;
    std::string m_failure;
    int m_confirmedOpenDialogs = 0;
    bool m_dropModules = false;
};

} // namespace gmtest
