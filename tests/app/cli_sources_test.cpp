// glyphmint-cli's picture from the window's other sources: --url against a
// real HTTP server on 127.0.0.1 started by the test, --clipboard with real
// clipboard contents the test puts there. The real program runs as a script
// runs it (exit code, standard output and error through pipes); its icon is
// compared byte for byte with the one the same picture gives from a file, and
// the program's own folder under the temporary folder is looked at after the run.
#include "cli/CliArguments.h"
#include "app/ClipboardContents.h"
#include "app/TestHttpServer.h"
#include "support/Harness.h"
#include "support/UserTempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// ---- The arguments -----------------------------------------------------------

struct SourceArgumentsCase {
    std::vector<std::wstring> args;
    std::wstring error;
};

TEST(CliArguments, UrlTakesThePlaceOfThePicturePath) {
    const CliParseResult given = ParseCliArguments(
        {L"--url", L"http://127.0.0.1:8080/a b.png", L"out.ico", L"-f", L"16@24", L"--smooth"});
    ASSERT_TRUE(given.ok()) << gmtest::Narrow(given.error);
    EXPECT_EQ(given.options.pictureUrl, L"http://127.0.0.1:8080/a b.png");
    EXPECT_EQ(given.options.picturePath, L"");
    EXPECT_EQ(given.options.outputPath, L"out.ico");
    EXPECT_TRUE(given.options.choices.smoothScaling);
    ASSERT_EQ(given.options.formats.size(), 1u);

    // After '=' the whole rest is the address, '=' and all; it is judged when the run starts.
    const CliParseResult attached = ParseCliArguments({L"-", L"--url=https://h/x.png?a=1", L"--windows-sizes"});
    ASSERT_TRUE(attached.ok()) << gmtest::Narrow(attached.error);
    EXPECT_EQ(attached.options.pictureUrl, L"https://h/x.png?a=1");
    EXPECT_TRUE(attached.options.ToStandardOutput());
    EXPECT_EQ(ParseCliArguments({L"--url", L"not an address", L"o.ico", L"-f", L"16@24"}).options.pictureUrl,
              L"not an address");

    const std::wstring module = L"--url and --module cannot be combined: give one source";
    const SourceArgumentsCase bad[] = {
        {{L"--url"}, L"option --url needs a value, such as https://example.com/logo.png"},
        {{L"out.ico", L"-f", L"16@24", L"--url="}, L"option --url needs a value, such as https://example.com/logo.png"},
        {{L"--url", L"-f", L"16@24", L"out.ico"}, L"option --url needs a value, such as https://example.com/logo.png"},
        {{L"--url", L"http://h/a.png", L"out.ico", L"-f", L"16@24", L"--url", L"http://h/b.png"},
         L"option --url is given twice"},
        {{L"in.png", L"out.ico", L"--url", L"http://h/a.png", L"-f", L"16@24"},
         L"a picture path (\"in.png\") and --url cannot be combined: give only the output path"},
        {{L"--url", L"http://h/a.png", L"in.png", L"out.ico", L"extra", L"-f", L"16@24"},
         L"a picture path (\"in.png\") and --url cannot be combined: give only the output path"},
        {{L"--url", L"http://h/a.png", L"-f", L"16@24"}, L"missing the output path"},
        {{L"--url", L"http://h/a.png", L"out.ico"},
         L"no format given: add one or more -f WxH@BITS, such as -f 32x32@24"},
        {{L"--module", L"a.dll", L"--list", L"--url", L"http://h/a.png"}, module},
        {{L"--module", L"a.dll", L"out.ico", L"-g", L"1", L"--smooth", L"--url", L"http://h/a.png"}, module},
        // A bad value before what concerns the whole.
        {{L"in.png", L"out.ico", L"--url", L"http://h/a.png", L"-f", L"16@2"},
         L"bad format \"16@2\": bits must be 1, 4, 8, 16, 24 or 32"},
    };
    for (const SourceArgumentsCase &c : bad) EXPECT_EQ(ParseCliArguments(c.args).error, c.error);
}

