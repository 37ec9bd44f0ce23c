#include "app/SourceSoak.h"

#include "classlib/Handles.h"
#include "document/IconProject.h"
#include "gui/GlyphmintDlg.h"
#include "res/resource.h"
#include "support/Harness.h"
#include "support/IconModule.h"
#include "support/PictureBytes.h"

#include <commctrl.h>
#include <psapi.h>
#include <shlobj.h>

#include <cstring>

namespace gmtest {

namespace {

// Wine 8 answers GetProcessHandleCount with 0: count the handle values that
// name an object instead (they are small multiples of 4 on both systems).
DWORD ProbedHandleCount() {
    DWORD count = 0, flags = 0;
    for (ULONG_PTR value = 4; value < 0x10000; value += 4)
        if (::GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++count;
    return count;
}

// Wine 8 answers GetGuiResources with 0 too. It takes a GDI or USER handle's
// low word for the whole handle (the high word only tells reuses apart), so
// trying every 16-bit value finds each object the process holds, however it
// was made: raw handles that no owner type counts included.
DWORD ProbedGdiObjects() {
    DWORD count = 0;
    for (ULONG_PTR value = 1; value <= 0xFFFF; ++value)
        if (::GetObjectType(reinterpret_cast<HGDIOBJ>(value))) ++count;
    return count;
}

BOOL CALLBACK CountOwnWindow(HWND wnd, LPARAM lp) {
    DWORD pid = 0;
    ::GetWindowThreadProcessId(wnd, &pid);
    if (pid == ::GetCurrentProcessId()) ++*reinterpret_cast<DWORD *>(lp);
    return TRUE;
}

// Every window of the process: top-level, child and message-only.
DWORD ProcessWindowCount() {
    DWORD count = 0;
    for (HWND top : ProcessWindows()) {
        ++count;
        ::EnumChildWindows(top, CountOwnWindow, reinterpret_cast<LPARAM>(&count));
    }
    for (HWND wnd = ::FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); wnd;
         wnd = ::FindWindowExW(HWND_MESSAGE, wnd, nullptr, nullptr)) {
        const DWORD before = count;
        CountOwnWindow(wnd, reinterpret_cast<LPARAM>(&count));
        if (count != before) ::EnumChildWindows(wnd, CountOwnWindow, reinterpret_cast<LPARAM>(&count));
    }
    return count;
}

// The USER objects that Windows counts and a program makes: its windows, and
// the menus, icons and cursors that IsMenu and DrawIconEx accept (Wine keeps
// those of other processes out of reach, so only this one's count). USER
// handle values are even.
DWORD ProbedUserObjects() {
    DWORD count = ProcessWindowCount();
    gm::MemoryDC dc(::CreateCompatibleDC(nullptr));
    gm::Bitmap pixel(::CreateCompatibleBitmap(dc.get(), 1, 1));
    gm::SelectScope select(dc.get(), pixel.get());
    for (ULONG_PTR value = 2; value <= 0xFFFF; value += 2) {
        if (::IsMenu(reinterpret_cast<HMENU>(value)) ||
            ::DrawIconEx(dc.get(), 0, 0, reinterpret_cast<HICON>(value), 1, 1, 0, nullptr, DI_NORMAL))
            ++count;
    }
    return count;
}

} // namespace

DWORD GdiObjectsNow() {
    const DWORD counted = ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS);
    return counted ? counted : ProbedGdiObjects();
}

DWORD UserObjectsNow() {
    const DWORD counted = ::GetGuiResources(::GetCurrentProcess(), GR_USEROBJECTS);
    return counted ? counted : ProbedUserObjects();
}

HeldResources HeldNow() {
    HeldResources held;
    const HANDLE self = ::GetCurrentProcess();
    if (!::GetProcessHandleCount(self, &held.kernelHandles) || held.kernelHandles == 0)
        held.kernelHandles = ProbedHandleCount();
    held.gdiObjects = GdiObjectsNow();
    held.userObjects = UserObjectsNow();
    held.ownHandles = gm::LiveHandles();
    held.windows = ProcessWindows().size();
    PROCESS_MEMORY_COUNTERS_EX memory{};
    memory.cb = sizeof(memory);
    // Windows' commit charge is both; Wine fills only the older of the two.
    if (::GetProcessMemoryInfo(self, reinterpret_cast<PROCESS_MEMORY_COUNTERS *>(&memory), sizeof(memory)))
        held.privateBytes = memory.PrivateUsage ? memory.PrivateUsage : memory.PagefileUsage;
    return held;
}

