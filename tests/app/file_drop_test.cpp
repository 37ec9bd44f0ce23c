// Files that reach Glyphmint without its open dialogs: dropped on the main
// window as Explorer drops them (WM_DROPFILES carrying a DROPFILES block), and
// named on the command line as "Open with" names them. The real Glyphmint.exe
// runs as a process of its own; what it shows is read from outside.
#include "app/ProgramFixture.h"
#include "document/SourceFileKind.h"
#include "res/resource.h"
#include "support/Harness.h"
#include "support/IconModule.h"

#include <commctrl.h>
#include <gtest/gtest.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>
#include <optional>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The picture dialog's patterns and the module dialog's, as the user sees them.
const wchar_t kPicturePatterns[] = L"*.jpg; *.jpeg; *.jpe; *.jfif; *.bmp; *.gif; *.png; *.ico; *.tif; *.tiff";

TEST(SourceFileKind, PictureWhereThePictureDialogListsTheFileModuleForEveryOtherFile) {
    const struct {
        const wchar_t *path;
        SourceFileKind kind;
    } cases[] = {
        {L"C:\\pictures\\logo.png", SourceFileKind::Picture},
        {L"C:\\pictures\\photo.JPG", SourceFileKind::Picture},
        {L"Z:\\home\\me\\scan.Bmp", SourceFileKind::Picture},
        {L"anim.gif", SourceFileKind::Picture},
        {L"C:\\a.b\\c d\\e.f.png", SourceFileKind::Picture},
        {L"/home/me/logo.png", SourceFileKind::Picture},
        {L"C:\\apps\\tool.exe", SourceFileKind::Module},
        {L"C:\\windows\\system32\\shell32.dll", SourceFileKind::Module},
        {L"control.OCX", SourceFileKind::Module},
        // What neither filter names goes where the module dialog's *.* puts it.
        {L"C:\\docs\\notes.txt", SourceFileKind::Module},
        {L"photo.jpeg", SourceFileKind::Picture},
        {L"C:\\camera\\IMG_0001.JFIF", SourceFileKind::Picture},
        {L"old.jpe", SourceFileKind::Picture},
        {L"app.ico", SourceFileKind::Picture},
        {L"scan.TIF", SourceFileKind::Picture},
        {L"scan.tiff", SourceFileKind::Picture},
        {L"photo.jpegx", SourceFileKind::Module},
        {L"logo.png.exe", SourceFileKind::Module},
        {L"C:\\pictures.png\\readme", SourceFileKind::Module},
        {L"png", SourceFileKind::Module},
        {L"", SourceFileKind::Module},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(gmtest::Narrow(c.path));
        EXPECT_EQ(SourceFileKindOf(c.path), c.kind);
        // The platform's own reading of the same patterns agrees.
        const wchar_t *name = PathFindFileNameW(c.path);
        if (*name) {
            EXPECT_EQ(PathMatchSpecW(name, kPicturePatterns) != FALSE, c.kind == SourceFileKind::Picture);
        }
    }
}

TEST(SourceFileKind, FilterPatternsAreReadFromTheFirstListOnly) {
    EXPECT_TRUE(FilterListsFile(L"Any|*.*||", L"C:\\x"));
    EXPECT_TRUE(FilterListsFile(L"Two|*.a;*.b||", L"x.B"));
    EXPECT_FALSE(FilterListsFile(L"One|*.a|Other|*.b||", L"x.b"));
    EXPECT_FALSE(FilterListsFile(L"no bar at all *.png", L"x.png"));
    EXPECT_FALSE(FilterListsFile(L"Odd|png; *.|", L"x.png"));
    EXPECT_TRUE(FilterListsFile(kModuleFilter, L"C:\\docs\\notes.txt"));
    EXPECT_FALSE(FilterListsFile(kPictureFilter, L"C:\\docs\\notes.txt"));
}

using gmtest::Ask;

bool RunsUnderWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