TEST(CliArguments, ClipboardTakesThePlaceOfThePicturePath) {
    const CliParseResult given = ParseCliArguments({L"out.ico", L"--clipboard", L"--windows-sizes"});
    ASSERT_TRUE(given.ok()) << gmtest::Narrow(given.error);
    EXPECT_TRUE(given.options.pictureFromClipboard);
    EXPECT_EQ(given.options.picturePath, L"");
    EXPECT_EQ(given.options.pictureUrl, L"");
    EXPECT_EQ(given.options.outputPath, L"out.ico");
    EXPECT_FALSE(ParseCliArguments({L"in.png", L"out.ico", L"-f", L"16@24"}).options.pictureFromClipboard);

    const SourceArgumentsCase bad[] = {
        {{L"--clipboard=yes", L"out.ico", L"-f", L"16@24"}, L"option --clipboard takes no value"},
        {{L"--clipboard", L"out.ico", L"-f", L"16@24", L"--clipboard"}, L"option --clipboard is given twice"},
        {{L"--clipboard", L"in.png", L"out.ico", L"-f", L"16@24"},
         L"a picture path (\"in.png\") and --clipboard cannot be combined: give only the output path"},
        {{L"--clipboard", L"-f", L"16@24"}, L"missing the output path"},
        {{L"--clipboard", L"out.ico"}, L"no format given: add one or more -f WxH@BITS, such as -f 32x32@24"},
        // One source, whichever order they come in.
        {{L"--clipboard", L"--url", L"http://h/a.png", L"out.ico", L"-f", L"16@24"},
         L"--url and --clipboard cannot be combined: give one source"},
        {{L"--url", L"http://h/a.png", L"out.ico", L"-f", L"16@24", L"--clipboard"},
         L"--url and --clipboard cannot be combined: give one source"},
        {{L"--module", L"a.dll", L"out.ico", L"-g", L"1", L"--clipboard"},
         L"--clipboard and --module cannot be combined: give one source"},
    };
    for (const SourceArgumentsCase &c : bad) EXPECT_EQ(ParseCliArguments(c.args).error, c.error);
}

// ---- The real program --------------------------------------------------------

std::wstring CliExePath() { return gmtest::ProgramBeside(L"glyphmint-cli.exe"); }

const char kNotAPicture[] = "<html><body>Moved elsewhere</body></html>";

