// The program's resources as the platform reads them: every icon at both
// sizes with a mask that matches its picture, the placeholder bitmap, the
// capture cursor, the About string, both programs' version resources, the
// window's manifest, and the three dialogs built from their templates with every
// control where the layout puts it.
#include "classlib/Handles.h"
#include "res/resource.h"
#include "res/version.h"
#include "support/Harness.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

HINSTANCE Module() { return GetModuleHandleW(nullptr); }

std::wstring WindowTextOf(HWND wnd) {
    wchar_t buf[512] = {};
    GetWindowTextW(wnd, buf, 512);
    return buf;
}

std::wstring ClassOf(HWND wnd) {
    wchar_t buf[256] = {};
    GetClassNameW(wnd, buf, 256);
    return buf;
}

// ------------------------------------------------------------------ icons --

const int kIconIds[] = {IDR_MAINFRAME,  IDI_SCREEN, IDI_PICTURE_FILE,    IDI_WEB,   IDI_CLIPBOARD,
                        IDI_EXECUTABLE, IDI_EXIT,   IDI_ABOUT,           IDI_SAVE,  IDI_PENCIL,
                        IDI_CIRCLE,     IDI_SQUARE, IDI_PREVIEW_INITIAL, IDI_CROSS, IDI_TICK,
                        IDI_UNDO};

struct GroupEntry {
    int width, height, bits, iconId;
};

// Entries of an RT_GROUP_ICON directory: 6-byte header, then 14-byte entries.
std::vector<GroupEntry> ParseIconGroup(const BYTE *data, size_t size) {
    std::vector<GroupEntry> entries;
    if (size < 6) return entries;
    WORD count;
    std::memcpy(&count, data + 4, 2);
    for (size_t i = 0; i < count && 6 + (i + 1) * 14 <= size; ++i) {
        const BYTE *e = data + 6 + i * 14;
        WORD bits, id;
        std::memcpy(&bits, e + 6, 2);
        std::memcpy(&id, e + 12, 2);
        entries.push_back({e[0] ? e[0] : 256, e[1] ? e[1] : 256, bits, id});
    }
    return entries;
}

std::vector<GroupEntry> IconGroup(int id) {
    HRSRC res = FindResourceW(Module(), MAKEINTRESOURCEW(id), RT_GROUP_ICON);
    if (!res) return {};
    HGLOBAL mem = LoadResource(Module(), res);
    return ParseIconGroup(static_cast<const BYTE *>(LockResource(mem)), SizeofResource(Module(), res));
}

// One image of an icon group made into an icon at its own size.
gm::Icon IconFromImage(int imageId, int size) {
    HRSRC res = FindResourceW(Module(), MAKEINTRESOURCEW(imageId), RT_ICON);
    if (!res) return {};
    auto *bytes = static_cast<BYTE *>(LockResource(LoadResource(Module(), res)));
    return gm::Icon(
        CreateIconFromResourceEx(bytes, SizeofResource(Module(), res), TRUE, 0x00030000, size, size, LR_DEFAULTCOLOR));
}

// What the platform makes of an icon: its size, and how its AND mask agrees
// with what DrawIconEx paints over a magenta field.
struct IconLook {
    int width = 0, height = 0;
    int maskedOpaque = 0;     // pixels the AND mask keeps
    int keptButUnpainted = 0; // kept by the mask yet still magenta: a mask that lies
    bool cornerClear = false; // top-left pixel transparent in the mask and in the drawing
};

