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
#include <tlhelp32.h>

#include <algorithm>
#include <optional>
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

// The id of a process that runs, other than this one (Wine's services run in every prefix).
DWORD AnotherRunningProcess() {
    DWORD found = 0;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !found; more = Process32NextW(snapshot, &entry))
        if (entry.th32ProcessID != 0 && entry.th32ProcessID != GetCurrentProcessId()) found = entry.th32ProcessID;
    CloseHandle(snapshot);
    return found;
}

TEST(OwnFolder, ItsOwnersAreTheNamesItWritesAndNoOthers) {
    const struct {
        const wchar_t *name;
        std::optional<DWORD> owner;
    } cases[] = {{L"4242", 4242u},  {L"0", 0u},          {L"4294967295", 4294967295u}, {L"4294967296", std::nullopt},
                 {L"04242", std::nullopt}, {L"", std::nullopt}, {L"42a", std::nullopt}, {L"-42", std::nullopt},
                 {L"42 ", std::nullopt}, {L"\uFF14\uFF12", std::nullopt}, {L"99999999999", std::nullopt}};
    for (const auto &c : cases) {
        SCOPED_TRACE(Narrow(c.name));
        EXPECT_EQ(OwnerOfFolderName(c.name), c.owner);
        // What the program writes for an id is read back as that id.
        if (c.owner) EXPECT_EQ(OwnFolderPath(L"T", *c.owner), std::wstring(L"T\\Glyphmint\\") + c.name);
    }
}

// At its first use the folder takes along those of copies that ended (with
// their files), never one of a process that runs, nor anything else there.
TEST(OwnFolder, ItsFirstUseRemovesTheFoldersOfEndedCopiesOnly) {
    const gmtest::UserTempFolder temp;
    const std::wstring shared = temp.Path() + L"\\Glyphmint";
    ASSERT_TRUE(CreateDirectoryW(shared.c_str(), nullptr));
    // A copy that ran and ended; held, so that its id goes to no other process meanwhile.
    gmtest::ChildProcess ended;
    ASSERT_TRUE(ended.Start(gmtest::ProgramBeside(L"glyphmint-cli.exe"), L"--version"));
    ASSERT_TRUE(ended.WaitForExit(60000).has_value());
    const DWORD running = AnotherRunningProcess();
    ASSERT_NE(running, 0u);
    const std::wstring endedName = std::to_wstring(ended.Id()), runningName = std::to_wstring(running);
    // Names that are no process's folder of ours: left alone, whatever they hold.
    const std::vector<std::wstring> kept = {runningName, L"0" + endedName, endedName + L"x", L"Screen"};
    for (const std::wstring &name : std::vector<std::wstring>{endedName, kept[0], kept[1], kept[2], kept[3]}) {
        ASSERT_TRUE(CreateDirectoryW((shared + L"\\" + name).c_str(), nullptr)) << Narrow(name);
        ASSERT_TRUE(gmtest::WriteBytes(shared + L"\\" + name + L"\\logo.png", "left"));
    }
    // A file named as an ended copy's folder is no folder.
    ASSERT_TRUE(gmtest::WriteBytes(shared + L"\\1" + endedName, "a file"));

    {
        OwnFolder folder;
        EXPECT_TRUE(Exists(shared + L"\\" + endedName)) << "nothing goes before the first use";
        ASSERT_TRUE(folder.Place(L"logo.png").ok());
        EXPECT_FALSE(Exists(shared + L"\\" + endedName));
        std::vector<std::wstring> left = kept;
        left.push_back(L"1" + endedName);
        left.push_back(std::to_wstring(GetCurrentProcessId()));
        std::sort(left.begin(), left.end());
        EXPECT_EQ(gmtest::FolderEntries(shared), left);
        for (const std::wstring &name : kept) EXPECT_EQ(gmtest::ReadFileBytes(shared + L"\\" + name + L"\\logo.png"), "left");

        // Only the first use looks: a folder left meanwhile stays until a later copy's.
        ASSERT_TRUE(CreateDirectoryW((shared + L"\\" + endedName).c_str(), nullptr));
        ASSERT_TRUE(folder.Place(L"other.png").ok());
        EXPECT_TRUE(Exists(shared + L"\\" + endedName));
    }
}

