// The picture sources as functions, without the main dialog: what each gives
// back, or the reason, in the words of the window's message and of
// glyphmint-cli's error line.
#include "document/PictureSources.h"
#include "document/ServerAnswer.h"
#include "app/TestHttpServer.h"
#include "support/Harness.h"
#include "support/UserTempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

using gmtest::TestHttpServer;

namespace {

using gmtest::Narrow;

TEST(PictureSources, AnAddressOrNameThatIsRefusedSendsNothing) {
    struct Case {
        const wchar_t *url;
        SchemeRule schemes;
        Problem problem;
        const wchar_t *window, *commandLine; // how each reader's text starts
    } cases[] = {
        {L"", SchemeRule::AnyAsHttp, Problem::UrlNotParsed, L"Error URL format!", L"cannot download \"\": it is no "},
        {L"http://", SchemeRule::HttpOrHttps, Problem::UrlNotParsed, L"Error URL format!",
         L"cannot download \"http://\": it is no web address"},
        {L"file:///C:/logo.png", SchemeRule::HttpOrHttps, Problem::UrlNotParsed, L"Error URL format!",
         L"cannot download \"file:///C:/logo.png\": it is no web address"},
        // No file name to save under: refused before a connection is made.
        {L"http://127.0.0.1:1/", SchemeRule::AnyAsHttp, Problem::UrlNameRefused,
         L"Cannot download\nhttp://127.0.0.1:1/\nbecause it has no file name",
         L"cannot download \"http://127.0.0.1:1/\": it has no file name"},
        {L"http://127.0.0.1:1/..", SchemeRule::HttpOrHttps, Problem::UrlNameRefused,
         L"Cannot download\nhttp://127.0.0.1:1/..\nbecause \"..\" names a folder",
         L"cannot download \"http://127.0.0.1:1/..\": \"..\" names a folder"},
        // Where only http and https are taken, before the name is looked at.
        {L"ftp://127.0.0.1:1/logo.png", SchemeRule::HttpOrHttps, Problem::UrlSchemeRefused,
         L"Cannot download\nftp://127.0.0.1:1/logo.png\nbecause only http and https",
         L"cannot download \"ftp://127.0.0.1:1/logo.png\": only http and https addresses are downloaded"},
        {L"gopher://127.0.0.1:1/", SchemeRule::HttpOrHttps, Problem::UrlSchemeRefused,
         L"Cannot download\ngopher://127.0.0.1:1/\nbecause only", L"cannot download \"gopher://127.0.0.1:1/\": only"},
    };
    const gmtest::UserTempFolder temp;
    for (const Case &c : cases) {
        SCOPED_TRACE(Narrow(c.url));
        int started = 0;
        DownloadProgress progress;
        progress.started = [&] { ++started; };
        OwnFolder folder;
        const Fetched<WebDownload> file = DownloadWebPicture(c.url, folder, 0, c.schemes, progress);
        EXPECT_FALSE(file.ok());
        EXPECT_EQ(file.failure.problem, c.problem);
        EXPECT_EQ(file.failure.path, c.url);
        const std::wstring window = OutcomeText(file.failure, OutcomeReader::Window);
        const std::wstring commandLine = OutcomeText(file.failure, OutcomeReader::CommandLine);
        EXPECT_EQ(window.rfind(c.window, 0), 0u) << Narrow(window);
        EXPECT_EQ(commandLine.rfind(c.commandLine, 0), 0u) << Narrow(commandLine);
        EXPECT_EQ(commandLine.find(L'\n'), std::wstring::npos) << "one line";
        EXPECT_TRUE(file.value.path.empty());
        EXPECT_EQ(started, 0);
    }
    EXPECT_TRUE(gmtest::FolderEntries(temp.Path()).empty()) << "no folder made for a download refused";
}

// The window takes any scheme and asks for it over plain HTTP; only https goes over TLS.
TEST(PictureSources, TheWindowsRuleSendsAnyOtherSchemeAsPlainHttp) {
    ASSERT_TRUE(gmtest::WinsockReady());
    TestHttpServer server([](const std::string &) {
        TestHttpServer::Reply reply;
        reply.bytes = TestHttpServer::Response(200, "OK", "body");
        return reply;
    });
    ASSERT_TRUE(server.Listening());
    gmtest::CurrentTempDir here;
    ASSERT_TRUE(here.Entered());
    const gmtest::UserTempFolder temp;
    OwnFolder folder;
    const std::wstring url = L"ftp://127.0.0.1:" + std::to_wstring(server.Port()) + L"/logo.png";

    const Fetched<WebDownload> refused = DownloadWebPicture(url.c_str(), folder, 0, SchemeRule::HttpOrHttps, {});
    EXPECT_EQ(refused.failure.problem, Problem::UrlSchemeRefused);
    EXPECT_TRUE(server.Requests().empty());

    const Fetched<WebDownload> file = DownloadWebPicture(url.c_str(), folder, 0, SchemeRule::AnyAsHttp, {});
    ASSERT_TRUE(file.ok()) << Narrow(OutcomeText(file.failure, OutcomeReader::CommandLine));
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].rfind("GET /logo.png HTTP/1.1\r\n", 0), 0u) << server.Requests()[0];
    EXPECT_EQ(gmtest::ReadFileBytes(file.value.path), "body");
}