IconLook Examine(HICON icon) {
    IconLook look;
    ICONINFO info{};
    if (!GetIconInfo(icon, &info)) return look;
    gm::Bitmap mask(info.hbmMask), colour(info.hbmColor);
    BITMAP bm{};
    GetObjectW(mask.get(), sizeof(bm), &bm);
    look.width = bm.bmWidth;
    look.height = colour ? bm.bmHeight : bm.bmHeight / 2; // no colour bitmap: mask holds AND over XOR
    const int w = look.width, h = look.height;

    gm::MemoryDC dc(CreateCompatibleDC(nullptr));
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void *bits = nullptr;
    gm::Bitmap canvas(CreateDIBSection(dc.get(), &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    {
        gm::SelectScope sel(dc.get(), canvas.get());
        gm::Brush magenta(CreateSolidBrush(RGB(255, 0, 255)));
        RECT all{0, 0, w, h};
        FillRect(dc.get(), &all, magenta.get());
        DrawIconEx(dc.get(), 0, 0, icon, w, h, 0, nullptr, DI_NORMAL);
        GdiFlush();
    }
    const auto *px = static_cast<const DWORD *>(bits);
    auto painted = [&](int x, int y) { return (px[y * w + x] & 0xFFFFFF) != 0xFF00FF; };

    // The mask as 1-bit rows, top-down.
    struct {
        BITMAPINFOHEADER hdr;
        RGBQUAD colours[2];
    } mi{};
    mi.hdr = {sizeof(BITMAPINFOHEADER), w, -h, 1, 1, BI_RGB, 0, 0, 0, 0, 0};
    const int stride = (w + 31) / 32 * 4;
    std::vector<BYTE> maskBits(stride * h);
    GetDIBits(dc.get(), mask.get(), 0, h, maskBits.data(), reinterpret_cast<BITMAPINFO *>(&mi), DIB_RGB_COLORS);
    auto transparent = [&](int x, int y) { return (maskBits[y * stride + x / 8] & (0x80 >> (x % 8))) != 0; };

    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (!transparent(x, y)) {
                ++look.maskedOpaque;
                if (!painted(x, y)) ++look.keptButUnpainted;
            }
    look.cornerClear = transparent(0, 0) && !painted(0, 0);
    return look;
}

void ExpectWellFormed(const IconLook &look, int size) {
    EXPECT_EQ(look.width, size);
    EXPECT_EQ(look.height, size);
    EXPECT_TRUE(look.cornerClear);
    EXPECT_GT(look.maskedOpaque, size * size / 10) << "the mask keeps almost nothing";
    EXPECT_LT(look.maskedOpaque, size * size) << "the mask keeps everything";
    EXPECT_EQ(look.keptButUnpainted, 0);
}

TEST(Artwork, EveryIconLoadsAt16And32WithAMaskMatchingItsPicture) {
    for (int id : kIconIds) {
        for (int size : {16, 32}) {
            SCOPED_TRACE("icon " + std::to_string(id) + " at " + std::to_string(size));
            gm::Icon icon(static_cast<HICON>(
                LoadImageW(Module(), MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, LR_DEFAULTCOLOR)));
            ASSERT_TRUE(icon);
            ExpectWellFormed(Examine(icon.get()), size);
        }
    }
}

TEST(Artwork, EveryIconHoldsTrueColourImagesWithAlphaAtBothSizes) {
    for (int id : kIconIds) {
        SCOPED_TRACE("icon " + std::to_string(id));
        auto group = IconGroup(id);
        ASSERT_FALSE(group.empty());
        for (int size : {16, 32}) {
            bool found = false;
            for (const auto &e : group) found |= e.width == size && e.height == size && e.bits == 32;
            EXPECT_TRUE(found) << size << "x" << size << " at 32 bits";
        }
    }
}

// Each icon holds a true-colour image of its own for every size a display
// scale asks of it, so that none is stretched from another: a 16-pixel slot at
// 100, 125, 150, 200, 250 and 300%, and for the program's icon, also shown in
// 32-pixel slots, that slot at 150 and 200%.
TEST(Artwork, EveryIconHoldsTrueColourImagesWithAlphaAtEverySizeAScaleAsks) {
    for (int id : kIconIds) {
        SCOPED_TRACE("icon " + std::to_string(id));
        auto group = IconGroup(id);
        ASSERT_FALSE(group.empty());
        std::vector<int> sizes = {16, 20, 24, 32, 40, 48};
        if (id == IDR_MAINFRAME) sizes.push_back(64);
        for (int size : sizes) {
            int imageId = 0;
            for (const auto &e : group)
                if (e.width == size && e.height == size && e.bits == 32) imageId = e.iconId;
            ASSERT_NE(imageId, 0) << size << "x" << size << " at 32 bits";
            // The image itself, and what LoadImage picks for that size, are well formed at it.
            ExpectWellFormed(Examine(IconFromImage(imageId, size).get()), size);
            gm::Icon loaded(static_cast<HICON>(
                LoadImageW(Module(), MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, LR_DEFAULTCOLOR)));
            ASSERT_TRUE(loaded);
            ExpectWellFormed(Examine(loaded.get()), size);
        }
    }
}

// The program's icon holds a 24-bit image of this size, shaped by its mask alone.
void ExpectApplicationIcon24BitAt(int size) {
    SCOPED_TRACE(size);
    int imageId = 0;
    for (const auto &e : IconGroup(IDR_MAINFRAME))
        if (e.width == size && e.height == size && e.bits == 24) imageId = e.iconId;
    ASSERT_NE(imageId, 0);
    gm::Icon icon = IconFromImage(imageId, size);
    ASSERT_TRUE(icon);
    ExpectWellFormed(Examine(icon.get()), size);
}

// The main window shows the application icon as a 32x32, 24-bit image and the
// format list's image list is 24-bit with a mask: those images need the mask alone.
TEST(Artwork, ApplicationIconHasA24BitImageThatTheMaskAloneShapes) {
    for (int size : {16, 32}) ExpectApplicationIcon24BitAt(size);
}

// Those 24-bit uses follow the display scale: a 24-bit image at every size the
// program's icon has, each shaped by its mask alone.
TEST(Artwork, ApplicationIconHasA24BitImageAtEverySizeItHas) {
    for (int size : {16, 20, 24, 32, 40, 48, 64}) ExpectApplicationIcon24BitAt(size);
}

TEST(Artwork, PlaceholderBitmapIs160Square24Bit) {
    gm::Bitmap bmp(static_cast<HBITMAP>(
        LoadImageW(Module(), MAKEINTRESOURCEW(IDB_PLACEHOLDER), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    ASSERT_TRUE(bmp);
    DIBSECTION ds{};
    ASSERT_EQ(GetObjectW(bmp.get(), sizeof(ds), &ds), static_cast<int>(sizeof(ds)));
    EXPECT_EQ(ds.dsBmih.biWidth, 160);
    EXPECT_EQ(std::abs(ds.dsBmih.biHeight), 160);
    EXPECT_EQ(ds.dsBmih.biBitCount, 24);

    // The way the preview loads it.
    HBITMAP plain = LoadBitmapW(Module(), MAKEINTRESOURCEW(IDB_PLACEHOLDER));
    ASSERT_NE(plain, nullptr);
    gm::Bitmap owned(plain);
    BITMAP bm{};
    GetObjectW(owned.get(), sizeof(bm), &bm);
    EXPECT_EQ(bm.bmWidth, 160);
    EXPECT_EQ(bm.bmHeight, 160);
}

TEST(Artwork, CaptureCursorIs32SquareWithItsHotspotAtTheTip) {
    EXPECT_NE(LoadCursorW(Module(), MAKEINTRESOURCEW(IDC_CAPTURE_CURSOR)), nullptr); // shared: not ours to free

    gm::Cursor cursor(static_cast<HCURSOR>(
        LoadImageW(Module(), MAKEINTRESOURCEW(IDC_CAPTURE_CURSOR), IMAGE_CURSOR, 32, 32, LR_DEFAULTCOLOR)));
    ASSERT_TRUE(cursor);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(cursor.get(), &info));
    gm::Bitmap mask(info.hbmMask), colour(info.hbmColor);
    EXPECT_FALSE(info.fIcon);
    EXPECT_EQ(info.xHotspot, 0u);
    EXPECT_EQ(info.yHotspot, 0u);
    EXPECT_TRUE(colour) << "a coloured cursor has a colour bitmap";
    IconLook look = Examine(cursor.get());
    EXPECT_EQ(look.width, 32);
    EXPECT_EQ(look.height, 32);
    EXPECT_EQ(look.keptButUnpainted, 0);
    EXPECT_GT(look.maskedOpaque, 100);
}

TEST(Strings, AboutMenuItemTextIsAbc) {
    wchar_t buf[64] = {};
    ASSERT_EQ(LoadStringW(Module(), IDS_ABOUTBOX, buf, 64), 3);
    EXPECT_STREQ(buf, L"abc");
}

// ---------------------------------------------------------------- version --

// The version as the four numbers of the project's version make it.
std::string VersionFromNumbers() {
    return std::to_string(GLYPHMINT_VERSION_MAJOR) + "." + std::to_string(GLYPHMINT_VERSION_MINOR) + "." +
           std::to_string(GLYPHMINT_VERSION_PATCH) + "." + std::to_string(GLYPHMINT_VERSION_TWEAK);
}

// A string of a version resource's English (United States, Unicode) table, as
// the platform's version library gives it; nullopt when it has none.
std::optional<std::wstring> VersionString(const std::vector<BYTE> &info, const wchar_t *name) {
    void *value = nullptr;
    UINT length = 0;
    const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    if (!VerQueryValueW(info.data(), key.c_str(), &value, &length) || !value) return std::nullopt;
    return std::wstring(static_cast<const wchar_t *>(value));
}

// Each program's version resource as the platform's version library reads it
// (what Explorer's Details tab shows): the project's version in numbers and in
// words, the product's names and the program's own; and each program's manifest.
TEST(Version, BothProgramsVersionResourcesAndManifestsCarryTheProjectsVersion) {
    const std::string narrow = VersionFromNumbers();
    const std::wstring version(narrow.begin(), narrow.end());
    EXPECT_EQ(std::wstring(L"" GLYPHMINT_VERSION_TEXT), version);
    struct Program {
        const wchar_t *file, *description, *internalName;
    } programs[] = {
        {L"Glyphmint.exe", L"Glyphmint: any picture into a Windows icon", L"Glyphmint"},
        {L"glyphmint-cli.exe", L"Glyphmint command line: any picture into a Windows icon", L"glyphmint-cli"},
    };
    for (const Program &p : programs) {
        SCOPED_TRACE(gmtest::Narrow(p.file));
        const std::wstring program = gmtest::ProgramBeside(p.file);
        DWORD ignored = 0;
        const DWORD size = GetFileVersionInfoSizeW(program.c_str(), &ignored);
        ASSERT_GT(size, 0u) << "no version resource beside the tests: " << GetLastError();
        std::vector<BYTE> info(size);
        ASSERT_TRUE(GetFileVersionInfoW(program.c_str(), 0, size, info.data()));

        void *value = nullptr;
        UINT length = 0;
        ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", &value, &length));
        ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
        const auto *fixed = static_cast<const VS_FIXEDFILEINFO *>(value);
        EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
        const DWORD high = MAKELONG(GLYPHMINT_VERSION_MINOR, GLYPHMINT_VERSION_MAJOR);
        const DWORD low = MAKELONG(GLYPHMINT_VERSION_TWEAK, GLYPHMINT_VERSION_PATCH);
        EXPECT_EQ(fixed->dwFileVersionMS, high);
        EXPECT_EQ(fixed->dwFileVersionLS, low);
        EXPECT_EQ(fixed->dwProductVersionMS, high);
        EXPECT_EQ(fixed->dwProductVersionLS, low);
        EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

        // The table the platform looks for is the one the translation names.
        ASSERT_TRUE(VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", &value, &length));
        ASSERT_GE(length, 4u);
        EXPECT_EQ(static_cast<const WORD *>(value)[0], 0x0409);
        EXPECT_EQ(static_cast<const WORD *>(value)[1], 1200);

        const struct {
            const wchar_t *name;
            std::wstring value;
        } strings[] = {
            {L"FileVersion", version},      {L"ProductVersion", version},        {L"CompanyName", L"Glyphmint"},
            {L"ProductName", L"Glyphmint"}, {L"FileDescription", p.description}, {L"InternalName", p.internalName},
            {L"OriginalFilename", p.file},
        };
        for (const auto &expected : strings)
            EXPECT_EQ(VersionString(info, expected.name), expected.value) << gmtest::Narrow(expected.name);
    }

    // Each program's manifest, as the platform's loader finds it: its own
    // assembly at the same version, Windows 7, 8, 8.1 and 10/11 supported, long
    // paths asked for, dpi aware per monitor (v2, with the older setting for
    // Windows 7 to 8.1).
    const struct {
        const wchar_t *file;
        const char *assembly;
    } manifests[] = {{L"Glyphmint.exe", "Glyphmint.Glyphmint"}, {L"glyphmint-cli.exe", "Glyphmint.GlyphmintCli"}};
    for (const auto &m : manifests) {
        SCOPED_TRACE(gmtest::Narrow(m.file));
        const std::wstring program = gmtest::ProgramBeside(m.file);
        const gm::Module data(LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
        ASSERT_TRUE(data);
        HRSRC res = FindResourceW(data.get(), MAKEINTRESOURCEW(1), RT_MANIFEST);
        ASSERT_NE(res, nullptr);
        const std::string manifest(static_cast<const char *>(LockResource(LoadResource(data.get(), res))),
                                   SizeofResource(data.get(), res));
        EXPECT_NE(manifest.find(std::string("name=\"") + m.assembly + "\" version=\"" + narrow + "\""),
                  std::string::npos)
            << manifest;
        for (const char *os : {"35138b9a-5d96-4fbd-8e2d-a2440225f93a", "4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38",
                               "1f676c76-80e1-4239-95bb-83d0f6d0da78", "8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a"})
            EXPECT_NE(manifest.find(std::string("<supportedOS Id=\"{") + os + "}\"/>"), std::string::npos) << os;
        EXPECT_NE(manifest.find("<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true"
                                "</longPathAware>"),
                  std::string::npos);
        EXPECT_NE(manifest.find("<requestedExecutionLevel level=\"asInvoker\""), std::string::npos);
        const bool perMonitor = manifest.find(
                                    "<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">"
                                    "PerMonitorV2, PerMonitor</dpiAwareness>") != std::string::npos;
        const bool older = manifest.find("<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">"
                                         "true/pm</dpiAware>") != std::string::npos;
        EXPECT_TRUE(perMonitor);
        EXPECT_TRUE(older);
    }
}

// glyphmint-cli --version (and -V) says the version its resource carries.
TEST(Version, TheCommandLineSaysTheProjectsVersion) {
    const std::string narrow = VersionFromNumbers();
    for (const wchar_t *flag : {L"--version", L"-V"}) {
        SCOPED_TRACE(gmtest::Narrow(flag));
        const gmtest::ProgramRun run = gmtest::RunProgram(gmtest::ProgramBeside(L"glyphmint-cli.exe"), {flag});
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0u);
        EXPECT_EQ(run.out, L"glyphmint-cli " + std::wstring(narrow.begin(), narrow.end()) + L"\n");
        EXPECT_EQ(run.err, L"");
    }
}

// ---------------------------------------------------------------- dialogs --

INT_PTR CALLBACK PassiveProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

struct Dialog {
    HWND wnd;
    explicit Dialog(int id) : wnd(CreateDialogParamW(Module(), MAKEINTRESOURCEW(id), nullptr, PassiveProc, 0)) {}
    ~Dialog() {
        if (wnd) DestroyWindow(wnd);
    }
    Dialog(const Dialog &) = delete;
    Dialog &operator=(const Dialog &) = delete;
};

constexpr int kNoId = -1;
constexpr DWORD kAnyType = 0xFFFFFFFF;
const wchar_t *const kAnyText = nullptr;

struct ControlCase {
    int id; // kNoId: found by class, text and place instead
    const wchar_t *cls;
    const wchar_t *text;   // kAnyText: not checked
    int x, y, cx, cy;      // dialog units; cx or cy 0: that size is the control's own business
    DWORD type = kAnyType; // value of the class's type field (low bits of the style)
    DWORD on = 0;          // style bits that must be set
    DWORD off = 0;         // style bits that must be clear
};

DWORD TypeMaskFor(const std::wstring &cls) {
    if (_wcsicmp(cls.c_str(), L"Button") == 0) return BS_TYPEMASK;
    if (_wcsicmp(cls.c_str(), L"Static") == 0) return SS_TYPEMASK;
    if (_wcsicmp(cls.c_str(), L"ComboBox") == 0) return 0x3; // simple, drop-down, drop-down list
    if (_wcsicmp(cls.c_str(), WC_LISTVIEWW) == 0) return LVS_TYPEMASK;
    return 0;
}

// The dialog manager scales a control's origin and its size each on their own,
// so the far edge can differ by one pixel from the far corner scaled.
RECT DialogUnits(HWND dlg, int x, int y, int cx, int cy) {
    RECT origin{x, y, 0, 0}, size{cx, cy, 0, 0};
    MapDialogRect(dlg, &origin);
    MapDialogRect(dlg, &size);
    return {origin.left, origin.top, origin.left + size.left, origin.top + size.top};
}

RECT PlaceInParent(HWND dlg, HWND ctl) {
    RECT r;
    GetWindowRect(ctl, &r);
    MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT *>(&r), 2);
    return r;
}

bool SamePlace(HWND dlg, HWND ctl, const ControlCase &c) {
    RECT want = DialogUnits(dlg, c.x, c.y, c.cx, c.cy), got = PlaceInParent(dlg, ctl);
    return got.left == want.left && got.top == want.top && (!c.cx || got.right == want.right) &&
           (!c.cy || got.bottom == want.bottom);
}

// A control without an id, told apart by class, text and place.
HWND FindUnnamed(HWND dlg, const ControlCase &c) {
    for (HWND ctl = GetWindow(dlg, GW_CHILD); ctl; ctl = GetWindow(ctl, GW_HWNDNEXT)) {
        if ((GetDlgCtrlID(ctl) & 0xFFFF) != 0xFFFF) continue;
        if (_wcsicmp(ClassOf(ctl).c_str(), c.cls) != 0) continue;
        if (c.text && WindowTextOf(ctl) != c.text) continue;
        if (SamePlace(dlg, ctl, c)) return ctl;
    }
    return nullptr;
}

void ExpectControls(HWND dlg, const std::vector<ControlCase> &cases) {
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id == kNoId ? std::wstring(L"unnamed ") + c.cls + L" \"" + (c.text ? c.text : L"") + L"\""
                                   : L"control " + std::to_wstring(c.id));
        HWND ctl = c.id == kNoId ? FindUnnamed(dlg, c) : GetDlgItem(dlg, c.id);
        ASSERT_NE(ctl, nullptr);
        EXPECT_EQ(_wcsicmp(ClassOf(ctl).c_str(), c.cls), 0) << "class " << ClassOf(ctl).c_str();
        if (c.text) {
            EXPECT_EQ(WindowTextOf(ctl), c.text);
        }
        RECT want = DialogUnits(dlg, c.x, c.y, c.cx, c.cy), got = PlaceInParent(dlg, ctl);
        EXPECT_EQ(got.left, want.left);
        EXPECT_EQ(got.top, want.top);
        if (c.cx) {
            EXPECT_EQ(got.right - got.left, want.right - want.left);
        }
        if (c.cy) {
            EXPECT_EQ(got.bottom - got.top, want.bottom - want.top);
        }
        DWORD style = static_cast<DWORD>(GetWindowLongPtrW(ctl, GWL_STYLE));
        // The dialog manager trades an edit's or list box's WS_BORDER for a sunken client edge.
        if (GetWindowLongPtrW(ctl, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) style |= WS_BORDER;
        if (c.type != kAnyType) {
            EXPECT_EQ(style & TypeMaskFor(c.cls), c.type) << std::hex << style;
        }
        EXPECT_EQ(style & c.on, c.on) << std::hex << style;
        EXPECT_EQ(style & c.off, 0u) << std::hex << style;
    }
}

void ExpectFrame(HWND dlg, int cx, int cy, DWORD on, DWORD off) {
    RECT client, want = DialogUnits(dlg, 0, 0, cx, cy);
    GetClientRect(dlg, &client);
    EXPECT_EQ(client.right, want.right);
    EXPECT_EQ(client.bottom, want.bottom);
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(dlg, GWL_STYLE));
    EXPECT_EQ(style & on, on) << std::hex << style;
    EXPECT_EQ(style & off, 0u) << std::hex << style;
}

class Dialogs : public testing::Test {
protected:
    // Dialog 102 holds a list view and a progress bar: their classes must be registered first.
    static void SetUpTestSuite() {
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES | ICC_PROGRESS_CLASS};
        InitCommonControlsEx(&icc);
    }
};

constexpr DWORD kPopupFrame = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

TEST_F(Dialogs, MainDialogHasEveryControlOfItsLayout) {
    Dialog dlg(IDD_GLYPHMINT_DIALOG);
    ASSERT_NE(dlg.wnd, nullptr) << GetLastError();

    EXPECT_EQ(WindowTextOf(dlg.wnd).rfind(L"Glyphmint --- ", 0), 0u) << "caption: product name, then a slogan";
    EXPECT_GT(WindowTextOf(dlg.wnd).size(), std::wstring(L"Glyphmint --- ").size());
    ExpectFrame(dlg.wnd, 395, 321, kPopupFrame, WS_MINIMIZEBOX | WS_THICKFRAME);
    EXPECT_TRUE(GetWindowLongPtrW(dlg.wnd, GWL_EXSTYLE) & WS_EX_APPWINDOW) << "shown in the task bar";

    const DWORD iconButton = BS_LEFT;
    const std::vector<ControlCase> cases = {
        {IDC_FROM_FILE, L"Button", L"From Picture File", 7, 7, 110, 14, BS_DEFPUSHBUTTON, iconButton},
        {IDC_FROM_SCREEN, L"Button", L"From Screen", 7, 25, 110, 14, BS_PUSHBUTTON, iconButton},
        {IDC_FROM_CLIPBOARD, L"Button", L"From Clipboard", 7, 44, 110, 14, BS_PUSHBUTTON, iconButton},
        {IDC_FROM_WEB, L"Button", L"From Web Image", 7, 61, 110, 14, BS_PUSHBUTTON, iconButton},
        // The themed progress bar draws its own frame and drops WS_BORDER from its style.
        {IDC_PROGRESS, PROGRESS_CLASSW, kAnyText, 7, 75, 107, 6, kAnyType, 0, WS_VISIBLE},
        {IDC_PREVIEW_FRAME, L"Static", kAnyText, 7, 83, 107, 99, kAnyType, 0, WS_VISIBLE},
        {IDC_FROM_MODULE, L"Button", L"From Exe,Dll,Ocx", 7, 189, 109, 14, BS_PUSHBUTTON, iconButton},
        {IDC_MODULE_ICONS, L"ListBox", kAnyText, 7, 204, 109, 50, kAnyType,
         LBS_NOTIFY | LBS_SORT | LBS_NOINTEGRALHEIGHT | WS_BORDER},
        {IDC_HYPERLINK, L"Static", GLYPHMINT_HOME_URL, 14, 287, 84, 8, SS_LEFT, SS_NOTIFY},
        {IDC_ABOUT, L"Button", L"About Glyphmint", 7, 299, 111, 16, BS_PUSHBUTTON, iconButton},
        // An etched line fits itself around its edge: only its origin is the template's.
        {kNoId, L"Static", L"", 157, 13, 0, 0, SS_ETCHEDHORZ},
        {kNoId, L"Static", L"Setup icon format", 129, 9, 63, 8, SS_LEFT},
        {kNoId, L"Button", L"Color Bits", 143, 21, 117, 107, BS_GROUPBOX},
        {IDC_BITS_1, L"Button", L"Monochrome(1bpp)", 156, 34, 78, 10, BS_AUTORADIOBUTTON, WS_GROUP},
        {IDC_BITS_4, L"Button", L"16 Color (4bpp)", 156, 49, 66, 10, BS_AUTORADIOBUTTON, 0, WS_GROUP},
        {IDC_BITS_8, L"Button", L"256 Color (8bpp)", 156, 65, 70, 10, BS_AUTORADIOBUTTON, 0, WS_GROUP},
        {IDC_BITS_16, L"Button", L"16 Bit Color", 156, 81, 53, 10, BS_AUTORADIOBUTTON, 0, WS_GROUP},
        {IDC_BITS_24, L"Button", L"24 Bit Color", 156, 95, 53, 10, BS_AUTORADIOBUTTON, 0, WS_GROUP},
        {IDC_BITS_32, L"Button", L"32 Bit Color", 156, 112, 53, 10, BS_AUTORADIOBUTTON, 0, WS_GROUP},
        {kNoId, L"Button", L"Icon Sizes", 266, 21, 121, 107, BS_GROUPBOX},
        {IDC_SIZE_16, L"Button", L"16 x 16", 275, 34, 40, 10, BS_AUTOCHECKBOX},
        {IDC_SIZE_20, L"Button", L"20 x 20", 333, 34, 40, 10, BS_AUTOCHECKBOX},
        {IDC_SIZE_24, L"Button", L"24 x 24", 275, 50, 40, 10, BS_AUTOCHECKBOX},
        {IDC_SIZE_32, L"Button", L"32 x 32", 333, 50, 40, 10, BS_AUTOCHECKBOX},
        {IDC_SIZE_64, L"Button", L"64 x 64", 275, 65, 40, 10, BS_AUTOCHECKBOX},
        {IDC_SIZE_128, L"Button", L"128x128", 333, 65, 44, 10, BS_AUTOCHECKBOX},
        {IDC_SIZE_CUSTOM, L"Button", L"Custom Size ( Max can 8 )", 275, 80, 99, 10, BS_AUTOCHECKBOX},
        {kNoId, L"Static", L"With", 277, 97, 16, 8, SS_LEFT},
        {IDC_CUSTOM_WIDTH, L"Edit", L"", 299, 95, 25, 12, kAnyType, WS_BORDER | ES_AUTOHSCROLL,
         ES_READONLY | ES_NUMBER},
        // A drop-down list's height in the template is that of its open list.
        {IDC_CUSTOM_SIZES, L"ComboBox", kAnyText, 327, 95, 52, 0, CBS_DROPDOWNLIST, CBS_SORT},
        {kNoId, L"Static", L"Height", 277, 112, 22, 8, SS_LEFT},
        {IDC_CUSTOM_HEIGHT, L"Edit", L"", 299, 110, 25, 12, kAnyType, WS_BORDER | ES_AUTOHSCROLL,
         ES_READONLY | ES_NUMBER},
        {IDC_ADD_SIZE, L"Button", L"Add", 326, 110, 27, 14, BS_PUSHBUTTON},
        {IDC_DELETE_SIZE, L"Button", L"Delete", 353, 110, 27, 14, BS_PUSHBUTTON},
        {IDC_FORMAT_LIST, WC_LISTVIEWW, kAnyText, 143, 132, 244, 92, LVS_REPORT,
         LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER},
        {IDC_TRANSPARENT, L"Button", L"Transparent Color", 143, 230, 74, 10, BS_AUTOCHECKBOX},
        {IDC_SMOOTH_SCALING, L"Button", L"Smooth scaling", 240, 230, 62, 10, BS_AUTOCHECKBOX},
        {IDC_PNG_256, L"Button", L"PNG for 256\u00d7256", 306, 230, 70, 10, BS_AUTOCHECKBOX},
        {IDC_WINDOWS_SIZES, L"Button", L"Windows Sizes", 143, 242, 62, 12, BS_PUSHBUTTON},
        {IDC_PICTURE_FOR_SIZE, L"Button", L"Picture for Size...", 209, 242, 72, 12, BS_PUSHBUTTON},
        {IDC_KEEP_PROPORTIONS, L"Button", L"Keep proportions", 285, 243, 80, 10, BS_AUTOCHECKBOX},
        {IDC_BUILD_ICON, L"Button", L"Build Icon", 338, 227, 50, 16, BS_PUSHBUTTON, 0, WS_VISIBLE},
        // The doubled ampersand shows as one.
        {kNoId, L"Static", L"Build && Save icon", 129, 254, 58, 8, SS_LEFT, 0, SS_NOPREFIX},
        {kNoId, L"Static", L"", 186, 258, 0, 0, SS_ETCHEDHORZ},
        {kNoId, L"Static", L"Save Path", 175, 270, 34, 8, SS_LEFT},
        // An icon static takes the size of its icon.
        {IDC_ICON_PREVIEW, L"Static", kAnyText, 144, 284, 0, 0, SS_ICON},
        {IDC_SAVE_PATH, L"Edit", L"", 175, 281, 212, 14, kAnyType, WS_BORDER | ES_AUTOHSCROLL, ES_READONLY | ES_NUMBER},
        {IDC_SAVE_ICON, L"Button", L"Save Icon", 175, 299, 83, 16, BS_PUSHBUTTON, iconButton},
        {IDCANCEL, L"Button", L"Exit", 300, 299, 87, 16, BS_PUSHBUTTON, iconButton},
    };
    ExpectControls(dlg.wnd, cases);

    EXPECT_NE(SendDlgItemMessageW(dlg.wnd, IDC_ICON_PREVIEW, STM_GETICON, 0, 0), 0) << "starts with icon 1013";

    // Contact lines sit in the lower-left corner above the link.
    const RECT link = PlaceInParent(dlg.wnd, GetDlgItem(dlg.wnd, IDC_HYPERLINK));
    const RECT modules = PlaceInParent(dlg.wnd, GetDlgItem(dlg.wnd, IDC_MODULE_ICONS));
    int contactLines = 0;
    for (HWND ctl = GetWindow(dlg.wnd, GW_CHILD); ctl; ctl = GetWindow(ctl, GW_HWNDNEXT)) {
        const RECT r = PlaceInParent(dlg.wnd, ctl);
        if ((GetDlgCtrlID(ctl) & 0xFFFF) == 0xFFFF && r.top >= modules.bottom && r.bottom <= link.top &&
            r.left >= modules.left && r.left < modules.right && !WindowTextOf(ctl).empty())
            ++contactLines;
    }
    EXPECT_GE(contactLines, 1);
}

TEST_F(Dialogs, MainDialogIsCentredOnTheWorkArea) {
    Dialog dlg(IDD_GLYPHMINT_DIALOG);
    ASSERT_NE(dlg.wnd, nullptr);
    RECT wnd, work;
    GetWindowRect(dlg.wnd, &wnd);
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_NEAR((wnd.left + wnd.right) / 2, (work.left + work.right) / 2, 2);
    EXPECT_NEAR((wnd.top + wnd.bottom) / 2, (work.top + work.bottom) / 2, 2);
}

TEST_F(Dialogs, AboutBoxShowsIconVersionAndHomePage) {
    Dialog dlg(IDD_ABOUTBOX);
    ASSERT_NE(dlg.wnd, nullptr) << GetLastError();
    EXPECT_EQ(WindowTextOf(dlg.wnd), L"About Glyphmint");
    ExpectFrame(dlg.wnd, 196, 167, kPopupFrame, DS_CENTER);

    const std::vector<ControlCase> cases = {
        {IDC_ABOUT_ICON, L"Static", kAnyText, 11, 17, 0, 0, SS_ICON},
        {kNoId, L"Static", L"Glyphmint Version " GLYPHMINT_VERSION_TEXT, 40, 13, 119, 8, SS_LEFT, SS_NOPREFIX},
        {IDC_HYPERLINK, L"Static", GLYPHMINT_HOME_URL, 40, 64, 84, 8, SS_LEFT},
        {IDOK, L"Button", L"OK", 107, 140, 50, 15, BS_DEFPUSHBUTTON},
    };
    ExpectControls(dlg.wnd, cases);

    HWND icon = GetDlgItem(dlg.wnd, IDC_ABOUT_ICON);
    ASSERT_NE(icon, nullptr);
    EXPECT_NE(SendMessageW(icon, STM_GETICON, 0, 0), 0) << "shows the application icon";
}

TEST_F(Dialogs, WebUrlDialogAsksForTheAddress) {
    Dialog dlg(IDD_WEB_URL);
    ASSERT_NE(dlg.wnd, nullptr) << GetLastError();
    EXPECT_EQ(WindowTextOf(dlg.wnd), L"Glyphmint");
    ExpectFrame(dlg.wnd, 200, 71, kPopupFrame, DS_CENTER);

    ExpectControls(dlg.wnd, {
                                {kNoId, L"Static", L"Please input the WEB image URL", 8, 8, 112, 8, SS_LEFT},
                                {IDC_URL, L"Edit", L"", 7, 25, 185, 14, kAnyType, WS_BORDER | ES_AUTOHSCROLL,
                                 ES_READONLY | ES_NUMBER},
                                {IDOK, L"Button", L"OK", 92, 50, 50, 14, BS_DEFPUSHBUTTON},
                                {IDCANCEL, L"Button", L"Cancel", 143, 50, 50, 14, BS_PUSHBUTTON},
                            });
}

} // namespace