class CliWebSource : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gmtest::WinsockReady());
        ASSERT_TRUE(here.Entered());
        ASSERT_TRUE(server.Listening());
        // Left half red, right half blue, a magenta square in the middle: every
        // format has something to scale and, by default, a hole to make.
        ASSERT_TRUE(gmtest::WritePicture(picturePath, 64, 48, [](int x, int y) {
            if (x >= 24 && x < 40 && y >= 16 && y < 32) return 0xFFFF00FFu;
            return x < 32 ? 0xFFFF0000u : 0xFF0000FFu;
        }));
        picture = gmtest::ReadFileBytes(picturePath);
        ASSERT_FALSE(picture.empty());
    }

    // By path: a missing page, a server error, a redirect, a page that is no
    // picture, a body cut short, and the picture for anything else.
    gmtest::TestHttpServer::Reply Answer(const std::string &head) const {
        gmtest::TestHttpServer::Reply reply;
        if (head.rfind("GET /missing.png ", 0) == 0) {
            reply.bytes = gmtest::TestHttpServer::Response(404, "Not Found", "no such picture");
        } else if (head.rfind("GET /broken.png ", 0) == 0) {
            reply.bytes = gmtest::TestHttpServer::Response(500, "Internal Server Error", kNotAPicture);
        } else if (head.rfind("GET /moved.png ", 0) == 0) {
            reply.bytes = gmtest::TestHttpServer::Response(302, "Found", kNotAPicture,
                                                           "Location: https://example.com/real logo.png\r\n");
        } else if (head.rfind("GET /odd.png ", 0) == 0) {
            // A reason of the server's own words, a line break forged into them.
            reply.bytes = gmtest::TestHttpServer::Response(503, "Busy\x01 Now", kNotAPicture);
        } else if (head.rfind("GET /redrawn.png ", 0) == 0) {
            // No success, but the body is a picture: it is taken, as any body is.
            reply.bytes = gmtest::TestHttpServer::Response(500, "Internal Server Error", picture);
        } else if (head.rfind("GET /page.png ", 0) == 0) {
            reply.bytes = gmtest::TestHttpServer::Response(200, "OK", kNotAPicture, "Content-Type: text/html\r\n");
        } else if (head.rfind("GET /cut.png ", 0) == 0) {
            // Announces the whole picture, sends half of it, then resets the connection.
            const std::string whole = gmtest::TestHttpServer::Response(200, "OK", picture);
            reply.bytes = whole.substr(0, whole.size() - picture.size() / 2);
            reply.reset = true;
        } else {
            reply.bytes = gmtest::TestHttpServer::Response(200, "OK", picture, "Content-Type: image/png\r\n");
        }
        return reply;
    }

    // The icon a run writes at output, with its options after the source; empty when the run failed.
    std::string Icon(std::vector<std::wstring> args, const std::wstring &output) {
        DeleteFileW(output.c_str());
        const gmtest::ProgramRun run = gmtest::RunProgram(CliExePath(), args);
        EXPECT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0u) << gmtest::Narrow(run.err);
        EXPECT_EQ(run.err, L"");
        return run.finished && run.exitCode == 0 ? gmtest::ReadFileBytes(output) : std::string();
    }

    // After every run: the program's own folder is gone with whatever it held
    // (the folder above it, shared by every copy, stays), and nothing landed in the current folder.
    void ExpectNothingLeft() const {
        EXPECT_TRUE(gmtest::FolderEntries(temp.Path() + L"\\Glyphmint").empty());
        EXPECT_TRUE(gmtest::FolderEntries(here.Path()).empty());
    }

    gmtest::TempDir scratch;     // the picture and the icons
    gmtest::CurrentTempDir here; // the current folder, where nothing may appear
    gmtest::UserTempFolder temp; // the program's temporary folder (TMP)
    gmtest::TestHttpServer server{[this](const std::string &head) { return Answer(head); }};
    const std::wstring picturePath = scratch.File(L"logo.png");
    std::string picture;
};

