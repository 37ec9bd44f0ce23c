// "From Web Image" against a real HTTP server on 127.0.0.1 started by the test,
// with the URL dialog and every message box answered from a second thread as
// a user would, and the downloaded file read back from the program's own
// folder under the temporary folder; the current folder is the user's.
#include "app/SourceFixture.h"
#include "app/TestHttpServer.h"
#include "classlib/Handles.h"
#include "document/OwnFiles.h"
#include "document/PictureSources.h"
#include "res/resource.h"
#include "support/Harness.h"
#include "support/UserTempFolder.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

using gmtest::DialogAnswerer;
using gmtest::TestHttpServer;

namespace {

using gmtest::Narrow;

struct Message {
    std::wstring caption, text;
    HICON icon = nullptr;
};

// What the user met during one "From Web Image".
struct WebRun {
    bool urlDialog = false;
    std::wstring urlShown;         // the address the dialog offered
    std::vector<Message> messages; // every message box, in order
};

// A 48x32 PNG: red top half, blue bottom half.
std::string PictureBytes(const gmtest::TempDir &scratch) {
    const std::wstring path = scratch.File(L"picture.png");
    gmtest::WritePicture(path, 48, 32, [](int, int y) { return y < 16 ? 0xFFFF0000u : 0xFF0000FFu; });
    return gmtest::ReadFileBytes(path);
}

class WebSource : public SourceTest {
protected:
    void SetUp() override {
        SourceTest::SetUp();
        ASSERT_TRUE(folder.Entered());
        picture = PictureBytes(scratch);
        ASSERT_FALSE(picture.empty());
    }

    // Clicks From Web Image; a thread started before the click types url into
    // the URL dialog and presses OK, then reads and closes every message box
    // until the command has returned.
    WebRun FromWeb(const std::wstring &url) {
        WebRun run;
        std::atomic<bool> done{false};
        // Every new dialog of the process is answered, whoever owns it: one left open would hold the click.
        std::set<HWND> seen;
        for (HWND dialog : gmtest::ProcessDialogs()) seen.insert(dialog);
        std::thread user([&] {
            while (!done) {
                for (HWND dialog : gmtest::ProcessDialogs()) {
                    if (!seen.insert(dialog).second) continue;
                    if (HWND edit = GetDlgItem(dialog, IDC_URL)) {
                        run.urlDialog = true;
                        run.urlShown = gmtest::WindowText(edit);
                        gmtest::TypeText(edit, url);
                        gmtest::ClickButton(dialog, IDOK);
                    } else {
                        Message m;
                        DialogAnswerer::ReadAndCloseMessageBox(&m.caption, &m.text, &m.icon)(dialog);
                        run.messages.push_back(m);
                    }
                }
                Sleep(20);
            }
        });
        SendMessageW(Item(IDC_FROM_WEB), BM_CLICK, 0, 0);
        done = true;
        user.join();
        EXPECT_TRUE(run.urlDialog);
        EXPECT_FALSE(IsWindowVisible(Item(IDC_PROGRESS))) << "the bar shows only while a download runs";
        EXPECT_EQ(gm::LiveHandles(gm::HandleKind::Internet), 0) << "request, connection and session closed";
        return run;
    }

    // One error message that names the address and says why (a part of its text).
    static void ExpectErrorNaming(const WebRun &run, const std::wstring &url, const std::wstring &why) {
        ASSERT_EQ(run.messages.size(), 1u);
        const Message &m = run.messages[0];
        EXPECT_EQ(m.caption, L"Glyphmint");
        EXPECT_EQ(m.icon, LoadIconW(nullptr, IDI_ERROR));
        EXPECT_NE(m.text.find(url), std::wstring::npos) << Narrow(m.text);
        EXPECT_NE(m.text.find(why), std::wstring::npos) << Narrow(m.text);
    }
    static void ExpectError(const WebRun &run, const std::wstring &text) {
        ASSERT_EQ(run.messages.size(), 1u);
        EXPECT_EQ(run.messages[0].text, text);
        EXPECT_EQ(run.messages[0].caption, L"Glyphmint");
        EXPECT_EQ(run.messages[0].icon, LoadIconW(nullptr, IDI_ERROR));
    }