TEST(PictureSources, ADownloadGivesItsFileAndReportsItsProgress) {
    ASSERT_TRUE(gmtest::WinsockReady());
    const std::string body(5000, 'p');
    TestHttpServer server([&](const std::string &) {
        TestHttpServer::Reply reply;
        reply.bytes = TestHttpServer::Response(200, "OK", body);
        reply.pieceBytes = 1000;
        return reply;
    });
    ASSERT_TRUE(server.Listening());
    // The current folder is the user's: the download lands in the program's own folder.
    gmtest::CurrentTempDir here;
    ASSERT_TRUE(here.Entered());
    const gmtest::UserTempFolder temp;
    OwnFolder folder;

    int started = 0;
    std::vector<int> steps;
    DownloadProgress progress;
    progress.started = [&] { ++started; };
    progress.percent = [&](int percent) { steps.push_back(percent); };
    const Fetched<WebDownload> file = DownloadWebPicture(server.Url(L"/logo.png").c_str(), folder, 0,
                                                     SchemeRule::HttpOrHttps, progress);
    ASSERT_TRUE(file.ok()) << Narrow(OutcomeText(file.failure, OutcomeReader::CommandLine));
    EXPECT_EQ(file.value.path, temp.OwnFile(L"logo.png"));
    EXPECT_EQ(gmtest::ReadFileBytes(temp.OwnFile(L"logo.png")), body);
    EXPECT_TRUE(gmtest::FolderEntries(here.Path()).empty());
    EXPECT_EQ(started, 1);
    // After each piece of at most 1024 bytes, the share of the body received
    // so far: five pieces at least, rising, the first a fifth at most, and
    // only the last the whole.
    ASSERT_GE(steps.size(), 5u) << "one position a piece";
    EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
    EXPECT_GT(steps.front(), 0);
    EXPECT_LE(steps.front(), 1024 * 100 / 5000);
    EXPECT_LT(steps[steps.size() - 2], 100);
    EXPECT_EQ(steps.back(), 100);
}

// How long a server below holds a connection open: four times the download's
// 30 s limit on a server that stops sending. The tests' own deadlines lie between.
constexpr DWORD kHoldOpenMs = 120000;

// A download on a thread of its own from a server that sends reply (nothing
// at all when empty) and then holds the connection open; the user's folders
// fresh. The server goes first: its end closes a connection still held, so the
// thread ends, and is joined.
class DownloadFromAHoldingServer {
public:
    explicit DownloadFromAHoldingServer(std::string reply)
        : m_server([reply](const std::string &) {
              TestHttpServer::Reply held;
              held.bytes = reply;
              held.holdOpenMs = kHoldOpenMs;
              return held;
          }) {}
    bool Start(const std::wstring &path) {
        if (!gmtest::WinsockReady() || !m_here.Entered() || !m_server.Listening()) return false;
        m_thread = std::jthread([this, url = m_server.Url(path)] {
            m_file = DownloadWebPicture(url.c_str(), m_folder, 0, SchemeRule::HttpOrHttps, {});
            m_ended = true;
        });
        return true;
    }
    // Whether the download ended within timeoutMs.
    bool Ended(DWORD timeoutMs) const { return gmtest::WaitFor([&] { return m_ended.load(); }, timeoutMs); }
    const Fetched<WebDownload> &File() const { return m_file; }
    // Of the connection, once it is over: whether the program hung up before the server would.
    std::vector<bool> ClosedByClient() const {
        gmtest::WaitFor([&] { return !m_server.ClosedByClient().empty(); }, kHoldOpenMs + 10000);
        return m_server.ClosedByClient();
    }
    size_t Requests() const { return m_server.Requests().size(); }

private:
    gmtest::CurrentTempDir m_here;
    const gmtest::UserTempFolder m_temp;
    OwnFolder m_folder;
    Fetched<WebDownload> m_file;
    std::atomic<bool> m_ended{false};
    std::jthread m_thread;
    TestHttpServer m_server;
};