namespace {

constexpr int kPictureSide = 64;

uint32_t Gradient(int x, int y) {
    return 0xFF000000u | static_cast<uint32_t>(x * 4) << 16 | static_cast<uint32_t>(y * 4) << 8 | 0x80;
}

} // namespace

SourceSoak::SourceSoak(CGlyphmintDlg &dlg, const std::wstring &folder)
    : m_dlg(dlg), m_wnd(dlg.GetSafeHwnd()), m_folder(folder),
      m_clipboardOwner(::CreateWindowW(L"STATIC", L"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr)) {
    for (const wchar_t *name : {L"soak.jpg", L"soak.bmp", L"soak.gif"})
        WritePicture(folder + L"\\" + name, kPictureSide, kPictureSide, Gradient);
    // With alpha, so that the holder keeps 32 bits and the preview blends.
    const picturebytes::Bytes png = picturebytes::RgbaPng(kPictureSide, kPictureSide, [](int x, int y) {
        return (x < 8 ? 0x00000000u : 0xFF000000u) | (Gradient(x, y) & 0xFFFFFF);
    });
    WriteBytes(folder + L"\\soak.png", std::string(png.begin(), png.end()));
    WritePicture(folder + L"\\soak.tif", kPictureSide, kPictureSide, Gradient);
    // An icon file of the PNG, written by the program's own document.
    IconProject icon;
    icon.ChangeSourceToFile(folder + L"\\soak.png");
    icon.ChooseFormat({kPictureSide, kPictureSide, 32}, RepeatRule::Refuse);
    icon.SetSavePath(folder + L"\\soak.ico");
    icon.Save();
}

SourceSoak::~SourceSoak() { ::DestroyWindow(m_clipboardOwner); }

bool SourceSoak::Fail(const std::string &why) {
    m_failure = why;
    return false;
}

bool SourceSoak::Change(int n) {
    switch (n % kKinds) {
    case 0: return FromFile(L"soak.png", kPictureSide);
    case 1: return FromFile(L"soak.jpg", kPictureSide);
    case 2: return FromClipboard();
    case 3: return FromFile(L"soak.bmp", kPictureSide);
    case 4: return FromModule(!m_dropModules);
    case 5: return FromFile(L"soak.gif", kPictureSide);
    case 6: return CaptureCancelled();
    case 7: return FromFile(L"soak.ico", kPictureSide);
    case 8: return FromFile(L"soak.tif", kPictureSide);
    case 9: return FromModule(false);
    default: return OwnPictureThenWindowsSizesAndSave();
    }
}

void SourceSoak::Drop(const std::wstring &path, POINT at) {
    const std::wstring names = path + L'\0' + L'\0';
    HGLOBAL block = ::GlobalAlloc(GHND, sizeof(DROPFILES) + names.size() * sizeof(wchar_t));
    if (!block) return;
    auto *header = static_cast<DROPFILES *>(::GlobalLock(block));
    header->pFiles = sizeof(DROPFILES);
    header->pt = at;
    header->fWide = TRUE;
    std::memcpy(reinterpret_cast<char *>(header) + sizeof(DROPFILES), names.data(), names.size() * sizeof(wchar_t));
    ::GlobalUnlock(block);
    // The window lets the block go (DragFinish), as it does Explorer's.
    ::SendMessageW(m_wnd, WM_DROPFILES, reinterpret_cast<WPARAM>(block), 0);
}

bool SourceSoak::OwnPictureThenWindowsSizesAndSave() {
    if (!FromFile(L"soak.png", kPictureSide)) return false;
    MessageWatch watch;
    ::SendMessageW(::GetDlgItem(m_wnd, IDC_SIZE_32), BM_CLICK, 0, 0);
    // The row's own picture, dropped on the row as a user drops it.
    const HWND list = ::GetDlgItem(m_wnd, IDC_FORMAT_LIST);
    RECT row{};
    row.left = LVIR_BOUNDS;
    if (::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) != 1 ||
        !::SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row)))
        return Fail("no row for the 32x32 size");
    POINT at{row.left + 10, (row.top + row.bottom) / 2};
    ::MapWindowPoints(list, m_wnd, &at, 1);
    Drop(m_folder + L"\\soak.gif", at);
    wchar_t named[MAX_PATH] = {};
    ListView_GetItemText(list, 0, 2, named, MAX_PATH);
    if (std::wstring(named) != L"soak.gif") return Fail("the row did not take its own picture");
    ::SendMessageW(::GetDlgItem(m_wnd, IDC_WINDOWS_SIZES), BM_CLICK, 0, 0);
    const std::wstring saved = m_folder + L"\\soak-saved.ico";
    ::DeleteFileW(saved.c_str());
    ::SendMessageW(::GetDlgItem(m_wnd, IDC_SAVE_PATH), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(saved.c_str()));
    ::SendMessageW(::GetDlgItem(m_wnd, IDC_SAVE_ICON), BM_CLICK, 0, 0);
    if (watch.Seen()) return Fail("a message box: " + Narrow(watch.Text()));
    // The ten Windows sizes and the row's own.
    const std::string bytes = ReadFileBytes(saved);
    if (bytes.size() < 6 || static_cast<unsigned char>(bytes[4]) != 11) return Fail("the icon was not saved whole");
    return true;
}

