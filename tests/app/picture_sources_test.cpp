// The picture sources as functions, without the main dialog: what each gives
// back, or the reason, in the words of the window's message and of
// glyphmint-cli's error line.
#include "document/PictureSources.h"
#include "app/TestHttpServer.h"
#include "support/Harness.h"
#include "support/UserTempFolder.h"

#include <gtest/gtest.h>

#include <string>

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
        const Fetched<CString> file = DownloadWebPicture(c.url, folder, 0, c.schemes, progress);
        EXPECT_FALSE(file.ok());
        EXPECT_EQ(file.failure.problem, c.problem);
        EXPECT_EQ(file.failure.path, c.url);
        const std::wstring window = OutcomeText(file.failure, OutcomeReader::Window);
        const std::wstring commandLine = OutcomeText(file.failure, OutcomeReader::CommandLine);
        EXPECT_EQ(window.rfind(c.window, 0), 0u) << Narrow(window);
        EXPECT_EQ(commandLine.rfind(c.commandLine, 0), 0u) << Narrow(commandLine);
        EXPECT_EQ(commandLine.find(L'\n'), std::wstring::npos) << "one line";
        EXPECT_TRUE(file.value.empty());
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

    const Fetched<CString> refused = DownloadWebPicture(url.c_str(), folder, 0, SchemeRule::HttpOrHttps, {});
    EXPECT_EQ(refused.failure.problem, Problem::UrlSchemeRefused);
    EXPECT_TRUE(server.Requests().empty());

    const Fetched<CString> file = DownloadWebPicture(url.c_str(), folder, 0, SchemeRule::AnyAsHttp, {});
    ASSERT_TRUE(file.ok()) << Narrow(OutcomeText(file.failure, OutcomeReader::CommandLine));
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].rfind("GET /logo.png HTTP/1.1\r\n", 0), 0u) << server.Requests()[0];
    EXPECT_EQ(gmtest::ReadFileBytes(file.value), "body");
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

    int started = 0, last = -1;
    bool rising = true;
    DownloadProgress progress;
    progress.started = [&] { ++started; };
    progress.percent = [&](int percent) {
        rising = rising && percent >= last;
        last = percent;
    };
    const Fetched<CString> file = DownloadWebPicture(server.Url(L"/logo.png").c_str(), folder, 0,
                                                     SchemeRule::HttpOrHttps, progress);
    ASSERT_TRUE(file.ok()) << Narrow(OutcomeText(file.failure, OutcomeReader::CommandLine));
    EXPECT_EQ(file.value, temp.OwnFile(L"logo.png"));
    EXPECT_EQ(gmtest::ReadFileBytes(temp.OwnFile(L"logo.png")), body);
    EXPECT_TRUE(gmtest::FolderEntries(here.Path()).empty());
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(rising);
    EXPECT_EQ(last, 100);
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
    const Fetched<CString> file = DownloadWebPicture(url.c_str(), folder, 0, SchemeRule::HttpOrHttps, {});
    EXPECT_EQ(file.failure.problem, Problem::PageNotFound);
    EXPECT_EQ(OutcomeText(file.failure, OutcomeReader::Window), L"Not found(404) has been returned!");
    EXPECT_EQ(OutcomeText(file.failure, OutcomeReader::CommandLine),
              L"cannot download \"" + url + L"\": the server answered 404, not found");
    EXPECT_EQ(GetFileAttributesW(temp.OwnFile(L"logo.png").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(gmtest::FolderEntries(here.Path()).empty());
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