    // The user's current folder, where nothing may appear: a fresh one while the test runs.
    gmtest::CurrentTempDir folder;
    // The user's temporary folder, where downloads go.
    gmtest::UserTempFolder temp;
    std::string picture;
};

TestHttpServer::Reply Send(std::string bytes) { return {std::move(bytes)}; }

TEST_F(WebSource, PictureIsStoredUnderItsLastSegmentAndBecomesTheSource) {
    LoadPreviousPicture();
    TestHttpServer server([&](const std::string &) {
        // A slow body in pieces, as a real server over a slow line sends it.
        TestHttpServer::Reply reply = Send(TestHttpServer::Response(200, "OK", picture, "Content-Type: image/png\r\n"));
        reply.pieceBytes = 300;
        reply.pauseMs = 10;
        return reply;
    });
    ASSERT_TRUE(server.Listening());

    WebRun run = FromWeb(server.Url(L"/images/logo.png"));

    EXPECT_TRUE(run.messages.empty()) << Narrow(run.messages.empty() ? L"" : run.messages[0].text);
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].rfind("GET /images/logo.png HTTP/1.1\r\n", 0), 0u) << server.Requests()[0];
    EXPECT_EQ(gmtest::FolderEntries(temp.OwnFolder()), std::vector<std::wstring>{L"logo.png"});
    EXPECT_EQ(gmtest::ReadFileBytes(temp.OwnFile(L"logo.png")), picture);
    EXPECT_TRUE(gmtest::FolderEntries(folder.Path()).empty()) << "nothing in the current folder";
    ASSERT_FALSE(dlg.SourceImage().IsNull());
    EXPECT_EQ(dlg.SourceImage().GetWidth(), 48);
    EXPECT_EQ(dlg.SourceImage().GetHeight(), 32);
    EXPECT_TRUE(Enabled(IDC_SIZE_16));
    EXPECT_EQ(Rows(), 0);
    EXPECT_TRUE(dlg.ChosenFormats().empty());
    EXPECT_EQ(SendMessageW(Item(IDC_PROGRESS), PBM_GETPOS, 0, 0), 100);
}

TEST_F(WebSource, TheUsersFilesOfTheSameNameAreNeverTouchedAndTheDownloadGoesWithTheSource) {
    // The user's own files in the current folder, named as a download and a capture are.
    ASSERT_TRUE(gmtest::WriteBytes(folder.File(L"logo.png"), "the user's logo"));
    ASSERT_TRUE(gmtest::WriteBytes(folder.File(L"Screen.bmp"), "the user's screen"));
    const std::wstring secondPath = scratch.File(L"second.png");
    ASSERT_TRUE(gmtest::WritePicture(secondPath, 20, 40, [](int, int) { return 0xFF00FF00u; }));
    const std::string second = gmtest::ReadFileBytes(secondPath);
    int requests = 0;
    // The first answer is the 48x32 picture, every later one the 20x40 one.
    TestHttpServer server([&](const std::string &) {
        return Send(TestHttpServer::Response(200, "OK", requests++ == 0 ? picture : second));
    });
    ASSERT_TRUE(server.Listening());
    auto expectUsersFilesKept = [&] {
        EXPECT_EQ(gmtest::FolderEntries(folder.Path()), (std::vector<std::wstring>{L"Screen.bmp", L"logo.png"}));
        EXPECT_EQ(gmtest::ReadFileBytes(folder.File(L"logo.png")), "the user's logo");
        EXPECT_EQ(gmtest::ReadFileBytes(folder.File(L"Screen.bmp")), "the user's screen");
    };

    WebRun run = FromWeb(server.Url(L"/logo.png"));
    EXPECT_TRUE(run.messages.empty()) << Narrow(run.messages.empty() ? L"" : run.messages[0].text);
    EXPECT_EQ(dlg.SourceImage().GetWidth(), 48);
    EXPECT_EQ(gmtest::ReadFileBytes(temp.OwnFile(L"logo.png")), picture);
    expectUsersFilesKept();

    // The same name again: the program's own file is written anew and stays while it is the source.
    run = FromWeb(server.Url(L"/other/logo.png"));
    EXPECT_TRUE(run.messages.empty()) << Narrow(run.messages.empty() ? L"" : run.messages[0].text);
    EXPECT_EQ(dlg.SourceImage().GetWidth(), 20);
    EXPECT_EQ(dlg.SourceImage().GetHeight(), 40);
    EXPECT_EQ(gmtest::ReadFileBytes(temp.OwnFile(L"logo.png")), second);
    expectUsersFilesKept();

    // Another source: the download goes.
    LoadPreviousPicture();
    EXPECT_EQ(GetFileAttributesW(temp.OwnFile(L"logo.png").c_str()), INVALID_FILE_ATTRIBUTES);
    expectUsersFilesKept();

    // The window closes: the program's folder goes, whatever is in it.
    run = FromWeb(server.Url(L"/again.png"));
    ASSERT_EQ(gmtest::FolderEntries(temp.OwnFolder()), std::vector<std::wstring>{L"again.png"});
    DestroyWindow(wnd);
    EXPECT_EQ(GetFileAttributesW(temp.OwnFolder().c_str()), INVALID_FILE_ATTRIBUTES);
    expectUsersFilesKept();
}