TEST(OwnFolder, IsMadeOnFirstUseAndTakesOnlyItsOwnFilesAlong) {
    gmtest::CurrentTempDir here;
    ASSERT_TRUE(here.Entered());
    const gmtest::UserTempFolder temp;
    // Another copy's folder with a file of the same name, made before ours; that copy runs.
    const DWORD other = AnotherRunningProcess();
    ASSERT_NE(other, 0u);
    const std::wstring theirs = temp.Path() + L"\\Glyphmint\\" + std::to_wstring(other);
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

// A copy that crashed (ended from outside here) leaves its folder behind, file
// and all; the next copy to use its own folder removes it, and keeps that of a
// copy still running. The copies are glyphmint-cli downloads, each held in the
// middle of its body by the server, with its partial file in its folder.
TEST(CopiesThatEnded, TheNextCopyToUseItsFolderRemovesAKilledCopysAndKeepsARunningOnes) {
    ASSERT_TRUE(gmtest::WinsockReady());
    gmtest::TempDir work;
    // Before the copies start, so they inherit TMP.
    const gmtest::UserTempFolder temp;
    const std::string body(4000, 'b');
    gmtest::TestHttpServer server([&](const std::string &) {
        gmtest::TestHttpServer::Reply half;
        const std::string whole = gmtest::TestHttpServer::Response(200, "OK", body);
        half.bytes = whole.substr(0, whole.size() - body.size() / 2);
        half.holdOpenMs = 120000;
        return half;
    });
    ASSERT_TRUE(server.Listening());
    const std::wstring cli = gmtest::ProgramBeside(L"glyphmint-cli.exe");
    // Ended with the test at the latest; declared after the server, so they go first.
    gmtest::ChildProcess killed, running;
    const auto download = [&](gmtest::ChildProcess &copy, const std::wstring &name) {
        return copy.Start(cli, L"--url " + server.Url(L"/" + name) + L" \"" + work.File(name + L".ico") + L"\" -f 16@32");
    };
    const auto partWritten = [&](const gmtest::ChildProcess &copy, const std::wstring &name) {
        return gmtest::WaitFor([&] { return gmtest::ReadFileBytes(temp.OwnFile(name, copy.Id())).size() >= 1024; },
                               60000);
    };
    ASSERT_TRUE(download(killed, L"a.png"));
    ASSERT_TRUE(partWritten(killed, L"a.png")) << "the first copy's download";
    // The server takes one connection at a time: the second copy's waits until
    // the first has gone, its folder made (its first use, while the first runs).
    ASSERT_TRUE(download(running, L"b.png"));
    ASSERT_TRUE(gmtest::WaitFor([&] { return Exists(temp.OwnFolder(running.Id())); }, 60000))
        << "the second copy's folder";
    ASSERT_TRUE(Exists(temp.OwnFile(L"a.png", killed.Id()))) << "a running copy's folder is kept";
    ASSERT_TRUE(killed.Kill());
    ASSERT_TRUE(partWritten(running, L"b.png")) << "the second copy's download";
    // A file the running copy is done with (its open download could not be deleted anyway).
    ASSERT_TRUE(gmtest::WriteBytes(temp.OwnFile(L"done.png", running.Id()), "done with"));
    ASSERT_TRUE(Exists(temp.OwnFile(L"a.png", killed.Id()))) << "a copy that crashed leaves its folder";

    // The next copy uses its folder for the icon it sends to standard output.
    const std::wstring picture = work.File(L"picture.png");
    ASSERT_TRUE(gmtest::WriteSolidPicture(picture, 16, 16, 0xFF336699));
    const gmtest::ProgramRun next = gmtest::RunProgram(cli, {picture, L"-", L"-f", L"16@32"});
    ASSERT_TRUE(next.finished);
    EXPECT_EQ(next.exitCode, 0u) << Narrow(next.err);
    EXPECT_EQ(next.outBytes.substr(0, 4), std::string("\0\0\1\0", 4)) << "an icon on standard output";

    EXPECT_FALSE(Exists(temp.OwnFolder(killed.Id()))) << "the killed copy's folder goes";
    EXPECT_TRUE(running.Running());
    EXPECT_EQ(gmtest::ReadFileBytes(temp.OwnFile(L"b.png", running.Id())).substr(0, 1024), body.substr(0, 1024))
        << "the running copy's folder and files stay";
    EXPECT_EQ(gmtest::ReadFileBytes(temp.OwnFile(L"done.png", running.Id())), "done with");
    EXPECT_EQ(gmtest::FolderEntries(temp.Path() + L"\\Glyphmint"),
              std::vector<std::wstring>{std::to_wstring(running.Id())})
        << "the next copy's own folder went with it";
}

} // namespace