std::vector<std::wstring> Joined(std::vector<std::wstring> a, const std::vector<std::wstring> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The picture from the web is the picture from its file: the same icon byte
// for byte, one GET of the address, and the download gone with the run.
TEST_F(CliWebSource, ADownloadedPictureGivesTheSameIconAsItsFile) {
    const std::wstring url = server.Url(L"/images/logo.png");
    const std::wstring fromFile = scratch.File(L"from file.ico"), fromUrl = scratch.File(L"from url.ico");
    const std::vector<std::wstring> cases[] = {
        {L"-f", L"16,32@32", L"-f", L"48x40@8"},
        {L"--windows-sizes", L"--no-transparent"},
        {L"-f", L"24@4", L"--smooth", L"--keep-proportions", L"--transparent", L"0000FF"},
    };
    size_t requests = 0;
    for (const std::vector<std::wstring> &options : cases) {
        SCOPED_TRACE(gmtest::Narrow(options[0] + L" " + options[1]));
        const std::string file = Icon(Joined({picturePath, fromFile}, options), fromFile);
        ASSERT_FALSE(file.empty());
        const std::string web = Icon(Joined({L"--url", url, fromUrl}, options), fromUrl);
        EXPECT_EQ(web.size(), file.size());
        EXPECT_TRUE(web == file) << "the two icons differ";
        ASSERT_EQ(server.Requests().size(), ++requests);
        EXPECT_EQ(server.Requests().back().rfind("GET /images/logo.png HTTP/1.1\r\n", 0), 0u)
            << server.Requests().back();
        // The run made the folder its own one goes in, under the temporary folder it was given.
        const DWORD parent = GetFileAttributesW((temp.Path() + L"\\Glyphmint").c_str());
        EXPECT_TRUE(parent != INVALID_FILE_ATTRIBUTES && (parent & FILE_ATTRIBUTE_DIRECTORY));
        ExpectNothingLeft();
    }

    // Through a pipe too, the download and the icon waiting in the same folder;
    // the times show the download as a stage of its own, before the decoding.
    const std::string file = Icon({picturePath, fromFile, L"-f", L"16@24"}, fromFile);
    const gmtest::ProgramRun piped = gmtest::RunProgram(CliExePath(),
                                                        {L"--url", url, L"-", L"-f", L"16@24", L"--timings"});
    ASSERT_TRUE(piped.finished);
    EXPECT_EQ(piped.exitCode, 0u) << gmtest::Narrow(piped.err);
    EXPECT_TRUE(piped.outBytes == file) << "the pipe's bytes differ from the file's";
    const size_t download = piped.err.find(L", download "), decode = piped.err.find(L", decode ");
    EXPECT_NE(download, std::wstring::npos) << gmtest::Narrow(piped.err);
    EXPECT_LT(download, decode) << gmtest::Narrow(piped.err);
    ExpectNothingLeft();

    // An answer that is no success whose body is a picture all the same: taken, as any body is.
    const std::string answered = Icon({L"--url", server.Url(L"/redrawn.png"), fromUrl, L"-f", L"16@24"}, fromUrl);
    EXPECT_TRUE(answered == file) << "the icons differ";
    ExpectNothingLeft();
}

// Each failure is one line with the address and why, exit code 3 as a picture
// that cannot be read; the icon already at the output is left as it was, and
// nothing of the download stays. What the web source refuses is never asked of the server.
TEST_F(CliWebSource, EachFailureHasItsMessageAndExitCode3) {
    const gmtest::ClosedLoopbackPort closed;
    ASSERT_NE(closed.Port(), 0);
    const std::wstring port = std::to_wstring(server.Port());
    const std::wstring notDecoded = L"it is not a jpg, bmp, gif, png, tif or ico picture that can be decoded";
    struct Case {
        const char *name;
        std::wstring url, message;
        bool asked; // the server was sent a request
    } cases[] = {
        {"404", server.Url(L"/missing.png"), L"cannot download \"%URL%\": the server answered 404 Not Found", true},
        {"500", server.Url(L"/broken.png"),
         L"cannot download \"%URL%\": the server answered 500 Internal Server Error", true},
        {"a redirect", server.Url(L"/moved.png"),
         L"cannot download \"%URL%\": the server answered 302 Found, pointing to https://example.com/real logo.png",
         true},
        {"a reason in the server's words", server.Url(L"/odd.png"),
         L"cannot download \"%URL%\": the server answered 503 Busy? Now", true},
        {"a page that is no picture", server.Url(L"/page.png"), L"cannot read the picture \"%URL%\": " + notDecoded,
         true},
        {"a body cut short", server.Url(L"/cut.png"),
         L"cannot download \"%URL%\": the connection ended before the whole picture came", true},
        {"a scheme other than http and https", L"ftp://127.0.0.1:" + port + L"/logo.png",
         L"cannot download \"%URL%\": only http and https addresses are downloaded", false},
        {"a file address", L"file:///C:/logo.png",
         L"cannot download \"%URL%\": it is no web address, such as https://example.com/logo.png", false},
        {"no address at all", L"logo.png",
         L"cannot download \"%URL%\": it is no web address, such as https://example.com/logo.png", false},
        {"no file name", server.Url(L"/images/"),
         L"cannot download \"%URL%\": it has no file name after its last \"/\"", false},
        {"a device's name", server.Url(L"/nul.png"),
         L"cannot download \"%URL%\": \"nul.png\" is the name of a device, not of a file", false},
        {"no server there", L"http://127.0.0.1:" + std::to_wstring(closed.Port()) + L"/logo.png",
         L"cannot download \"%URL%\": the server could not be reached", false},
    };
    const std::wstring output = scratch.File(L"kept.ico");
    const std::string before = "the previous icon";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::wstring message = c.message;
        message.replace(message.find(L"%URL%"), 5, c.url);
        ASSERT_TRUE(gmtest::WriteBytes(output, before));
        const size_t requests = server.Requests().size();
        const gmtest::ProgramRun run = gmtest::RunProgram(CliExePath(), {L"--url", c.url, output, L"-f", L"16@24"});
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 3u);
        EXPECT_EQ(run.err, L"glyphmint-cli: " + message + L"\n");
        EXPECT_EQ(run.out, L"");
        EXPECT_EQ(gmtest::ReadFileBytes(output), before) << "an existing file is left as it was";
        EXPECT_EQ(server.Requests().size(), requests + (c.asked ? 1 : 0));
        ExpectNothingLeft();
    }
}