TEST_F(WebSource, ATemporaryFolderThatCannotBeWrittenIsReportedWithTheFullPathBeforeAnythingIsSent) {
    // A file where the program's folder should be made.
    ASSERT_TRUE(gmtest::WriteBytes(temp.Path() + L"\\Glyphmint", "in the way"));
    // What the system answers when that folder is made.
    ASSERT_FALSE(CreateDirectoryW((temp.Path() + L"\\Glyphmint").c_str(), nullptr));
    const DWORD why = GetLastError();
    LoadPreviousPicture();
    TestHttpServer server([&](const std::string &) { return Send(TestHttpServer::Response(200, "OK", picture)); });
    const std::wstring url = server.Url(L"/logo.png");
    const WebRun run = FromWeb(url);

    ExpectErrorNaming(run, url, L"\"" + temp.OwnFile(L"logo.png") + L"\" cannot be created: " + SystemErrorText(why));
    ExpectPreviousPictureKept();
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_EQ(gmtest::ReadFileBytes(temp.Path() + L"\\Glyphmint"), "in the way");
    EXPECT_TRUE(gmtest::FolderEntries(folder.Path()).empty());
}

TEST_F(WebSource, NotFoundIsReportedAndNothingWritten) {
    LoadPreviousPicture();
    TestHttpServer server(
        [](const std::string &) { return Send(TestHttpServer::Response(404, "Not Found", "no such picture")); });
    WebRun run = FromWeb(server.Url(L"/missing.png"));

    ExpectError(run, L"Not found(404) has been returned!");
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_TRUE(gmtest::FolderEntries(folder.Path()).empty());
    EXPECT_TRUE(gmtest::FolderEntries(temp.OwnFolder()).empty());
    ExpectPreviousPictureKept();
}