// The block Explorer hands over: a DROPFILES header, then each path and a
// terminating empty one, wide.
std::vector<char> DropFilesBlock(const std::vector<std::wstring> &paths, POINT at) {
    std::wstring names;
    for (const std::wstring &p : paths) names += p + L'\0';
    names += L'\0';
    std::vector<char> block(sizeof(DROPFILES) + names.size() * sizeof(wchar_t));
    DROPFILES header{};
    header.pFiles = sizeof(DROPFILES);
    header.pt = at;
    header.fWide = TRUE;
    std::memcpy(block.data(), &header, sizeof header);
    std::memcpy(block.data() + sizeof header, names.data(), names.size() * sizeof(wchar_t));
    return block;
}

// The module's icon groups as list box rows, read through the platform.
std::vector<std::wstring> ExpectedModuleRows(const std::wstring &module) {
    std::vector<std::wstring> rows;
    for (const std::wstring &name : gmtest::DataModule(module).IconGroupNames())
        rows.push_back(L"Icon [" + (name[0] == L'#' ? name.substr(1) : name) + L"]");
    std::sort(rows.begin(), rows.end());
    return rows;
}

class FileWithoutDialog : public ProgramTest {
protected:
    void SetUp() override {
        picture = work.File(L"red and blue.png");
        ASSERT_TRUE(WriteHalvesPicture(picture));
        broken = work.File(L"broken.png");
        ASSERT_TRUE(gmtest::WriteBytes(broken, "this is no picture at all"));
        notes = work.File(L"notes.txt");
        ASSERT_TRUE(gmtest::WriteBytes(notes, "nothing here"));
        module = work.File(L"icons.dll");
        ASSERT_TRUE(CopyFileW(gmtest::TestIconModulePath().c_str(), module.c_str(), FALSE));
        moduleRows = ExpectedModuleRows(module);
        ASSERT_FALSE(moduleRows.empty()) << "the test module has no icon groups";
    }