// The whole announced body has come: the download ends there, while the
// server still keeps the connection open, and the program hangs up first.
TEST(PictureSources, TheDownloadEndsAtTheAnnouncedLengthWhileTheServerKeepsTheConnection) {
    const std::string body(5000, 'k');
    DownloadFromAHoldingServer download(TestHttpServer::Response(200, "OK", body));
    ASSERT_TRUE(download.Start(L"/kept.png"));
    // Well within the 30 s a silent server is given: the end of the body, not that limit, ends it.
    ASSERT_TRUE(download.Ended(20000)) << "the download waits past the body's end";
    ASSERT_TRUE(download.File().ok()) << Narrow(OutcomeText(download.File().failure, OutcomeReader::CommandLine));
    EXPECT_EQ(gmtest::ReadFileBytes(download.File().value.path), body);
    EXPECT_EQ(download.ClosedByClient(), std::vector<bool>{true}) << "the program hung up, not the server";
}

// A server that takes the request and never answers: after 30 s without a
// byte the download fails as a request that got no answer, and the program
// hangs up, long before the server would.
TEST(PictureSources, AServerThatSaysNothingFailsTheDownloadAndTheProgramHangsUp) {
    DownloadFromAHoldingServer download("");
    ASSERT_TRUE(download.Start(L"/silent.png"));
    ASSERT_TRUE(download.Ended(kHoldOpenMs - 30000)) << "the download still waits";
    EXPECT_EQ(download.File().failure.problem, Problem::RequestNotSent);
    EXPECT_EQ(download.File().failure.systemError, static_cast<DWORD>(ERROR_INTERNET_TIMEOUT))
        << Narrow(OutcomeText(download.File().failure, OutcomeReader::CommandLine));
    EXPECT_EQ(download.ClosedByClient(), std::vector<bool>{true}) << "the program hung up, not the server";
    EXPECT_EQ(download.Requests(), 1u);
}

