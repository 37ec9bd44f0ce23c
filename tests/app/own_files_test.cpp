// Where the program keeps the files it makes for itself: a folder of each
// process under the user's temporary folder (TMP points at a fresh one per
// test), never the current folder; and two copies of the program at once,
// each taking only its own files along when it ends.
#include "document/OwnFiles.h"
#include "app/ProgramFixture.h"
#include "app/TestHttpServer.h"
#include "document/PictureSources.h"
#include "support/Harness.h"
#include "support/UserTempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using gmtest::Narrow;

bool Exists(const std::wstring &path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

TEST(OwnFolder, ItsPathIsTheProcessesFolderUnderTheTemporaryFolder) {
    // GetTempPath ends its answer with a backslash; TMP set by hand may not.
    EXPECT_EQ(OwnFolderPath(L"C:\\Users\\me\\Temp\\", 4242), L"C:\\Users\\me\\Temp\\Glyphmint\\4242");
    EXPECT_EQ(OwnFolderPath(L"C:\\Users\\me\\Temp", 4242), L"C:\\Users\\me\\Temp\\Glyphmint\\4242");
}

TEST(OwnFolder, IsMadeOnFirstUseAndTakesOnlyItsOwnFilesAlong) {
    gmtest::CurrentTempDir here;
    ASSERT_TRUE(here.Entered());
    const gmtest::UserTempFolder temp;
    // Another copy's folder with a file of the same name, made before ours.
    const std::wstring theirs = temp.Path() + L"\\Glyphmint\\1";
    ASSERT_NE(GetCurrentProcessId(), 1u);
    ASSERT_TRUE(CreateDirectoryW((temp.Path() + L"\\Glyphmint").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(theirs.c_str(), nullptr));
    ASSERT_TRUE(gmtest::WriteBytes(theirs + L"\\logo.png", "theirs"));
    {
        OwnFolder folder;
        EXPECT_FALSE(Exists(temp.OwnFolder())) << "nothing is made before a file is placed";
        const OwnFilePath logo = folder.Place(L"logo.png");
        ASSERT_TRUE(logo.ok()) << logo.error;
        EXPECT_EQ(logo.path, temp.OwnFile(L"logo.png"));
        ASSERT_TRUE(gmtest::WriteBytes(logo.path, "ours"));
        const OwnFilePath screen = folder.Place(L"Screen.bmp");
        EXPECT_EQ(screen.path, temp.OwnFile(L"Screen.bmp"));
        ASSERT_TRUE(gmtest::WriteBytes(screen.path, "ours"));

        folder.Remove();
        EXPECT_FALSE(Exists(temp.OwnFolder()));
        EXPECT_EQ(gmtest::ReadFileBytes(theirs + L"\\logo.png"), "theirs");

        // Used again after a removal: made again, and gone with its owner.
        ASSERT_TRUE(gmtest::WriteBytes(folder.Place(L"logo.png").path, "ours"));
        EXPECT_TRUE(Exists(temp.OwnFile(L"logo.png")));
    }
    EXPECT_FALSE(Exists(temp.OwnFolder()));
    EXPECT_EQ(gmtest::ReadFileBytes(theirs + L"\\logo.png"), "theirs");
    EXPECT_TRUE(gmtest::FolderEntries(here.Path()).empty()) << "nothing in the current folder";
}

TEST(OwnFolder, ATemporaryFolderThatCannotTakeItGivesTheSystemsReasonAndTheFullPath) {
    const gmtest::UserTempFolder temp;
    // A file in the way of the shared folder; the system's own answer to making it is the oracle.
    const std::wstring shared = temp.Path() + L"\\Glyphmint";
    ASSERT_TRUE(gmtest::WriteBytes(shared, "in the way"));
    ASSERT_FALSE(CreateDirectoryW(shared.c_str(), nullptr));
    const DWORD why = GetLastError();

    OwnFolder folder;
    const OwnFilePath file = folder.Place(L"logo.png");
    EXPECT_FALSE(file.ok());
    EXPECT_EQ(file.error, why);
    EXPECT_EQ(file.path, temp.OwnFile(L"logo.png"));
    EXPECT_EQ(gmtest::ReadFileBytes(shared), "in the way");
    EXPECT_EQ(gmtest::FolderEntries(temp.Path()), std::vector<std::wstring>{L"Glyphmint"});
}

TEST(OwnFile, DeletesItsFileWhenLetGoButNotOneWrittenAnewUnderItsName) {
    gmtest::TempDir dir;
    const std::wstring a = dir.File(L"a.png"), b = dir.File(L"b.png"), c = dir.File(L"c.png");
    for (const std::wstring &path : {a, b, c}) ASSERT_TRUE(gmtest::WriteBytes(path, "x"));

    OwnFile held(a);
    held.reset(b);
    EXPECT_FALSE(Exists(a)) << "replaced by another file";
    EXPECT_TRUE(Exists(b));
    // The same file, named in other case: written anew, still held.
    std::wstring upper = b;
    for (wchar_t &ch : upper) ch = static_cast<wchar_t>(towupper(ch));
    held.reset(upper);
    EXPECT_TRUE(Exists(b));

    OwnFile moved(std::move(held));
    held.reset();
    EXPECT_TRUE(Exists(b)) << "the moved-from owner holds nothing";
    moved = OwnFile(c);
    EXPECT_FALSE(Exists(b));
    { const OwnFile gone(std::move(moved)); }
    EXPECT_FALSE(Exists(c)) << "deleted with its owner";
}

// The real program and this test side by side, both downloading "logo.png"
// from one server, with the user's own logo.png in the program's current folder.
class TwoCopies : public ProgramTest {
protected:
    // The URL dialog of the program, once it shows.
    HWND UrlDialog() const {
        HWND found = nullptr;
        gmtest::WaitFor(
            [&] {
                found = ProgramWindowWhere(
                    [&](HWND w) { return IsWindowVisible(w) && IsOwnedDialog(w) && GetDlgItem(w, IDC_URL); });
                return found || !program->Running();
            },
            30000);
        return found;
    }
    // A message box the program shows; null when none.
    HWND MessageBoxShown() const {
        return ProgramWindowWhere(
            [&](HWND w) { return IsWindowVisible(w) && IsOwnedDialog(w) && !GetDlgItem(w, IDC_URL); });
    }

    // This process's current folder, where nothing may appear either.
    gmtest::CurrentTempDir here;
    // Before the program starts, so it inherits TMP.
    gmtest::UserTempFolder temp;
};

TEST_F(TwoCopies, EachKeepsItsOwnDownloadAndTakesOnlyItsOwnAlongAtExit) {
    ASSERT_TRUE(here.Entered());
    ASSERT_TRUE(gmtest::WinsockReady());
    const std::wstring users = work.File(L"logo.png");
    ASSERT_TRUE(gmtest::WriteBytes(users, "the user's logo"));
    const std::wstring picturePath = temp.Path() + L"\\picture.png";
    ASSERT_TRUE(WriteHalvesPicture(picturePath));
    const std::string picture = gmtest::ReadFileBytes(picturePath);
    ASSERT_TRUE(DeleteFileW(picturePath.c_str()));
    int requests = 0;
    // This process gets a text, the program the picture: each file shows whose it is.
    gmtest::TestHttpServer server([&](const std::string &) {
        gmtest::TestHttpServer::Reply reply;
        const std::string body = requests++ == 0 ? std::string("this test's") : picture;
        reply.bytes = gmtest::TestHttpServer::Response(200, "OK", body);
        return reply;
    });
    ASSERT_TRUE(server.Listening());
    const std::wstring url = server.Url(L"/logo.png");

    OwnFolder mine;
    const Fetched<WebDownload> own = DownloadWebPicture(url.c_str(), mine, 0, SchemeRule::AnyAsHttp, {});
    ASSERT_TRUE(own.ok()) << Narrow(OutcomeText(own.failure, OutcomeReader::Window));
    ASSERT_EQ(own.value.path, temp.OwnFile(L"logo.png"));

    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(PostMessageW(main, WM_COMMAND, MAKEWPARAM(IDC_FROM_WEB, BN_CLICKED),
                             reinterpret_cast<LPARAM>(Item(IDC_FROM_WEB))));
    HWND dialog = UrlDialog();
    ASSERT_TRUE(dialog) << "no URL dialog";
    gmtest::Ask(GetDlgItem(dialog, IDC_URL), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(url.c_str()));
    gmtest::Ask(GetDlgItem(dialog, IDOK), BM_CLICK);
    HWND message = nullptr;
    ASSERT_TRUE(
        gmtest::WaitFor([&] { return Enabled(IDC_SIZE_16) || (message = MessageBoxShown()) != nullptr; }, 30000))
        << "the download did not become the source";
    ASSERT_FALSE(message) << Narrow(gmtest::WindowText(message));

    const DWORD id = program->Id();
    EXPECT_EQ(gmtest::ReadFileBytes(temp.OwnFile(L"logo.png", id)), picture);
    EXPECT_EQ(gmtest::ReadFileBytes(temp.OwnFile(L"logo.png")), "this test's");
    EXPECT_EQ(gmtest::ReadFileBytes(users), "the user's logo");
    EXPECT_EQ(gmtest::FolderEntries(work.Path()), std::vector<std::wstring>{L"logo.png"});

    ASSERT_NO_FATAL_FAILURE(ExitProgram());
    EXPECT_FALSE(Exists(temp.OwnFolder(id))) << "the program's folder goes with it";
    EXPECT_EQ(gmtest::ReadFileBytes(temp.OwnFile(L"logo.png")), "this test's") << "this process's file stays";
    EXPECT_EQ(gmtest::ReadFileBytes(users), "the user's logo");
    EXPECT_EQ(gmtest::FolderEntries(work.Path()), std::vector<std::wstring>{L"logo.png"});
    EXPECT_TRUE(gmtest::FolderEntries(here.Path()).empty());
}

} // namespace
