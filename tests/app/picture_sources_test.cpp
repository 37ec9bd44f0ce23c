// The picture sources as functions, without the main dialog: what each gives
// back, or the reason in the words of the window's message.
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
        const wchar_t *url, *reason;
    } cases[] = {
        {L"", L"Error URL format!"},
        {L"http://", L"Error URL format!"},
        // No file name to save under: refused before a connection is made.
        {L"http://127.0.0.1:1/", L"Cannot download\nhttp://127.0.0.1:1/\nbecause "},
        {L"http://127.0.0.1:1/..", L"Cannot download\nhttp://127.0.0.1:1/..\nbecause "},
    };
    const gmtest::UserTempFolder temp;
    for (const Case &c : cases) {
        int started = 0;
        DownloadProgress progress;
        progress.started = [&] { ++started; };
        OwnFolder folder;
        const Fetched<CString> file = DownloadWebPicture(c.url, folder, 0, progress);
        EXPECT_FALSE(file.ok()) << Narrow(c.url);
        EXPECT_EQ(file.reason.rfind(c.reason, 0), 0u) << Narrow(c.url) << ": " << Narrow(file.reason);
        EXPECT_TRUE(file.value.empty()) << Narrow(c.url);
        EXPECT_EQ(started, 0) << Narrow(c.url);
    }
    EXPECT_TRUE(gmtest::FolderEntries(temp.Path()).empty()) << "no folder made for a download refused";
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
    const Fetched<CString> file = DownloadWebPicture(server.Url(L"/logo.png").c_str(), folder, 0, progress);
    ASSERT_TRUE(file.ok()) << Narrow(file.reason);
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

    const Fetched<CString> file = DownloadWebPicture(server.Url(L"/logo.png").c_str(), folder, 0, {});
    EXPECT_EQ(file.reason, L"Not found(404) has been returned!");
    EXPECT_EQ(GetFileAttributesW(temp.OwnFile(L"logo.png").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(gmtest::FolderEntries(here.Path()).empty());
}

TEST(PictureSources, TheClipboardBitmapIsCopiedOrTheReasonGiven) {
    void *bits = nullptr;
    gm::Bitmap shared = gm::CreateDibSection(7, 5, 32, &bits);
    ASSERT_TRUE(shared);
    const Fetched<gm::Bitmap> copy = CopyClipboardBitmap(shared.get());
    ASSERT_TRUE(copy.ok()) << Narrow(copy.reason);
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
    const std::wstring prefix = L"The bitmap on the clipboard cannot be copied: ";
    EXPECT_EQ(failed.reason.rfind(prefix, 0), 0u) << Narrow(failed.reason);
    EXPECT_GT(failed.reason.size(), prefix.size()) << "and why";
}

} // namespace