// The download goes into the program's own folder under the temporary folder,
// made before anything is sent: with a file in the way, the run says where.
TEST_F(CliWebSource, TheDownloadsFolderIsUnderTheTemporaryFolderAndMadeBeforeAnythingIsSent) {
    const std::wstring inTheWay = temp.Path() + L"\\Glyphmint";
    ASSERT_TRUE(gmtest::WriteBytes(inTheWay, "in the way"));
    // What the system answers when that folder is made.
    ASSERT_FALSE(CreateDirectoryW(inTheWay.c_str(), nullptr));
    const DWORD why = GetLastError();

    const std::wstring url = server.Url(L"/logo.png");
    const gmtest::ProgramRun run = gmtest::RunProgram(CliExePath(),
                                                      {L"--url", url, scratch.File(L"out.ico"), L"-f", L"16@24"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 3u);
    // The program's own folder is named by its process id, which only it knows.
    const std::wstring lead = L"glyphmint-cli: cannot download \"" + url + L"\": its file \"" + inTheWay + L"\\";
    const std::wstring tail = L"\\logo.png\" cannot be created: " + gmtest::SystemText(why) + L"\n";
    ASSERT_GT(run.err.size(), lead.size() + tail.size()) << gmtest::Narrow(run.err);
    EXPECT_EQ(run.err.substr(0, lead.size()), lead) << gmtest::Narrow(run.err);
    EXPECT_EQ(run.err.substr(run.err.size() - tail.size()), tail) << gmtest::Narrow(run.err);
    const std::wstring id = run.err.substr(lead.size(), run.err.size() - lead.size() - tail.size());
    EXPECT_EQ(id.find_first_not_of(L"0123456789"), std::wstring::npos) << gmtest::Narrow(id);
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_EQ(gmtest::ReadFileBytes(inTheWay), "in the way");
    EXPECT_EQ(GetFileAttributesW(scratch.File(L"out.ico").c_str()), INVALID_FILE_ATTRIBUTES) << "no icon written";
    EXPECT_TRUE(gmtest::FolderEntries(here.Path()).empty());
}

// The run of a program that reads the clipboard: this thread owns the
// clipboard's contents, and the system may ask its window to render them, so
// it pumps messages until the run is over (RunProgram ends the program at
// its own deadline; this one is longer).
gmtest::ProgramRun RunReadingTheClipboard(const std::vector<std::wstring> &args) {
    gmtest::ProgramRun run;
    std::atomic<bool> done{false};
    std::thread runner([&] {
        run = gmtest::RunProgram(CliExePath(), args);
        done = true;
    });
    EXPECT_TRUE(gmtest::WaitFor([&] { return done.load(); }, 150000)) << "the run did not end";
    runner.join();
    return run;
}

class CliClipboardSource : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(gmtest::WriteBytes(bitmapFile, gmtest::quarters::BmpFile())); }

    gmtest::TempDir scratch;
    gmtest::ClipboardWriter clipboard;
    // The bitmap the clipboard is given, saved as a 24-bit .bmp file.
    const std::wstring bitmapFile = scratch.File(L"quarters.bmp");
};