bool SourceSoak::FromFile(const wchar_t *name, int width) {
    MessageWatch watch;
    m_dlg.ChangeSourceToFile(m_folder + L"\\" + name);
    if (watch.Seen()) return Fail("a message box: " + Narrow(watch.Text()));
    if (m_dlg.SourceImage().GetWidth() != width) return Fail("the picture " + Narrow(name) + " did not load");
    return true;
}

bool SourceSoak::FromClipboard() {
    // A new bitmap each time: the clipboard owns it and releases the last one.
    {
        gm::WindowDC screen;
        HBITMAP bitmap = ::CreateCompatibleBitmap(screen.get(), 40, 30);
        if (!WaitFor([this] { return ::OpenClipboard(m_clipboardOwner) != FALSE; }, 5000)) {
            ::DeleteObject(bitmap);
            return Fail("the clipboard could not be opened");
        }
        ::EmptyClipboard();
        const bool put = ::SetClipboardData(CF_BITMAP, bitmap) != nullptr;
        ::CloseClipboard();
        if (!put) {
            ::DeleteObject(bitmap);
            return Fail("the clipboard took no bitmap");
        }
    }
    MessageWatch watch;
    ::SendMessageW(::GetDlgItem(m_wnd, IDC_FROM_CLIPBOARD), BM_CLICK, 0, 0);
    if (watch.Seen()) return Fail("a message box: " + Narrow(watch.Text()));
    if (m_dlg.SourceImage().GetWidth() != 40) return Fail("the clipboard's bitmap did not become the source");
    return true;
}

bool SourceSoak::FromModule(bool throughDialog) {
    if (throughDialog) {
        DialogAnswerer answer(m_wnd, DialogAnswerer::AnswerOpenFile(TestIconModulePath()));
        ::SendMessageW(m_wnd, WM_COMMAND, MAKEWPARAM(IDC_FROM_MODULE, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(m_wnd, IDC_FROM_MODULE)));
        if (!answer.Finish()) return Fail("the module's open dialog was not answered");
        ++m_confirmedOpenDialogs;
    } else {
        MessageWatch watch;
        Drop(TestIconModulePath(), POINT{10, 10});
        if (watch.Seen()) return Fail("a message box: " + Narrow(watch.Text()));
    }
    HWND list = ::GetDlgItem(m_wnd, IDC_MODULE_ICONS);
    const LRESULT row = ::SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                       reinterpret_cast<LPARAM>(L"Icon [10]"));
    if (row == LB_ERR || ::SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(row), 0) == LB_ERR)
        return Fail("the module lists no group 10");
    ::SendMessageW(m_wnd, WM_COMMAND, MAKEWPARAM(IDC_MODULE_ICONS, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    if (m_dlg.BuiltImageCount() != 3) return Fail("group 10's images were not taken");
    return true;
}

bool SourceSoak::CaptureCancelled() {
    // The capture window: a new dialog of the main window without a caption; Escape there ends it.
    DialogAnswerer cancel(
        m_wnd, [](HWND capture) { return ::PostMessageW(capture, WM_KEYDOWN, VK_ESCAPE, 0) != FALSE; },
        [](HWND dialog) { return WindowText(dialog).empty(); });
    const int before = m_dlg.SourceImage().GetWidth();
    ::SendMessageW(::GetDlgItem(m_wnd, IDC_FROM_SCREEN), BM_CLICK, 0, 0);
    if (!cancel.Finish()) return Fail("no capture window to cancel");
    if (!::IsWindowVisible(m_wnd)) return Fail("the main window is not shown again");
    if (m_dlg.SourceImage().GetWidth() != before) return Fail("a cancelled capture changed the source");
    return true;
}

} // namespace gmtest