    // Drops the files on the main window as Explorer does: a DROPFILES block in
    // global memory, posted with WM_DROPFILES. Windows copies the block into the
    // receiving process; Wine passes the handle on unchanged, so there the
    // block is written into the program's memory and that address is posted
    // (a fixed global block is its own address; the bytes before it stay zero,
    // so the program's DragFinish finds no heap block there and frees nothing).
    bool Drop(const std::vector<std::wstring> &paths) {
        const std::vector<char> block = DropFilesBlock(paths, {40, 40});
        if (!RunsUnderWine()) {
            HGLOBAL global = GlobalAlloc(GHND, block.size());
            if (!global) return false;
            std::memcpy(GlobalLock(global), block.data(), block.size());
            GlobalUnlock(global);
            if (PostMessageW(main, WM_DROPFILES, reinterpret_cast<WPARAM>(global), 0)) return true;
            GlobalFree(global);
            return false;
        }
        gm::File process(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, program->Id()));
        if (!process) return false;
        constexpr size_t kOffset = 64;
        char *remote = static_cast<char *>(
            VirtualAllocEx(process.get(), nullptr, kOffset + block.size(), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
        return remote && WriteProcessMemory(process.get(), remote + kOffset, block.data(), block.size(), nullptr) &&
               PostMessageW(main, WM_DROPFILES, reinterpret_cast<WPARAM>(remote + kOffset), 0);
    }

    std::vector<std::wstring> ModuleRows() const {
        std::vector<std::wstring> rows;
        const LRESULT count = Ask(Item(IDC_MODULE_ICONS), LB_GETCOUNT);
        for (LRESULT i = 0; i < count; ++i) {
            wchar_t text[300] = {};
            if (Ask(Item(IDC_MODULE_ICONS), LB_GETTEXTLEN, i) < LRESULT(std::size(text)))
                Ask(Item(IDC_MODULE_ICONS), LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
            rows.push_back(text);
        }
        return rows;
    }

    // A dialog of the program owned by its main window (a message box, an open dialog), visible or not.
    HWND OwnedDialog() const {
        return ProgramWindowWhere([&](HWND w) { return IsOwnedDialog(w); });
    }

    // Whether the preview area shows the two halves of the test picture.
    bool PreviewShowsPicture() const { return ShowsHalves(PreviewOnScreen()); }

    // What the program shows once a picture came through the source-change sequence.
    void ExpectPictureShown() {
        EXPECT_TRUE(gmtest::WaitFor([&] { return Enabled(IDC_SIZE_16); }, 10000)) << "the size boxes stay disabled";
        EXPECT_TRUE(gmtest::WaitFor([&] { return Ask(Item(IDC_ICON_PREVIEW), STM_GETICON) > 0; }, 10000))
            << "no icon preview of the picture";
        EXPECT_TRUE(gmtest::WaitFor([&] { return PreviewShowsPicture(); }, 10000)) << "the preview shows no picture";
        EXPECT_EQ(Ask(Item(IDC_FORMAT_LIST), LVM_GETITEMCOUNT), 0);
        EXPECT_TRUE(ModuleRows().empty());
    }

    // What the program shows once a file went through "From Exe,Dll,Ocx"'s listing.
    void ExpectModuleListed(const std::vector<std::wstring> &rows) {
        EXPECT_TRUE(gmtest::WaitFor([&] { return ModuleRows() == rows; }, 10000))
            << "module rows: " << ModuleRows().size() << ", expected " << rows.size();
        EXPECT_FALSE(Enabled(IDC_SIZE_16)) << "the size boxes stay enabled";
        EXPECT_EQ(Ask(Item(IDC_FORMAT_LIST), LVM_GETITEMCOUNT), 0);
    }

    // Waits a while for a dialog of the program that must not come; closes one that does.
    void ExpectNoDialog() {
        HWND box = nullptr;
        gmtest::WaitFor([&] { return (box = OwnedDialog()) != nullptr; }, 1500);
        EXPECT_FALSE(box) << "a dialog came: " << (box ? gmtest::Narrow(gmtest::WindowText(box)) : "");
        if (box) PostMessageW(box, WM_CLOSE, 0, 0);
    }

    // Waits for the message that the file is neither a picture nor a module; closes it.
    void ExpectNeitherMessage(const std::wstring &path) {
        HWND box = nullptr;
        // The box's text is set as it starts: wait for that, not only for the window.
        std::wstring text;
        ASSERT_TRUE(
            gmtest::WaitFor([&] { return (box = OwnedDialog()) && !(text = gmtest::MessageBoxText(box)).empty(); },
                            10000))
            << "no message came";
        EXPECT_EQ(text,
                  L"Cannot open\n" + path + L"\nbecause it is neither a picture nor a module Glyphmint can read.");
        PostMessageW(box, WM_CLOSE, 0, 0);
        EXPECT_TRUE(gmtest::WaitFor([&] { return !IsWindow(box); }, 10000)) << "the message stays";
    }

    std::wstring picture, broken, notes, module;
    std::vector<std::wstring> moduleRows;
};

TEST_F(FileWithoutDialog, DropsGoWhereTheOpenDialogsChoiceGoes) {
    ASSERT_NO_FATAL_FAILURE(Start(L""));
    EXPECT_TRUE(GetWindowLongW(main, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) << "the window takes no drops";

    // A module: listed as "From Exe,Dll,Ocx" lists it; the size boxes stay off.
    ASSERT_TRUE(Drop({module}));
    ExpectModuleListed(moduleRows);

    // A picture: the source-change sequence, which also empties the module rows.
    ASSERT_TRUE(Drop({picture}));
    ExpectPictureShown();

    // A module again: rows back, the picture stays as the source.
    ASSERT_TRUE(Drop({module}));
    ExpectModuleListed(moduleRows);
    EXPECT_TRUE(PreviewShowsPicture()) << "the module took the picture away";

    // A picture that does not decode: as from the open dialog an empty source,
    // the size boxes on, no preview icon; and, dropped, a message says why.
    ASSERT_TRUE(Drop({broken}));
    ExpectNeitherMessage(broken);
    EXPECT_TRUE(
        gmtest::WaitFor([&] { return Enabled(IDC_SIZE_16) && Ask(Item(IDC_ICON_PREVIEW), STM_GETICON) == 0; }, 10000))
        << "the broken picture left the preview icon or the size boxes as they were";
    EXPECT_TRUE(ModuleRows().empty());
    EXPECT_FALSE(PreviewShowsPicture()) << "the old picture is still shown";

    // A file that is neither: the module listing finds nothing, and a message says so.
    ASSERT_TRUE(Drop({picture}));
    ExpectPictureShown();
    ASSERT_TRUE(Drop({notes}));
    ExpectNeitherMessage(notes);
    EXPECT_TRUE(gmtest::WaitFor([&] { return !Enabled(IDC_SIZE_16); }, 10000))
        << "the text file was not taken as a module";
    EXPECT_TRUE(ModuleRows().empty());

    // Of several files the first is taken, whichever kind the others are.
    ASSERT_TRUE(Drop({module, picture, notes}));
    ExpectModuleListed(moduleRows);
    ASSERT_TRUE(Drop({picture, module}));
    ExpectPictureShown();

    ExitProgram();
}

TEST_F(FileWithoutDialog, DropWhileAnOpenDialogIsUpIsRefused) {
    ASSERT_NO_FATAL_FAILURE(Start(L""));
    ASSERT_TRUE(PostMessageW(main, WM_COMMAND, MAKEWPARAM(IDC_FROM_FILE, BN_CLICKED),
                             reinterpret_cast<LPARAM>(Item(IDC_FROM_FILE))));
    HWND open = nullptr;
    ASSERT_TRUE(gmtest::WaitFor([&] { return (open = OwnedDialog()) != nullptr; }, 30000)) << "no open dialog";
    ASSERT_TRUE(gmtest::WaitFor([&] { return !IsWindowEnabled(main); }, 10000)) << "the open dialog is not modal";

    // As Windows refuses a drop on a disabled window, the command under way finishes first.
    ASSERT_TRUE(Drop({picture}));
    ASSERT_TRUE(Drop({module}));
    gmtest::WaitFor([&] { return Enabled(IDC_SIZE_16) || !ModuleRows().empty(); }, 1500);
    EXPECT_FALSE(Enabled(IDC_SIZE_16)) << "the picture was taken under the open dialog";
    EXPECT_TRUE(ModuleRows().empty()) << "the module was listed under the open dialog";

    Ask(GetDlgItem(open, IDCANCEL), BM_CLICK);
    ASSERT_TRUE(gmtest::WaitFor([&] { return !IsWindow(open) && IsWindowEnabled(main); }, 30000))
        << "the open dialog stays";
    // Cancelled: nothing of the refused drops arrives later.
    EXPECT_FALSE(Enabled(IDC_SIZE_16));
    EXPECT_TRUE(ModuleRows().empty());
    ExitProgram();
}

TEST_F(FileWithoutDialog, FileNamedOnTheCommandLineOpensAtStart) {
    enum Shows { Picture, Module, Broken };
    const struct {
        const char *what;
        std::wstring arguments;
        Shows shows;
    } cases[] = {
        {"picture, full path with spaces", L"\"" + picture + L"\"", Picture},
        {"picture, relative to the working folder", L"\"red and blue.png\"", Picture},
        {"module, and a second file that is ignored", L"\"" + module + L"\" \"" + picture + L"\"", Module},
        {"picture that does not decode", L"broken.png", Broken},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(Start(c.arguments));
        switch (c.shows) {
        case Picture:
            // The icon preview at start is the picture's, not the application icon.
            ExpectPictureShown();
            break;
        case Module:
            ExpectModuleListed(moduleRows);
            EXPECT_GT(Ask(Item(IDC_ICON_PREVIEW), STM_GETICON), 0) << "the application icon is gone";
            break;
        case Broken:
            ExpectNeitherMessage(work.File(L"broken.png"));
            EXPECT_TRUE(Enabled(IDC_SIZE_16));
            EXPECT_EQ(Ask(Item(IDC_ICON_PREVIEW), STM_GETICON), 0);
            break;
        }
        ExitProgram();
    }
}

// A folder and file names in accents and Chinese ("Bilder é 图片", "Würfel 图.png",
// "图标.dll", "图标 é.ico"), written as escapes: every way a path reaches the
// window, and the save, with them.
TEST_F(FileWithoutDialog, PathsInAccentsAndChineseOpenSaveDropAndStart) {
    const std::wstring folder = work.File(L"Bilder \u00e9 \u56fe\u7247");
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    const std::wstring named = folder + L"\\W\u00fcrfel \u56fe.png";
    ASSERT_TRUE(WriteHalvesPicture(named));
    const std::wstring namedModule = folder + L"\\\u56fe\u6807.dll";
    ASSERT_TRUE(CopyFileW(module.c_str(), namedModule.c_str(), FALSE));
    const std::wstring icon = folder + L"\\\u56fe\u6807 \u00e9.ico";

    // Through "From Picture File" and the real open dialog.
    ASSERT_NO_FATAL_FAILURE(Start(L""));
    ASSERT_TRUE(PostMessageW(main, WM_COMMAND, MAKEWPARAM(IDC_FROM_FILE, BN_CLICKED),
                             reinterpret_cast<LPARAM>(Item(IDC_FROM_FILE))));
    HWND open = nullptr, name = nullptr;
    // Shown first: a question to its file name box while Wine still makes the dialog can hang the program.
    const auto shownDialog = [&](HWND w) { return IsOwnedDialog(w) && IsWindowVisible(w); };
    ASSERT_TRUE(gmtest::WaitFor([&] { return (open = ProgramWindowWhere(shownDialog)) != nullptr; }, 30000))
        << "no open dialog";
    ASSERT_TRUE(gmtest::WaitFor([&] { return (name = gmtest::FileNameEdit(open)) != nullptr; })) << "no file name box";
    Ask(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(named.c_str()));
    Ask(GetDlgItem(open, IDOK), BM_CLICK);
    ASSERT_TRUE(gmtest::WaitFor([&] { return !IsWindow(open); }, 30000)) << "the open dialog stays";
    ExpectPictureShown();

    // Saved there: the 16x16 image, read back by the platform, is the picture's two halves.
    Ask(Item(IDC_SAVE_PATH), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(icon.c_str()));
    Ask(Item(IDC_SIZE_16), BM_CLICK);
    ASSERT_TRUE(PostMessageW(main, WM_COMMAND, MAKEWPARAM(IDC_SAVE_ICON, BN_CLICKED),
                             reinterpret_cast<LPARAM>(Item(IDC_SAVE_ICON))));
    HWND box = nullptr;
    ASSERT_TRUE(gmtest::WaitFor(
        [&] {
            return (!Enabled(IDC_SIZE_16) && GetFileAttributesW(icon.c_str()) != INVALID_FILE_ATTRIBUTES) ||
                   (box = OwnedDialog()) != nullptr;
        },
        30000))
        << "no icon at the path, and no message";
    if (box) {
        // Its text once it shows: asked while the box is still being made, Wine can hang the program.
        std::wstring text;
        gmtest::WaitFor([&] { return IsWindowVisible(box) != FALSE; }, 10000);
        for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            wchar_t line[1024] = {};
            Ask(c, WM_GETTEXT, std::size(line), reinterpret_cast<LPARAM>(line));
            text += std::wstring(line) + L" | ";
        }
        FAIL() << "a message came: " << gmtest::Narrow(text);
    }
    const gm::Icon saved(static_cast<HICON>(LoadImageW(nullptr, icon.c_str(), IMAGE_ICON, 16, 16, LR_LOADFROMFILE)));
    ASSERT_TRUE(saved) << "no icon at the path";
    const gmtest::PixelGrid pixels = gmtest::IconOverWhite(saved.get(), 16);
    EXPECT_TRUE(gmtest::ColorNear(pixels.GetPixel(3, 8), kRed, 40)) << std::hex << pixels.GetPixel(3, 8);
    EXPECT_TRUE(gmtest::ColorNear(pixels.GetPixel(12, 8), kBlue, 40)) << std::hex << pixels.GetPixel(12, 8);

    // Dropped: a module, then the picture.
    ASSERT_TRUE(Drop({namedModule}));
    ExpectModuleListed(moduleRows);
    ASSERT_TRUE(Drop({named}));
    ExpectPictureShown();
    ExpectNoDialog();
    ExitProgram();

    // Named on the command line.
    ASSERT_NO_FATAL_FAILURE(Start(L"\"" + named + L"\""));
    ExpectPictureShown();
    ExitProgram();
}

} // namespace