// The clipboard's bitmap, handed over as the screen's bitmap or as a DIB, gives
// the icon that bitmap saved as a file gives, byte for byte; the clipboard keeps it.
TEST_F(CliClipboardSource, TheClipboardsBitmapGivesTheSameIconAsItsFile) {
    const std::wstring fromFile = scratch.File(L"from file.ico"), fromClipboard = scratch.File(L"from clipboard.ico");
    const std::vector<std::wstring> options[] = {
        {L"-f", L"16,32@32", L"-f", L"20x15@8"},
        {L"--windows-sizes", L"--no-transparent"},
        {L"-f", L"48@24", L"--smooth", L"--keep-proportions", L"--transparent", L"0000FF"},
    };
    const struct {
        const char *name;
        UINT format;
    } handedOver[] = {{"CF_BITMAP", CF_BITMAP}, {"CF_DIB only", CF_DIB}};
    for (const auto &h : handedOver) {
        SCOPED_TRACE(h.name);
        ASSERT_TRUE(
            clipboard.Put({{h.format, h.format == CF_BITMAP ? static_cast<HANDLE>(gmtest::quarters::ScreenBitmap())
                                                            : gmtest::quarters::PackedDib()}}));
        for (const std::vector<std::wstring> &o : options) {
            SCOPED_TRACE(gmtest::Narrow(o[0] + L" " + o[1]));
            DeleteFileW(fromFile.c_str());
            DeleteFileW(fromClipboard.c_str());
            std::vector<std::wstring> fileArgs = {bitmapFile, fromFile},
                                      clipboardArgs = {L"--clipboard", fromClipboard};
            fileArgs.insert(fileArgs.end(), o.begin(), o.end());
            clipboardArgs.insert(clipboardArgs.end(), o.begin(), o.end());
            const gmtest::ProgramRun file = gmtest::RunProgram(CliExePath(), fileArgs);
            ASSERT_TRUE(file.finished);
            ASSERT_EQ(file.exitCode, 0u) << gmtest::Narrow(file.err);
            const gmtest::ProgramRun run = RunReadingTheClipboard(clipboardArgs);
            ASSERT_TRUE(run.finished);
            EXPECT_EQ(run.exitCode, 0u) << gmtest::Narrow(run.err);
            EXPECT_EQ(run.err, L"");
            const std::string expected = gmtest::ReadFileBytes(fromFile);
            ASSERT_FALSE(expected.empty());
            const std::string icon = gmtest::ReadFileBytes(fromClipboard);
            EXPECT_EQ(icon.size(), expected.size());
            EXPECT_TRUE(icon == expected) << "the two icons differ";
        }
        // The program took a copy: the clipboard still offers its bitmap.
        EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
    }
}

// A clipboard without a bitmap, or one held open by another program, is one
// line and exit code 3; the icon already at the output is left as it was.
TEST_F(CliClipboardSource, NoPictureOnTheClipboardIsExitCode3) {
    const std::wstring output = scratch.File(L"kept.ico");
    const std::string before = "the previous icon";
    const auto expectRefused = [&](const std::wstring &lead) {
        ASSERT_TRUE(gmtest::WriteBytes(output, before));
        const gmtest::ProgramRun run = RunReadingTheClipboard({L"--clipboard", output, L"-f", L"16@24"});
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 3u);
        EXPECT_EQ(run.err.substr(0, lead.size()), lead) << gmtest::Narrow(run.err);
        EXPECT_EQ(run.err.find(L'\n'), run.err.size() - 1) << "one line";
        EXPECT_EQ(run.out, L"");
        EXPECT_EQ(gmtest::ReadFileBytes(output), before);
    };
    const struct {
        const char *name;
        std::vector<std::pair<UINT, HANDLE>> items;
    } empty[] = {{"nothing", {}}, {"text only", {{CF_UNICODETEXT, gmtest::UnicodeText(L"not a picture")}}}};
    for (const auto &c : empty) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(clipboard.Put(c.items));
        expectRefused(L"glyphmint-cli: the clipboard holds no picture\n");
    }

    // A bitmap on the clipboard, which another thread's window holds open.
    ASSERT_TRUE(clipboard.Put({{CF_BITMAP, gmtest::quarters::ScreenBitmap()}}));
    const gmtest::ClipboardHeldOpen held;
    ASSERT_TRUE(held.Holding());
    // The platform's answer to a clipboard another window has open.
    expectRefused(L"glyphmint-cli: cannot open the clipboard (another program may hold it): " +
                  gmtest::SystemText(ERROR_ACCESS_DENIED) + L"\n");
}

} // namespace