// The body is stored and taken as any body is, and is no picture: the source
// is empty, and the message names the server's answer (a redirect with where
// it points), which is what went wrong.
TEST_F(WebSource, ServerErrorAndRedirectStoreTheBodyFollowNothingAndSayWhatTheServerAnswered) {
    struct Case {
        const char *name;
        std::string reply;
        const wchar_t *answer;
    } cases[] = {
        {"500", TestHttpServer::Response(500, "Internal Server Error", "<html>broken</html>"),
         L"500 Internal Server Error"},
        {"302", TestHttpServer::Response(302, "Found", "<html>moved</html>", "Location: /elsewhere/real.png\r\n"),
         L"302 Found, pointing to /elsewhere/real.png"},
        {"301 to another server",
         TestHttpServer::Response(301, "Moved Permanently", "<html>gone</html>",
                                  "Location: http://127.0.0.2:1/real.png\r\n"),
         L"301 Moved Permanently, pointing to http://127.0.0.2:1/real.png"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LoadPreviousPicture();
        TestHttpServer server([&](const std::string &) { return Send(c.reply); });
        const std::wstring url = server.Url(L"/answer.png");
        WebRun run = FromWeb(url);

        ExpectError(run, L"Cannot download\n" + url + L"\nbecause the server answered " + c.answer + L".");
        EXPECT_EQ(server.Requests().size(), 1u) << "the redirect is not followed";
        const std::string body = c.reply.substr(c.reply.find("\r\n\r\n") + 4);
        EXPECT_EQ(gmtest::ReadFileBytes(temp.OwnFile(L"answer.png")), body);
        EXPECT_TRUE(gmtest::FolderEntries(folder.Path()).empty());
        EXPECT_TRUE(dlg.SourceImage().IsNull()) << "a page is no picture";
        EXPECT_TRUE(Enabled(IDC_SIZE_16));
        EXPECT_EQ(Rows(), 0);
    }
}

TEST_F(WebSource, UnparsableAddressIsReportedBeforeAnythingIsSent) {
    LoadPreviousPicture();
    TestHttpServer server([&](const std::string &) { return Send(TestHttpServer::Response(200, "OK", picture)); });
    const std::wstring port = std::to_wstring(server.Port());
    // An empty address and a bare scheme are no address either, whatever their (missing) file name.
    for (const std::wstring &url : {L"127.0.0.1:" + port + L"/logo.png", L"http//127.0.0.1:" + port + L"/logo.png",
                                    std::wstring(L"http:///logo.png"), std::wstring(), std::wstring(L"http://")}) {
        SCOPED_TRACE(Narrow(url));
        WebRun run = FromWeb(url);
        ExpectError(run, L"Error URL format!");
        ExpectPreviousPictureKept();
    }
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_TRUE(gmtest::FolderEntries(folder.Path()).empty());
    EXPECT_TRUE(gmtest::FolderEntries(temp.OwnFolder()).empty());
}

TEST_F(WebSource, NamesThatAreNoPlainFileAreRefusedBeforeAnythingIsSent) {
    LoadPreviousPicture();
    TestHttpServer server([&](const std::string &) { return Send(TestHttpServer::Response(200, "OK", picture)); });
    struct Case {
        std::wstring path;
        const wchar_t *why;
    } cases[] = {
        {L"/images/", L"no file name"},
        {L"/images/.", L"names a folder"},
        {L"/images/..", L"names a folder"},
        {L"/C:evil.png", L"\":\""},
        {L"/logo.png:stream", L"\":\""},
        {L"/logo*.png", L"wildcard"},
        {L"/logo.png?size=32", L"query string"},
        {L"/say\"hi\".png", L"character \"\"\""},
        {L"/a<b.png", L"character \"<\""},
        {L"/a>b.png", L"character \">\""},
        {L"/a|b.png", L"character \"|\""},
        {L"/tab\there.png", L"control characters"},
        {L"/logo.png.", L"end with a dot or a space"},
        {L"/logo.png ", L"end with a dot or a space"},
        {L"/CON", L"device"},
        {L"/nul.png", L"device"},
        {L"/Com7.tar.gz", L"device"},
        {L"/lpt1", L"device"},
        {L"/aux .png", L"device"},
    };
    for (const Case &c : cases) {
        const std::wstring url = server.Url(c.path);
        SCOPED_TRACE(Narrow(url));
        ExpectErrorNaming(FromWeb(url), url, c.why);
        ExpectPreviousPictureKept();
    }
    EXPECT_TRUE(server.Requests().empty()) << server.Requests().size() << " requests reached the server";
    EXPECT_TRUE(gmtest::FolderEntries(folder.Path()).empty());
    EXPECT_TRUE(gmtest::FolderEntries(temp.OwnFolder()).empty());
}

TEST_F(WebSource, BackslashesLeaveOnlyTheLastPartAsTheName) {
    TestHttpServer server([&](const std::string &) { return Send(TestHttpServer::Response(200, "OK", picture)); });
    WebRun run = FromWeb(server.Url(L"/images/..\\..\\logo.png"));
    EXPECT_TRUE(run.messages.empty()) << Narrow(run.messages.empty() ? L"" : run.messages[0].text);
    EXPECT_EQ(gmtest::FolderEntries(temp.OwnFolder()), std::vector<std::wstring>{L"logo.png"});
    EXPECT_TRUE(gmtest::FolderEntries(folder.Path()).empty());
    EXPECT_EQ(dlg.SourceImage().GetWidth(), 48);
}

TEST_F(WebSource, FileThatCannotBeCreatedIsReportedAndNothingChanges) {
    // In the way in the program's own folder, made here before the program makes it.
    ASSERT_TRUE(CreateDirectoryW((temp.Path() + L"\\Glyphmint").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(temp.OwnFolder().c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(temp.OwnFile(L"folder.png").c_str(), nullptr));
    ASSERT_TRUE(gmtest::WriteBytes(temp.OwnFile(L"locked.png"), "kept"));
    ASSERT_TRUE(SetFileAttributesW(temp.OwnFile(L"locked.png").c_str(), FILE_ATTRIBUTE_READONLY));
    struct Writable {
        std::wstring path;
        ~Writable() { SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL); }
    } writableAtEnd{temp.OwnFile(L"locked.png")};

    LoadPreviousPicture();
    TestHttpServer server([&](const std::string &) { return Send(TestHttpServer::Response(200, "OK", picture)); });
    for (const wchar_t *name : {L"folder.png", L"locked.png"}) {
        SCOPED_TRACE(Narrow(name));
        const std::wstring url = server.Url(std::wstring(L"/") + name);
        const WebRun run = FromWeb(url);
        ExpectErrorNaming(run, url, SystemErrorText(ERROR_ACCESS_DENIED));
        // The file by its full path.
        ExpectErrorNaming(run, url, L"\"" + temp.OwnFile(name) + L"\"");
        ExpectPreviousPictureKept();
    }
    EXPECT_EQ(gmtest::ReadFileBytes(temp.OwnFile(L"locked.png")), "kept");
    EXPECT_TRUE(gmtest::FolderEntries(temp.OwnFile(L"folder.png")).empty());
    EXPECT_TRUE(gmtest::FolderEntries(folder.Path()).empty());
}

TEST_F(WebSource, BodyCutShortIsReportedAndThePartialFileLeft) {
    struct Case {
        const char *name;
        bool reset;
    } cases[] = {{"connection reset", true}, {"closed early", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LoadPreviousPicture();
        TestHttpServer server([&](const std::string &) {
            // Announces the whole picture, sends half of it.
            std::string whole = TestHttpServer::Response(200, "OK", picture);
            TestHttpServer::Reply reply = Send(whole.substr(0, whole.size() - picture.size() / 2));
            reply.reset = c.reset;
            return reply;
        });
        WebRun run = FromWeb(server.Url(L"/cut.png"));

        ExpectError(run, L"Recv data has failed");
        const std::string partial = gmtest::ReadFileBytes(temp.OwnFile(L"cut.png"));
        EXPECT_TRUE(GetFileAttributesW(temp.OwnFile(L"cut.png").c_str()) != INVALID_FILE_ATTRIBUTES);
        EXPECT_LT(partial.size(), picture.size());
        EXPECT_EQ(partial, picture.substr(0, partial.size()));
        ExpectPreviousPictureKept();
    }
}

TEST_F(WebSource, BodyWithoutContentLengthIsDownloaded) {
    // Larger than the first pieces, so the bar moves more than once.
    const std::wstring big = scratch.File(L"big.bmp");
    ASSERT_TRUE(gmtest::WriteSolidPicture(big, 100, 100, 0xFF123456u));
    const std::string bytes = gmtest::ReadFileBytes(big);
    TestHttpServer server([&](const std::string &) {
        TestHttpServer::Reply reply = Send(TestHttpServer::Response(200, "OK", bytes, "", false));
        reply.pieceBytes = 4096;
        reply.pauseMs = 5;
        return reply;
    });
    WebRun run = FromWeb(server.Url(L"/big.bmp"));

    EXPECT_TRUE(run.messages.empty()) << Narrow(run.messages.empty() ? L"" : run.messages[0].text);
    EXPECT_EQ(gmtest::ReadFileBytes(temp.OwnFile(L"big.bmp")), bytes);
    EXPECT_EQ(dlg.SourceImage().GetWidth(), 100);
    const LRESULT position = SendMessageW(Item(IDC_PROGRESS), PBM_GETPOS, 0, 0);
    EXPECT_GT(position, 0);
    EXPECT_LT(position, 100) << "without a length the end cannot be known";
}

TEST_F(WebSource, NoServerAtTheAddressFailsToSend) {
    LoadPreviousPicture();
    // Held bound, never listening, for the whole test: nothing else can take the port meanwhile.
    const gmtest::ClosedLoopbackPort closed;
    ASSERT_NE(closed.Port(), 0);
    const std::wstring url = L"http://127.0.0.1:" + std::to_wstring(closed.Port()) + L"/logo.png";
    ExpectError(FromWeb(url), L"Send request failed!");
    EXPECT_TRUE(gmtest::FolderEntries(folder.Path()).empty());
    ExpectPreviousPictureKept();
}

// An https server with a certificate made for this run, which no authority
// vouches for: openssl's s_server, started as a Linux process, serving the
// files of its folder. It takes a free port itself and says which ("ACCEPT
// 127.0.0.1:PORT" in accept.txt), so no port is freed before it is used.
class SelfSignedTlsServer {
public:
    explicit SelfSignedTlsServer(const gmtest::TempDir &dir) {
        // Two connections: the readiness probe and the download; the timeout ends it whatever happens.
        const std::wstring script =
            L"/usr/bin/openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out cert.pem -days 2 "
            L"-subj /CN=127.0.0.1 >/dev/null 2>&1 && exec /usr/bin/timeout 60 /usr/bin/openssl s_server "
            L"-naccept 2 -accept 127.0.0.1:0 -cert cert.pem -key key.pem -WWW >accept.txt 2>server.log";
        std::wstring command = L"Z:\\bin\\sh -c \"" + script + L"\"";
        STARTUPINFOW si{};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi{};
        // Wine starts a Linux program as a Linux process; it gives back no handle for it.
        if (!CreateProcessW(L"Z:\\bin\\sh", command.data(), nullptr, nullptr, FALSE, 0, nullptr, dir.Path().c_str(),
                            &si, &pi))
            return;
        if (pi.hThread) CloseHandle(pi.hThread);
        if (pi.hProcess) CloseHandle(pi.hProcess);
        const std::wstring accepted = dir.File(L"accept.txt");
        m_ready = gmtest::WinsockReady() &&
                  gmtest::WaitFor([&] { return (m_port = PortSaid(gmtest::ReadFileBytes(accepted))) != 0; }, 30000) &&
                  gmtest::WaitFor([this] { return Accepts(); }, 30000);
    }
    bool Ready() const { return m_ready; }
    std::wstring Url(const std::wstring &path) const { return L"https://127.0.0.1:" + std::to_wstring(m_port) + path; }

private:
    bool Accepts() const {
        SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(m_port);
        const bool ok = connect(s, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) == 0;
        closesocket(s);
        return ok;
    }
    // The port of s_server's "ACCEPT 127.0.0.1:PORT" line; 0 before it is there.
    static unsigned short PortSaid(const std::string &output) {
        const std::string said = "ACCEPT 127.0.0.1:";
        const size_t at = output.find(said);
        if (at == std::string::npos || output.find('\n', at) == std::string::npos) return 0;
        return static_cast<unsigned short>(std::strtoul(output.c_str() + at + said.size(), nullptr, 10));
    }
    unsigned short m_port = 0;
    bool m_ready = false;
};

bool HaveOpenssl() { return GetFileAttributesW(L"Z:\\usr\\bin\\openssl") != INVALID_FILE_ATTRIBUTES; }

TEST_F(WebSource, HttpsWithACertificateThatDoesNotVerifyFailsToSend) {
    // scripts/setup.sh installs openssl: without it this test cannot see the refusal, and says so.
    ASSERT_TRUE(HaveOpenssl()) << "openssl is missing: the https tests need it (scripts/setup.sh installs it)";
    LoadPreviousPicture();
    gmtest::TempDir serverDir;
    ASSERT_TRUE(gmtest::WriteBytes(serverDir.File(L"secret.png"), picture));
    SelfSignedTlsServer server(serverDir);
    ASSERT_TRUE(server.Ready());

    WebRun run = FromWeb(server.Url(L"/secret.png"));
    ExpectError(run, L"Send request failed!");
    EXPECT_TRUE(gmtest::FolderEntries(folder.Path()).empty());
    ExpectPreviousPictureKept();

    // The positive control: TLS itself worked, and it was the certificate that
    // stopped the client. s_server ends after its second connection and then
    // tells how many handshakes finished: Wine's client finishes the handshake
    // and drops the connection once its own check refuses the certificate; a
    // client that checks during the handshake aborts it with a certificate
    // alert instead, which s_server logs. The readiness probe sent no handshake.
    std::string said, log;
    ASSERT_TRUE(gmtest::WaitFor(
        [&] {
            said = gmtest::ReadFileBytes(serverDir.File(L"accept.txt"));
            return said.find("server accepts that finished") != std::string::npos;
        },
        30000))
        << "s_server did not end: " << said;
    log = gmtest::ReadFileBytes(serverDir.File(L"server.log"));
    const size_t line = said.rfind('\n', said.find("server accepts that finished"));
    const int finished = std::atoi(said.c_str() + (line == std::string::npos ? 0 : line + 1));
    EXPECT_TRUE(finished == 1 || log.find("alert") != std::string::npos)
        << "no handshake finished and no alert came: TLS did not work\n"
        << said << log;

    // The next download of this process, with the window's flags, still ends
    // and stores its picture. It runs on a thread of its own so that this test
    // has a deadline of its own: one that waits for ever is left behind.
    TestHttpServer plain([&](const std::string &) { return Send(TestHttpServer::Response(200, "OK", picture)); });
    ASSERT_TRUE(plain.Listening());
    struct Next {
        OwnFolder folder;
        std::atomic<bool> done{false};
        bool ok = false;
    };
    auto next = std::make_shared<Next>();
    std::thread download([next, url = plain.Url(L"/after.png")] {
        next->ok = DownloadWebPicture(url.c_str(), next->folder, kWebRequestFlags, SchemeRule::AnyAsHttp, {}).ok();
        next->done = true;
    });
    const bool ended = gmtest::WaitFor([&] { return next->done.load(); }, 60000);
    if (ended)
        download.join();
    else
        download.detach();
    ASSERT_TRUE(ended) << "the next download never ended";
    EXPECT_TRUE(next->ok);
}

TEST_F(WebSource, HttpsSpeaksTlsNotPlainHttp) {
    // A plain HTTP server behind an https address sees a TLS handshake, never a GET.
    TestHttpServer server([&](const std::string &) { return Send(TestHttpServer::Response(200, "OK", picture)); });
    std::wstring url = server.Url(L"/logo.png");
    url.replace(0, 4, L"https");
    WebRun run = FromWeb(url);

    ExpectError(run, L"Send request failed!");
    ASSERT_FALSE(server.Requests().empty());
    const std::string first = server.Requests()[0];
    ASSERT_GE(first.size(), 3u);
    EXPECT_EQ(first[0], '\x16') << "a TLS handshake record";
    EXPECT_EQ(first[1], '\x03');
    EXPECT_EQ(first.find("GET"), std::string::npos);
    EXPECT_TRUE(gmtest::FolderEntries(folder.Path()).empty());
}

TEST_F(WebSource, UrlDialogOffersTheSampleAddressAndCancelChangesNothing) {
    LoadPreviousPicture();
    HWND shown = nullptr;
    struct Control {
        int id;
        std::wstring className, text;
    } controls[] = {{IDC_URL, L"Edit", GLYPHMINT_SAMPLE_IMAGE_URL},
                    {IDOK, L"Button", L"OK"},
                    {IDCANCEL, L"Button", L"Cancel"}};
    std::wstring caption, label;
    std::vector<std::wstring> found;
    POINT placed{0, 0};
    DialogAnswerer answer(wnd, [&](HWND dialog) {
        shown = dialog;
        caption = gmtest::WindowText(dialog);
        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            if (GetDlgCtrlID(child) == -1 || GetDlgCtrlID(child) == 0xFFFF) label = gmtest::WindowText(child);
        for (const Control &c : controls) {
            HWND item = GetDlgItem(dialog, c.id);
            found.push_back(item ? gmtest::ClassNameOf(item) + L":" + gmtest::WindowText(item) : L"missing");
        }
        ClientToScreen(dialog, &placed);
        return gmtest::ClickButton(dialog, IDCANCEL);
    });
    SendMessageW(Item(IDC_FROM_WEB), BM_CLICK, 0, 0);
    ASSERT_TRUE(answer.Finish());

    EXPECT_EQ(caption, L"Glyphmint");
    EXPECT_EQ(label, L"Please input the WEB image URL");
    ASSERT_EQ(found.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(found[i], controls[i].className + L":" + controls[i].text);
    EXPECT_FALSE(IsWindow(shown));
    // Placed at 0,0 from the main dialog: their client areas start at the same point.
    POINT origin{0, 0};
    ClientToScreen(wnd, &origin);
    EXPECT_EQ(placed.x, origin.x);
    EXPECT_EQ(placed.y, origin.y);
    EXPECT_FALSE(IsWindowVisible(Item(IDC_PROGRESS)));
    EXPECT_TRUE(gmtest::FolderEntries(folder.Path()).empty());
    ExpectPreviousPictureKept();
}

} // namespace