TEST(PictureSources, AMissingPageIsAReasonAndNoFile) {
    ASSERT_TRUE(gmtest::WinsockReady());
    TestHttpServer server([](const std::string &) {
        TestHttpServer::Reply reply;
        reply.bytes = TestHttpServer::Response(404, "Not Found", "gone");
        return reply;
    });
    ASSERT_TRUE(server.Listening());
    gmtest::CurrentTempDir here;
    ASSERT_TRUE(here.Entered());
    const gmtest::UserTempFolder temp;
    OwnFolder folder;

    const std::wstring url = server.Url(L"/logo.png");
    const Fetched<WebDownload> file = DownloadWebPicture(url.c_str(), folder, 0, SchemeRule::HttpOrHttps, {});
    EXPECT_EQ(file.failure.problem, Problem::PageNotFound);
    EXPECT_EQ(OutcomeText(file.failure, OutcomeReader::Window), L"Not found(404) has been returned!");
    EXPECT_EQ(OutcomeText(file.failure, OutcomeReader::CommandLine),
              L"cannot download \"" + url + L"\": the server answered 404 Not Found");
    EXPECT_EQ(GetFileAttributesW(temp.OwnFile(L"logo.png").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(gmtest::FolderEntries(here.Path()).empty());
}

TEST(ServerAnswer, StatusReasonAndWhereARedirectPointsInWordsAMessageCanShow) {
    const std::wstring distant = L"http://h/" + std::wstring(400, L'a');
    const struct {
        unsigned status;
        const wchar_t *reason;
        std::wstring location;
        std::wstring text;
    } cases[] = {
        {404, L"Not Found", L"", L"404 Not Found"},
        {404, L"Gone Fishing", L"", L"404 Gone Fishing"},
        // No reason sent (HTTP/2 has none): the standard phrase, where there is one.
        {500, L"", L"", L"500 Internal Server Error"},
        {599, L"", L"", L"599"},
        {302, L"Found", L"/elsewhere/real.png", L"302 Found, pointing to /elsewhere/real.png"},
        {302, L"Found", L"", L"302 Found"},
        // Only a redirect points anywhere.
        {500, L"Oops", L"/x.png", L"500 Oops"},
        // Outside input: control characters shown as "?", spaces at the ends dropped, long text cut.
        {301, L" Moved\r\nSet-Cookie: x ", L"/a\tb", L"301 Moved??Set-Cookie: x, pointing to /a?b"},
        {307, L"Temporary Redirect", distant, L"307 Temporary Redirect, pointing to " + distant.substr(0, 300) + L"..."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status);
        EXPECT_EQ(DescribeServerAnswer(c.status, c.reason, c.location), c.text);
    }
    for (const unsigned status : {200u, 204u, 299u}) EXPECT_TRUE(IsSuccessStatus(status)) << status;
    for (const unsigned status : {0u, 100u, 199u, 300u, 304u, 404u, 500u}) EXPECT_FALSE(IsSuccessStatus(status)) << status;
}

// Only a body that is no picture, from an answer that was no success, is told
// as that answer; every other load keeps its own reason, about the address.
TEST(PictureSources, ADownloadThatIsNoPictureIsToldByTheServersAnswer) {
    const CString url = L"http://127.0.0.1:1/logo.png";
    const WebDownload refused{L"C:\\t\\logo.png", L"500 Internal Server Error"}, fine{L"C:\\t\\logo.png", L""};
    Outcome notDecoded = Outcome::Of(Problem::PictureNotDecoded, L"C:\\t\\logo.png");
    Outcome noMemory = notDecoded;
    noMemory.outOfMemory = true;
    const struct {
        const char *name;
        Outcome loaded;
        const WebDownload &download;
        Problem problem;
        std::wstring detail;
    } cases[] = {
        {"no picture, no success", notDecoded, refused, Problem::ServerRefused, L"500 Internal Server Error"},
        {"no picture, a success", notDecoded, fine, Problem::PictureNotDecoded, L""},
        {"no memory", noMemory, refused, Problem::PictureNotDecoded, L""},
        {"too large", Outcome::Of(Problem::PictureTooLarge, L"C:\\t\\logo.png"), refused, Problem::PictureTooLarge, L""},
        {"a picture", Outcome{}, refused, Problem::None, L""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome told = DownloadedPictureOutcome(c.loaded, c.download, url);
        EXPECT_EQ(told.problem, c.problem);
        EXPECT_EQ(told.detail, c.detail);
        EXPECT_EQ(told.path, told.ok() ? L"" : url) << "about the address";
    }
}

TEST(PictureSources, TheClipboardBitmapIsCopiedOrTheReasonGiven) {
    void *bits = nullptr;
    gm::Bitmap shared = gm::CreateDibSection(7, 5, 32, &bits);
    ASSERT_TRUE(shared);
    const Fetched<gm::Bitmap> copy = CopyClipboardBitmap(shared.get());
    ASSERT_TRUE(copy.ok()) << Narrow(OutcomeText(copy.failure, OutcomeReader::CommandLine));
    BITMAP bm{};
    ASSERT_TRUE(GetObjectW(copy.value.get(), sizeof(bm), &bm));
    EXPECT_EQ(bm.bmWidth, 7);
    EXPECT_EQ(bm.bmHeight, 5);
    EXPECT_EQ(bm.bmBitsPixel, 24);
    EXPECT_NE(copy.value.get(), shared.get()) << "a copy, not the clipboard's own bitmap";

    const HBITMAP gone = shared.get();
    shared.reset();
    const Fetched<gm::Bitmap> failed = CopyClipboardBitmap(gone);
    EXPECT_FALSE(failed.value);
    EXPECT_EQ(failed.failure.problem, Problem::ClipboardNotCopied);
    const std::wstring window = OutcomeText(failed.failure, OutcomeReader::Window);
    const std::wstring prefix = L"The bitmap on the clipboard cannot be copied: ";
    EXPECT_EQ(window.rfind(prefix, 0), 0u) << Narrow(window);
    EXPECT_GT(window.size(), prefix.size()) << "and why";
    EXPECT_EQ(OutcomeText(failed.failure, OutcomeReader::CommandLine),
              L"cannot copy the clipboard's picture: " + window.substr(prefix.size()));
}

} // namespace
