// glyphmint-cli: its argument rules as a pure function, the real program run
// as a script runs it (exit code, standard output and error through pipes,
// files the platform reads back), and its .ico against the main window's for
// the same picture and the same formats chosen by a user.
#include "cli/BatchPlan.h"
#include "cli/Cli.h"
#include "app/MainDialogFixture.h"
#include "app/ModuleSourceFixture.h"
#include "classlib/Handles.h"
#include "res/resource.h"
#include "support/Harness.h"
#include "support/IcoDirectory.h"
#include "support/PictureBytes.h"
#include "support/UserTempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

std::string Narrow(const std::wstring &text) { return std::string(text.begin(), text.end()); }

// ---- The argument rules ----------------------------------------------------

struct WantedFormat {
    int32_t width, height, colorBits;
};

struct GoodCase {
    const char *name;
    std::vector<std::wstring> args;
    std::wstring picture, output;
    std::vector<WantedFormat> formats;
    COLORREF transparent;
};

TEST(CliArguments, GoodArgumentsGiveTheOptions) {
    const COLORREF magenta = RGB(255, 0, 255);
    const GoodCase cases[] = {
        {"one format", {L"in.png", L"out.ico", L"-f", L"32x32@24"}, L"in.png", L"out.ico", {{32, 32, 24}}, magenta},
        {"formats in the order given, options anywhere, both spellings",
         {L"-f", L"16x16@8", L"in.png", L"--format", L"20x30@32", L"out.ico", L"--format=1x1@1", L"-f", L"128X128@4"},
         L"in.png",
         L"out.ico",
         {{16, 16, 8}, {20, 30, 32}, {1, 1, 1}, {128, 128, 4}},
         magenta},
        {"the same size at two depths",
         {L"a.jpg", L"b.ico", L"-f", L"16x16@24", L"-f", L"16x16@16"},
         L"a.jpg",
         L"b.ico",
         {{16, 16, 24}, {16, 16, 16}},
         magenta},
        {"a colour is read red first",
         {L"a.bmp", L"b.ico", L"-f", L"16x16@24", L"--transparent", L"0AC81E"},
         L"a.bmp",
         L"b.ico",
         {{16, 16, 24}},
         RGB(0x0A, 0xC8, 0x1E)},
        {"a colour with # in lower case",
         {L"a.bmp", L"b.ico", L"--transparent=#ff00fe", L"-f", L"16x16@24"},
         L"a.bmp",
         L"b.ico",
         {{16, 16, 24}},
         RGB(0xFF, 0x00, 0xFE)},
        {"black is a colour, not none",
         {L"a.bmp", L"b.ico", L"-f", L"16x16@24", L"--transparent", L"000000"},
         L"a.bmp",
         L"b.ico",
         {{16, 16, 24}},
         RGB(0, 0, 0)},
        {"no transparent colour",
         {L"a.gif", L"b.ico", L"--no-transparent", L"-f", L"24x24@32"},
         L"a.gif",
         L"b.ico",
         {{24, 24, 32}},
         CLR_INVALID},
        {"paths after -- may start with -",
         {L"-f", L"16x16@24", L"--", L"-in.png", L"-out.ico"},
         L"-in.png",
         L"-out.ico",
         {{16, 16, 24}},
         magenta},
        {"a size the engine cannot build is still a well-formed format",
         {L"in.png", L"out.ico", L"-f", L"50000x50000@32"},
         L"in.png",
         L"out.ico",
         {{50000, 50000, 32}},
         magenta},
        {"a list of sizes sharing one depth",
         {L"in.png", L"out.ico", L"-f", L"16,24,32,48,256@32"},
         L"in.png",
         L"out.ico",
         {{16, 16, 32}, {24, 24, 32}, {32, 32, 32}, {48, 48, 32}, {256, 256, 32}},
         magenta},
        {"lists mixing N and WxH, among single formats",
         {L"in.png", L"out.ico", L"-f", L"16,32x24@8", L"--format=64@24", L"-f", L"20X30,1,16@1"},
         L"in.png",
         L"out.ico",
         {{16, 16, 8}, {32, 24, 8}, {64, 64, 24}, {20, 30, 1}, {1, 1, 1}, {16, 16, 1}},
         magenta},
        {"paths with spaces and non-ASCII letters",
         {L"my picture\u00e9.png", L"C:\\out dir\\x.ico", L"-f", L"16x16@24"},
         L"my picture\u00e9.png",
         L"C:\\out dir\\x.ico",
         {{16, 16, 24}},
         magenta},
    };
    for (const GoodCase &c : cases) {
        SCOPED_TRACE(c.name);
        const CliParseResult r = ParseCliArguments(c.args);
        ASSERT_TRUE(r.ok()) << Narrow(r.error);
        EXPECT_FALSE(r.options.showHelp);
        EXPECT_EQ(r.options.picturePath, c.picture);
        EXPECT_EQ(r.options.outputPath, c.output);
        EXPECT_EQ(r.options.transparency.Chosen(), c.transparent);
        ASSERT_EQ(r.options.formats.size(), c.formats.size());
        for (size_t i = 0; i < c.formats.size(); ++i) {
            const IconFormat &f = r.options.formats[i];
            EXPECT_EQ(f.width, c.formats[i].width) << i;
            EXPECT_EQ(f.height, c.formats[i].height) << i;
            EXPECT_EQ(f.colorBits, c.formats[i].colorBits) << i;
            EXPECT_EQ(f.transparentColor, c.transparent) << i;
        }
    }
}

struct BadCase {
    std::vector<std::wstring> args;
    std::wstring error;
};

TEST(CliArguments, BuildChoicesAreOffUnlessGiven) {
    struct Case {
        std::vector<std::wstring> args;
        bool smooth, png, keep;
    } cases[] = {
        {{L"in.png", L"out.ico", L"-f", L"16x16@24"}, false, false, false},
        {{L"in.png", L"out.ico", L"--smooth", L"-f", L"16x16@24"}, true, false, false},
        {{L"--png-256", L"in.png", L"out.ico", L"-f", L"256x256@32"}, false, true, false},
        {{L"in.png", L"--png-256", L"out.ico", L"-f", L"256x256@32", L"--smooth"}, true, true, false},
        {{L"in.png", L"out.ico", L"--keep-proportions", L"-f", L"16x16@24"}, false, false, true},
        {{L"in.png", L"out.ico", L"-f", L"32x32@32", L"--smooth", L"--keep-proportions"}, true, false, true},
    };
    for (const Case &c : cases) {
        const CliParseResult r = ParseCliArguments(c.args);
        ASSERT_TRUE(r.ok()) << Narrow(r.error);
        EXPECT_EQ(r.options.choices.smoothScaling, c.smooth);
        EXPECT_EQ(r.options.choices.pngFor256, c.png);
        EXPECT_EQ(r.options.choices.keepProportions, c.keep);
        EXPECT_EQ(r.options.outputPath, L"out.ico");
    }
    const BadCase bad[] = {
        {{L"in.png", L"out.ico", L"-f", L"16x16@24", L"--smooth", L"--smooth"}, L"option --smooth is given twice"},
        {{L"in.png", L"out.ico", L"-f", L"16x16@24", L"--png-256=yes"}, L"option --png-256 takes no value"},
        {{L"--module", L"a.dll", L"out.ico", L"-g", L"1", L"--smooth"},
         L"--smooth cannot be used with --module: a module's images are taken as they are"},
        {{L"--module", L"a.dll", L"out.ico", L"-g", L"1", L"--png-256"},
         L"--png-256 cannot be used with --module: a module's images are taken as they are"},
        {{L"in.png", L"out.ico", L"-f", L"16x16@24", L"--keep-proportions=1"},
         L"option --keep-proportions takes no value"},
        {{L"--module", L"a.dll", L"out.ico", L"-g", L"1", L"--keep-proportions"},
         L"--keep-proportions cannot be used with --module: a module's images are taken as they are"},
        // A batch converts picture files; another source has no file to name an icon after.
        {{L"-o", L"icons", L"--url", L"http://127.0.0.1/a.png", L"-f", L"16@32"},
         L"-o and --url cannot be combined: -o converts picture files"},
        {{L"-o", L"icons", L"--clipboard", L"-f", L"16@32"},
         L"-o and --clipboard cannot be combined: -o converts picture files"},
    };
    for (const BadCase &c : bad) EXPECT_EQ(ParseCliArguments(c.args).error, c.error);
}

TEST(CliArguments, AFormatMayNameAPictureOfItsOwn) {
    const CliParseResult r = ParseCliArguments({L"in.png", L"out.ico", L"-f", L"16,24@32=C:\\art\\small=1.png", L"-f",
                                                L"48x48@8", L"--format=32x32@24=b.bmp"});
    ASSERT_TRUE(r.ok()) << Narrow(r.error);
    ASSERT_EQ(r.options.formats.size(), 4u);
    EXPECT_EQ(r.options.formatPictures,
              (std::vector<std::wstring>{L"C:\\art\\small=1.png", L"C:\\art\\small=1.png", L"", L"b.bmp"}));
    EXPECT_EQ(r.options.formats[3].width, 32);
    EXPECT_EQ(ParseCliArguments({L"in.png", L"out.ico", L"-f", L"16x16@32="}).error,
              L"bad format \"16x16@32=\": give the picture's path after =, such as 16x16@32=small.png");
    EXPECT_EQ(ParseCliArguments({L"in.png", L"out.ico", L"-f", L"16x16@3=a.png"}).error,
              L"bad format \"16x16@3\": bits must be 1, 4, 8, 16, 24 or 32");
}

TEST(CliArguments, WindowsSizesAloneOrWithFormats) {
    const CliParseResult alone = ParseCliArguments({L"in.png", L"out.ico", L"--windows-sizes"});
    ASSERT_TRUE(alone.ok()) << Narrow(alone.error);
    EXPECT_TRUE(alone.options.windowsSizes);
    EXPECT_TRUE(alone.options.formats.empty());
    // The choices it turns on are the document's doing, not the command line's.
    EXPECT_FALSE(alone.options.choices.smoothScaling);
    EXPECT_FALSE(alone.options.choices.pngFor256);

    const CliParseResult with = ParseCliArguments(
        {L"-f", L"32x32@8", L"in.png", L"--windows-sizes", L"out.ico", L"-f", L"48x48@32", L"--smooth"});
    ASSERT_TRUE(with.ok()) << Narrow(with.error);
    EXPECT_TRUE(with.options.windowsSizes);
    ASSERT_EQ(with.options.formats.size(), 2u);
    EXPECT_EQ(with.options.formats[1].width, 48);
    EXPECT_TRUE(with.options.choices.smoothScaling);

    EXPECT_FALSE(ParseCliArguments({L"in.png", L"out.ico", L"-f", L"16x16@24"}).options.windowsSizes);

    const BadCase bad[] = {
        {{L"in.png", L"out.ico", L"--windows-sizes", L"--windows-sizes"}, L"option --windows-sizes is given twice"},
        {{L"in.png", L"out.ico", L"--windows-sizes=yes"}, L"option --windows-sizes takes no value"},
        {{L"in.png", L"--windows-sizes"}, L"missing the output path"},
        {{L"--module", L"a.dll", L"out.ico", L"-g", L"1", L"--windows-sizes"},
         L"--windows-sizes cannot be used with --module: a module's images are taken as they are"},
        {{L"--module", L"a.dll", L"--list", L"--windows-sizes"},
         L"--windows-sizes cannot be used with --module: a module's images are taken as they are"},
    };
    for (const BadCase &c : bad) EXPECT_EQ(ParseCliArguments(c.args).error, c.error);
}

TEST(CliArguments, TimingsInEitherMode) {
    EXPECT_FALSE(ParseCliArguments({L"in.png", L"out.ico", L"-f", L"16@24"}).options.timings);
    const std::vector<std::wstring> asked[] = {
        {L"in.png", L"--timings", L"out.ico", L"-f", L"16@24"},
        {L"--timings", L"--module", L"a.dll", L"--list"},
        {L"--module", L"a.dll", L"out.ico", L"-g", L"1", L"--timings"},
    };
    for (const auto &args : asked) {
        const CliParseResult r = ParseCliArguments(args);
        ASSERT_TRUE(r.ok()) << Narrow(r.error);
        EXPECT_TRUE(r.options.timings);
    }
    const BadCase bad[] = {
        {{L"--timings", L"in.png", L"out.ico", L"-f", L"16@24", L"--timings"}, L"option --timings is given twice"},
        {{L"in.png", L"out.ico", L"-f", L"16@24", L"--timings=1"}, L"option --timings takes no value"},
        {{L"--timings"}, L"missing the picture and the output path"},
    };
    for (const BadCase &c : bad) EXPECT_EQ(ParseCliArguments(c.args).error, c.error);
}

// --help and --version end the reading wherever they stand before "--", over
// any mistake; of the two, the one given first is done.
TEST(CliArguments, HelpAndVersionWinOverEverythingElse) {
    struct Case {
        std::vector<std::wstring> args;
        bool help, version;
    } cases[] = {
        {{L"--help"}, true, false},
        {{L"-h"}, true, false},
        {{L"/?"}, true, false},
        {{L"in.png", L"--bogus", L"-f", L"0x0@3", L"--help"}, true, false},
        {{L"-f", L"--help"}, true, false},
        {{L"--version"}, false, true},
        {{L"-V"}, false, true},
        {{L"in.png", L"--bogus", L"-f", L"0x0@3", L"-V"}, false, true},
        {{L"--module", L"--version"}, false, true},
        {{L"--help", L"--version"}, true, false},
        {{L"-V", L"/?"}, false, true},
        {{L"in.png", L"--version", L"out.ico", L"-h"}, false, true},
    };
    for (const Case &c : cases) {
        const CliParseResult r = ParseCliArguments(c.args);
        EXPECT_TRUE(r.ok()) << Narrow(r.error);
        EXPECT_EQ(r.options.showHelp, c.help) << Narrow(c.args[0]);
        EXPECT_EQ(r.options.showVersion, c.version) << Narrow(c.args[0]);
    }
    // After -- they are paths like any other.
    for (const wchar_t *flag : {L"--help", L"--version", L"-V"}) {
        const CliParseResult r = ParseCliArguments({L"-f", L"16x16@24", L"in.png", L"--", flag});
        EXPECT_TRUE(r.ok());
        EXPECT_FALSE(r.options.showHelp);
        EXPECT_FALSE(r.options.showVersion);
        EXPECT_EQ(r.options.outputPath, flag);
    }
    const BadCase bad[] = {
        {{L"in.png", L"out.ico", L"-f", L"16@24", L"--version=1"}, L"option --version takes no value"},
        {{L"in.png", L"out.ico", L"-f", L"16@24", L"-v"}, L"unknown option \"-v\""},
    };
    for (const BadCase &c : bad) EXPECT_EQ(ParseCliArguments(c.args).error, c.error);
}

TEST(CliArguments, BadArgumentsSayWhatIsWrong) {
    const std::wstring expected = L": expected WxH@BITS, such as 32x32@24";
    const std::wstring positive = L": width and height must be whole numbers from 1 to 2147483647";
    const std::wstring depths = L": bits must be 1, 4, 8, 16, 24 or 32";
    auto withFormat = [](const std::wstring &format) {
        return std::vector<std::wstring>{L"in.png", L"out.ico", L"-f", format};
    };
    const BadCase cases[] = {
        {{}, L"missing the picture and the output path"},
        {{L"-f", L"16x16@24"}, L"missing the picture and the output path"},
        {{L"in.png", L"-f", L"16x16@24"}, L"missing the output path"},
        {{L"in.png", L"out.ico", L"extra", L"-f", L"16x16@24"},
         L"unexpected argument \"extra\": give one picture and one output path"},
        {{L"in.png", L"out.ico"}, L"no format given: add one or more -f WxH@BITS, such as -f 32x32@24"},
        {{L"in.png", L"out.ico", L"--no-transparent"},
         L"no format given: add one or more -f WxH@BITS, such as -f 32x32@24"},
        {{L"in.png", L"out.ico", L"-f"}, L"option -f needs a value, such as 32x32@24"},
        {{L"in.png", L"out.ico", L"--format", L"--no-transparent"}, L"option --format needs a value, such as 32x32@24"},
        {{L"in.png", L"out.ico", L"-f", L"16x16@24", L"--transparent"},
         L"option --transparent needs a value, such as FF00FF"},
        {withFormat(L"32x32"), L"bad format \"32x32\"" + expected},
        {withFormat(L"x32@24"), L"bad format \"x32@24\"" + expected},
        {withFormat(L"32x@24"), L"bad format \"32x@24\"" + expected},
        {withFormat(L"32x32@"), L"bad format \"32x32@\"" + expected},
        {withFormat(L"32@24x32"), L"bad format \"32@24x32\"" + expected},
        {withFormat(L"+3x3@24"), L"bad format \"+3x3@24\"" + expected},
        {withFormat(L"3x3@24 "), L"bad format \"3x3@24 \"" + expected},
        {withFormat(L"3.5x3@24"), L"bad format \"3.5x3@24\"" + expected},
        {withFormat(L"12abcx3@24"), L"bad format \"12abcx3@24\"" + expected},
        {{L"in.png", L"out.ico", L"--format="}, L"bad format \"\"" + expected},
        {withFormat(L"0x16@24"), L"bad format \"0x16@24\"" + positive},
        {withFormat(L"16x0@24"), L"bad format \"16x0@24\"" + positive},
        {withFormat(L"2147483648x1@24"), L"bad format \"2147483648x1@24\"" + positive},
        {withFormat(L"1x99999999999@24"), L"bad format \"1x99999999999@24\"" + positive},
        {withFormat(L"16x16@2"), L"bad format \"16x16@2\"" + depths},
        {withFormat(L"16x16@0"), L"bad format \"16x16@0\"" + depths},
        {withFormat(L"16x16@64"), L"bad format \"16x16@64\"" + depths},
        {withFormat(L"16x16@024"), L"bad format \"16x16@024\"" + depths},
        {{L"in.png", L"out.ico", L"-f", L"16x16@24", L"-f", L"16X16@24"}, L"format 16X16@24 is given twice"},
        {{L"in.png", L"out.ico", L"-f", L"16x16@24", L"--transparent", L"FF00F"},
         L"bad colour \"FF00F\": expected RRGGBB in hex, such as FF00FF"},
        {{L"in.png", L"out.ico", L"-f", L"16x16@24", L"--transparent", L"GG0000"},
         L"bad colour \"GG0000\": expected RRGGBB in hex, such as FF00FF"},
        {{L"in.png", L"out.ico", L"-f", L"16x16@24", L"--transparent=#FF00FF00"},
         L"bad colour \"#FF00FF00\": expected RRGGBB in hex, such as FF00FF"},
        {{L"in.png", L"out.ico", L"-f", L"16x16@24", L"--transparent", L"00FF00", L"--no-transparent"},
         L"--transparent and --no-transparent cannot be combined"},
        {{L"in.png", L"out.ico", L"-f", L"16x16@24", L"--no-transparent", L"--no-transparent"},
         L"option --no-transparent is given twice"},
        {{L"in.png", L"out.ico", L"-f", L"16x16@24", L"--transparent", L"000000", L"--transparent", L"111111"},
         L"option --transparent is given twice"},
        {{L"in.png", L"out.ico", L"-f", L"16x16@24", L"--no-transparent=yes"},
         L"option --no-transparent takes no value"},
        {{L"in.png", L"out.ico", L"-f", L"16x16@24", L"--frmat"}, L"unknown option \"--frmat\""},
        {{L"in.png", L"out.ico", L"-F", L"16x16@24"}, L"unknown option \"-F\""},
        {{L"in.png", L"out.ico", L"-f16x16@24"}, L"unknown option \"-f16x16@24\""},
    };
    for (const BadCase &c : cases) {
        const CliParseResult r = ParseCliArguments(c.args);
        EXPECT_EQ(r.error, c.error);
        EXPECT_FALSE(r.options.showHelp);
    }
}

// A list's sizes in the order written, each with the list's depth; whatever
// is wrong with one size or with the list is told with the whole value.
TEST(CliArguments, SizeListsAndTheirMistakes) {
    const BadCase cases[] = {
        {{L"16,,32@32"}, L"bad format \"16,,32@32\": one of its sizes is empty"},
        {{L",16@32"}, L"bad format \",16@32\": one of its sizes is empty"},
        {{L"16,@32"}, L"bad format \"16,@32\": one of its sizes is empty"},
        {{L"16,3.5@32"}, L"bad format \"16,3.5@32\": \"3.5\" is not a size: give N or WxH, such as 48 or 48x32"},
        {{L"16,x32@32"}, L"bad format \"16,x32@32\": \"x32\" is not a size: give N or WxH, such as 48 or 48x32"},
        {{L"16 ,24@32"}, L"bad format \"16 ,24@32\": \"16 \" is not a size: give N or WxH, such as 48 or 48x32"},
        {{L"16,24x24x2@32"},
         L"bad format \"16,24x24x2@32\": \"24x24x2\" is not a size: give N or WxH, such as 48 or 48x32"},
        {{L"16,32"}, L"bad format \"16,32\": expected SIZE,SIZE...@BITS, such as 16,24,48x32@32"},
        {{L"16,32@"}, L"bad format \"16,32@\": expected SIZE,SIZE...@BITS, such as 16,24,48x32@32"},
        {{L"16,32@32,8"}, L"bad format \"16,32@32,8\": expected SIZE,SIZE...@BITS, such as 16,24,48x32@32"},
        {{L"16@32,24@32"}, L"bad format \"16@32,24@32\": expected SIZE,SIZE...@BITS, such as 16,24,48x32@32"},
        {{L"16,0@32"}, L"bad format \"16,0@32\": width and height must be whole numbers from 1 to 2147483647"},
        {{L"16,2147483648@32"},
         L"bad format \"16,2147483648@32\": width and height must be whole numbers from 1 to 2147483647"},
        {{L"16,32@2"}, L"bad format \"16,32@2\": bits must be 1, 4, 8, 16, 24 or 32"},
        {{L"16,24,16@32"}, L"format 16@32 is given twice"},
        {{L"16,16x16@32"}, L"format 16x16@32 is given twice"},
        {{L"16x16@32", L"-f", L"24,16@32"}, L"format 16@32 is given twice"},
        {{L"16,24@32", L"-f", L"24X24@32"}, L"format 24X24@32 is given twice"},
        // The same size at two depths is two formats.
        {{L"16,24@32", L"-f", L"16,24@8", L"-f", L"8,16@8"}, L"format 16@8 is given twice"},
    };
    for (const BadCase &c : cases) {
        std::vector<std::wstring> args = {L"in.png", L"out.ico", L"-f"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(ParseCliArguments(args).error, c.error);
    }
}

TEST(CliArguments, FormatAndColourTexts) {
    const auto one = [](std::wstring_view text) {
        const std::optional<std::vector<IconFormat>> formats = ParseCliFormats(text);
        return formats && formats->size() == 1 ? std::optional<IconFormat>(formats->front()) : std::nullopt;
    };
    ASSERT_TRUE(one(L"256x256@32"));
    EXPECT_EQ(one(L"256x256@32")->width, 256);
    EXPECT_EQ(one(L"2147483647x1@1")->width, 2147483647);
    EXPECT_EQ(one(L"2147483647x1@1")->height, 1);
    EXPECT_EQ(one(L"48@8")->height, 48);
    for (int bits : {1, 4, 8, 16, 24, 32}) EXPECT_TRUE(one(L"8x8@" + std::to_wstring(bits))) << bits;
    for (const wchar_t *bad : {L"", L"8x8", L"8x8@3", L"8x8@-8", L"-8x8@8", L"8x8x8@8", L"8x8@8@8", L"8,8x@8"})
        EXPECT_FALSE(ParseCliFormats(bad)) << Narrow(bad);
    const std::optional<std::vector<IconFormat>> list = ParseCliFormats(L"16,32X24,1@4");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 3u);
    EXPECT_TRUE((*list)[1].SameFormat({32, 24, 4}));
    EXPECT_TRUE((*list)[2].SameFormat({1, 1, 4}));

    EXPECT_EQ(ParseCliColor(L"FF0000"), RGB(255, 0, 0));
    EXPECT_EQ(ParseCliColor(L"0000ff"), RGB(0, 0, 255));
    EXPECT_EQ(ParseCliColor(L"#123456"), RGB(0x12, 0x34, 0x56));
    EXPECT_EQ(ParseCliColor(L"FFFFFF"), RGB(255, 255, 255));
    for (const wchar_t *bad : {L"", L"#", L"FFFFF", L"FFFFFFF", L"##FFFFFF", L"FF FF0", L"0xFFFF", L"-FFFFF"})
        EXPECT_FALSE(ParseCliColor(bad)) << Narrow(bad);
}

TEST(CliArguments, ModuleSourceListsOrNamesGroupsInOrder) {
    const CliParseResult list = ParseCliArguments({L"--module", L"app.exe", L"--list"});
    ASSERT_TRUE(list.ok()) << Narrow(list.error);
    EXPECT_EQ(list.options.modulePath, L"app.exe");
    EXPECT_TRUE(list.options.listGroups);
    EXPECT_TRUE(list.options.outputPath.empty());

    // Numbers in every spelling the rows suggest, names, a row text, a group twice.
    const CliParseResult groups = ParseCliArguments({L"-g", L"10", L"--module=my app.dll", L"out.ico", L"--group",
                                                     L"MainIcon", L"-g", L"Icon [2]", L"-g", L"#0007", L"--group=10",
                                                     L"-g", L"Icon [NAME WITH SPACES]"});
    ASSERT_TRUE(groups.ok()) << Narrow(groups.error);
    EXPECT_EQ(groups.options.modulePath, L"my app.dll");
    EXPECT_EQ(groups.options.outputPath, L"out.ico");
    EXPECT_FALSE(groups.options.listGroups);
    EXPECT_EQ(groups.options.groups,
              (std::vector<std::wstring>{L"#10", L"MainIcon", L"#2", L"#7", L"#10", L"NAME WITH SPACES"}));
    EXPECT_TRUE(groups.options.formats.empty());
}

TEST(CliArguments, ModuleSourceMistakesSayWhatIsWrong) {
    const std::wstring asTheyAre = L" cannot be used with --module: a module's images are taken as they are";
    const BadCase cases[] = {
        {{L"--module"}, L"option --module needs a value, such as shell32.dll"},
        {{L"--module=", L"--list"}, L"option --module needs a value, such as shell32.dll"},
        {{L"--module", L"a.dll", L"--module", L"b.dll", L"--list"}, L"option --module is given twice"},
        {{L"--module", L"a.dll", L"--list", L"--list"}, L"option --list is given twice"},
        {{L"--module", L"a.dll", L"--list=yes"}, L"option --list takes no value"},
        {{L"--module", L"a.dll", L"--list", L"-g", L"1"}, L"--list and -g cannot be combined"},
        {{L"--module", L"a.dll", L"--list", L"out.ico"},
         L"unexpected argument \"out.ico\": --list takes no output path"},
        {{L"--module", L"a.dll", L"-g", L"1"}, L"missing the output path"},
        {{L"--module", L"a.dll", L"a.ico", L"b.ico", L"-g", L"1"},
         L"unexpected argument \"b.ico\": give one output path"},
        {{L"--module", L"a.dll", L"out.ico"},
         L"no group given: add one or more -g NAME, such as -g 1 (--list shows the names)"},
        {{L"--module", L"a.dll", L"out.ico", L"-g", L"1", L"-f", L"16x16@24"}, L"-f" + asTheyAre},
        {{L"--module", L"a.dll", L"out.ico", L"-g", L"1", L"--no-transparent"}, L"--no-transparent" + asTheyAre},
        {{L"--module", L"a.dll", L"out.ico", L"-g"}, L"option -g needs a value, such as 1"},
        {{L"--module", L"a.dll", L"out.ico", L"-g", L"0"}, L"bad group \"0\": a numbered group is 1 to 65535"},
        {{L"--module", L"a.dll", L"out.ico", L"-g", L"65536"}, L"bad group \"65536\": a numbered group is 1 to 65535"},
        {{L"--module", L"a.dll", L"out.ico", L"-g", L"99999999999"},
         L"bad group \"99999999999\": a numbered group is 1 to 65535"},
        {{L"--module", L"a.dll", L"out.ico", L"-g", L"#x1"},
         L"bad group \"#x1\": after # comes a number from 1 to 65535"},
        {{L"--module", L"a.dll", L"out.ico", L"--group="},
         L"bad group \"\": give its number or name as --list shows it, such as 1"},
        {{L"--module", L"a.dll", L"out.ico", L"-g", L"Icon []"},
         L"bad group \"Icon []\": give its number or name as --list shows it, such as 1"},
        {{L"in.png", L"out.ico", L"-g", L"1"}, L"-g needs --module, such as --module shell32.dll"},
        {{L"--list"}, L"--list needs --module, such as --module shell32.dll"},
    };
    for (const BadCase &c : cases) {
        const CliParseResult r = ParseCliArguments(c.args);
        EXPECT_EQ(r.error, c.error);
    }
}

// The parser underneath has guesses of its own: a value attached to a short
// option, a bracketed list split at its commas, an empty argument taken for the
// name of an option group, "=true" on a flag, the next argument as a value
// whatever it is. None of them may show: each argument arrives as given.
TEST(CliArguments, ArgumentsArriveAsGiven) {
    struct Case {
        const char *name;
        std::vector<std::wstring> args;
        std::wstring picture, output, module;
        std::vector<std::wstring> groups;
    };
    // A lone surrogate: a Windows file name may hold one, UTF-8 cannot.
    const std::wstring lone = L"in\xD800.png", loneModule = L"a\xDC00.dll";
    const std::wstring unicodeModule = L"C:\\d\u00e9j\u00e0 \u4e2d\u6587\\\U0001F600.dll";
    const Case cases[] = {
        {"a path with a lone surrogate", {lone, L"out.ico", L"-f", L"16x16@24"}, lone, L"out.ico", L"", {}},
        {"empty paths", {L"", L"", L"-f", L"16x16@24"}, L"", L"", L"", {}},
        {"bracketed lists as paths", {L"[a,b]", L"-f", L"16x16@24", L"[c]"}, L"[a,b]", L"[c]", L"", {}},
        {"a module outside every code page, an empty output path, bracketed and accented groups",
         {L"--module", unicodeModule, L"", L"-g", L"[a,b]", L"--group=Ic\u00f4ne"},
         L"",
         L"",
         unicodeModule,
         {L"[a,b]", L"Ic\u00f4ne"}},
        {"a module and a group with lone surrogates",
         {L"--module", loneModule, L"out.ico", L"-g", L"Icon [a\xDC00]"},
         L"",
         L"out.ico",
         loneModule,
         {L"a\xDC00"}},
        {"a module with a lone surrogate after '='", {L"--module=" + loneModule, L"--list"}, L"", L"", loneModule, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CliParseResult r = ParseCliArguments(c.args);
        ASSERT_TRUE(r.ok()) << Narrow(r.error);
        EXPECT_TRUE(r.options.picturePath == c.picture);
        EXPECT_TRUE(r.options.outputPath == c.output);
        EXPECT_TRUE(r.options.modulePath == c.module);
        EXPECT_TRUE(r.options.groups == c.groups);
    }

    const std::wstring expected = L": expected WxH@BITS, such as 32x32@24";
    const BadCase bad[] = {
        {{L"in.png", L"out.ico", L"-f", L"16x16@24", L"--png-256=true"}, L"option --png-256 takes no value"},
        {{L"--module", L"a.dll", L"--list=1"}, L"option --list takes no value"},
        {{L"in.png", L"out.ico", L"-hf", L"16x16@24"}, L"unknown option \"-hf\""},
        {{L"in.png", L"out.ico", L"-f", L"16x16@24", L"--help=x"}, L"unknown option \"--help=x\""},
        // A lone "-" is no option, so it is a value; after '=' anything is.
        {{L"in.png", L"out.ico", L"-f", L"-"}, L"bad format \"-\"" + expected},
        {{L"in.png", L"out.ico", L"--format=-8x8@8"}, L"bad format \"-8x8@8\"" + expected},
        // Values with a lone surrogate are read as any other.
        {{L"in.png", L"out.ico", L"-f", L"16x16@\xD800"}, L"bad format \"16x16@\xD800\"" + expected},
        {{L"in.png", L"out.ico", L"-f", L"16x16@24", L"--transparent=FF00F\xDC00"},
         L"bad colour \"FF00F\xDC00\": expected RRGGBB in hex, such as FF00FF"},
        {{L"--module", L"a.dll", L"out.ico", L"-g", L"#\xDC00"},
         L"bad group \"#\xDC00\": after # comes a number from 1 to 65535"},
    };
    for (const BadCase &c : bad) EXPECT_EQ(ParseCliArguments(c.args).error, c.error);
}

// Each argument is read in turn, and the first mistake met ends the reading:
// what is wrong with an option (unknown, given twice) before its value, and
// what concerns the arguments as a whole (a module with picture options, -g
// without --module, the paths) only when each one alone is good.
TEST(CliArguments, OfSeveralMistakesTheFirstGivenIsTold) {
    const std::wstring expected = L": expected WxH@BITS, such as 32x32@24";
    const std::wstring colour = L": expected RRGGBB in hex, such as FF00FF";
    const std::wstring asTheyAre = L" cannot be used with --module: a module's images are taken as they are";
    const BadCase cases[] = {
        // A bad value, then an option that is wrong in itself.
        {{L"a", L"b", L"-f", L"bad", L"--size", L"1"}, L"bad format \"bad\"" + expected},
        {{L"a", L"b", L"-f", L"0x0@24", L"-g"},
         L"bad format \"0x0@24\": width and height must be whole numbers from 1 to 2147483647"},
        {{L"a", L"b", L"-f", L"16x16@2", L"--smooth=yes"},
         L"bad format \"16x16@2\": bits must be 1, 4, 8, 16, 24 or 32"},
        {{L"-g", L"0", L"--module", L"a.dll", L"--module", L"b.dll", L"--list"},
         L"bad group \"0\": a numbered group is 1 to 65535"},
        // An option wrong in itself, then a bad value.
        {{L"a", L"b", L"--size", L"1", L"-f", L"bad"}, L"unknown option \"--size\""},
        // Two bad values: the first given, whatever the options.
        {{L"a", L"b", L"--transparent", L"zz", L"-f", L"bad"}, L"bad colour \"zz\"" + colour},
        {{L"-g", L"0", L"--module="}, L"bad group \"0\": a numbered group is 1 to 65535"},
        // Options given twice: the first given again.
        {{L"a", L"b", L"-f", L"16x16@24", L"--smooth", L"--smooth", L"--no-transparent", L"--no-transparent"},
         L"option --smooth is given twice"},
        // At one option, the option before its value.
        {{L"a", L"b", L"-f", L"16x16@24", L"--no-transparent", L"--transparent", L"zz"},
         L"--transparent and --no-transparent cannot be combined"},
        {{L"a", L"b", L"-f", L"16x16@24", L"--transparent", L"000000", L"--transparent", L"zz"},
         L"option --transparent is given twice"},
        {{L"--module", L"a.dll", L"--module=", L"--list"}, L"option --module is given twice"},
        // A bad value before what concerns the whole.
        {{L"--module", L"a.dll", L"--list", L"-g", L"0"}, L"bad group \"0\": a numbered group is 1 to 65535"},
        {{L"a", L"b", L"-g", L"1", L"-f", L"bad"}, L"bad format \"bad\"" + expected},
        // With --module: -f, then the transparent colour, then the build choice given last; then --list with -g.
        {{L"--module", L"a.dll", L"--list", L"-g", L"1", L"--smooth"}, L"--smooth" + asTheyAre},
        {{L"--module", L"a.dll", L"out.ico", L"-g", L"1", L"--smooth", L"--png-256"}, L"--png-256" + asTheyAre},
        {{L"--module", L"a.dll", L"out.ico", L"-g", L"1", L"--png-256", L"--smooth"}, L"--smooth" + asTheyAre},
        {{L"--module", L"a.dll", L"out.ico", L"-g", L"1", L"--smooth", L"--keep-proportions"},
         L"--keep-proportions" + asTheyAre},
        {{L"--module", L"a.dll", L"out.ico", L"-g", L"1", L"-f", L"16x16@24", L"--smooth"}, L"-f" + asTheyAre},
        {{L"--module", L"a.dll", L"out.ico", L"-g", L"1", L"--no-transparent", L"--png-256"},
         L"--no-transparent" + asTheyAre},
    };
    for (const BadCase &c : cases) {
        const CliParseResult r = ParseCliArguments(c.args);
        EXPECT_EQ(r.error, c.error);
        EXPECT_FALSE(r.options.showHelp);
    }
}

// -o OUTDIR: every path is a picture, in the order given, with the options
// of a single run; --force only with -o.
TEST(CliArguments, OutDirMakesABatchOfThePathsGiven) {
    const CliParseResult r = ParseCliArguments(
        {L"a.png", L"-o", L"C:\\icons", L"-f", L"16,32@32", L"b.jpg", L"--smooth", L"--", L"-c.gif"});
    ASSERT_TRUE(r.ok()) << Narrow(r.error);
    EXPECT_TRUE(r.options.IsBatch());
    EXPECT_EQ(r.options.outputFolder, L"C:\\icons");
    EXPECT_EQ(r.options.batchPictures, (std::vector<std::wstring>{L"a.png", L"b.jpg", L"-c.gif"}));
    EXPECT_TRUE(r.options.picturePath.empty());
    EXPECT_TRUE(r.options.outputPath.empty());
    EXPECT_FALSE(r.options.replaceExisting);
    EXPECT_TRUE(r.options.choices.smoothScaling);
    ASSERT_EQ(r.options.formats.size(), 2u);
    EXPECT_EQ(r.options.formats[1].transparentColor, RGB(255, 0, 255));

    const CliParseResult forced = ParseCliArguments({L"--out-dir=out", L"--force", L"a.png", L"--windows-sizes"});
    ASSERT_TRUE(forced.ok()) << Narrow(forced.error);
    EXPECT_EQ(forced.options.outputFolder, L"out");
    EXPECT_TRUE(forced.options.replaceExisting);
    EXPECT_TRUE(forced.options.windowsSizes);
    EXPECT_EQ(forced.options.batchPictures, std::vector<std::wstring>{L"a.png"});

    EXPECT_FALSE(ParseCliArguments({L"a.png", L"a.ico", L"-f", L"16@24"}).options.IsBatch());

    const std::wstring asTheyAre = L" cannot be used with --module: a module's images are taken as they are";
    const BadCase bad[] = {
        {{L"-o", L"out", L"-f", L"16@32"}, L"missing the pictures: -o OUTDIR takes one or more"},
        {{L"-o", L"out", L"a.png"}, L"no format given: add one or more -f WxH@BITS, such as -f 32x32@24"},
        {{L"a.png", L"a.ico", L"-f", L"16@32", L"--force"}, L"--force needs -o, such as -o icons"},
        {{L"a.png", L"-f", L"16@32", L"-o"}, L"option -o needs a value, such as icons"},
        {{L"a.png", L"-f", L"16@32", L"--out-dir="}, L"option -o needs a value, such as icons"},
        {{L"a.png", L"-f", L"16@32", L"-o", L"-"},
         L"bad folder \"-\": -o takes a folder; standard output takes one icon, without -o"},
        {{L"-o", L"a", L"a.png", L"-f", L"16@32", L"--out-dir", L"b"}, L"option -o is given twice"},
        {{L"-o", L"a", L"a.png", L"-f", L"16@32", L"--force", L"--force"}, L"option --force is given twice"},
        {{L"-o", L"a", L"a.png", L"-f", L"16@32", L"--force=yes"}, L"option --force takes no value"},
        {{L"--module", L"a.dll", L"--list", L"-o", L"out"}, L"-o" + asTheyAre},
        {{L"--module", L"a.dll", L"out.ico", L"-g", L"1", L"--force"}, L"--force" + asTheyAre},
    };
    for (const BadCase &c : bad) EXPECT_EQ(ParseCliArguments(c.args).error, c.error);
}

// Where each picture's icon goes, and which pictures give the same icon.
TEST(BatchPlan, AnIconIsNamedAfterItsPicturesFileName) {
    const struct {
        const wchar_t *picture, *name;
    } names[] = {
        {L"C:\\art\\logo.png", L"logo"},
        {L"art/logo.png", L"logo"},
        {L"logo.png", L"logo"},
        {L"D:logo.png", L"logo"},
        {L"photo.min.jpg", L"photo.min"},
        {L"a.b\\README", L"README"},
        {L"art\\.hidden", L".hidden"},
        {L"art\\logo.", L"logo"},
        {L"\u00e9t\u00e9 \U0001F600.gif", L"\u00e9t\u00e9 \U0001F600"},
        {L"art\\", L""},
        {L"", L""},
        {L"art\\..", L""},
        {L".", L""},
        {L"D:", L""},
    };
    for (const auto &n : names) EXPECT_EQ(BatchIconName(n.picture), n.name) << Narrow(n.picture);

    EXPECT_EQ(BatchIconPath(L"C:\\out", L"logo"), L"C:\\out\\logo.ico");
    EXPECT_EQ(BatchIconPath(L"C:\\out\\", L"logo"), L"C:\\out\\logo.ico");
    EXPECT_EQ(BatchIconPath(L"out/", L"logo"), L"out/logo.ico");
    EXPECT_EQ(BatchIconPath(L"D:", L"logo"), L"D:logo.ico");
    EXPECT_EQ(BatchIconPath(L"C:\\", L"a.b"), L"C:\\a.b.ico");
}

TEST(BatchPlan, APictureWhoseIconAnEarlierOneMakesIsNotConverted) {
    const std::vector<BatchPicture> plan = PlanBatch(L"out",
                                                     {L"a\\logo.png", L"b\\LOGO.jpg", L"photo.jpg", L"c\\Logo.gif",
                                                      L"art\\", L"d\\photo.bmp", L"\u00c9t\u00e9.png",
                                                      L"\u00e9t\u00e9.bmp", L"logo2.png"});
    ASSERT_EQ(plan.size(), 9u);
    const struct {
        const wchar_t *icon;
        size_t sameIconAs;
    } wanted[] = {
        {L"out\\logo.ico", kNoEarlierPicture},
        {L"out\\LOGO.ico", 0},
        {L"out\\photo.ico", kNoEarlierPicture},
        {L"out\\Logo.ico", 0}, // the first picture of the name, not the latest
        {L"", kNoEarlierPicture},
        {L"out\\photo.ico", 2},
        {L"out\\\u00c9t\u00e9.ico", kNoEarlierPicture}, // letters beyond ASCII differ only in case too
        {L"out\\\u00e9t\u00e9.ico", 6},
        {L"out\\logo2.ico", kNoEarlierPicture},
    };
    for (size_t i = 0; i < plan.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(plan[i].icon, wanted[i].icon);
        EXPECT_EQ(plan[i].sameIconAs, wanted[i].sameIconAs);
    }
    EXPECT_EQ(plan[3].picture, L"c\\Logo.gif");
}

TEST(BatchPlan, LargestPicturesAreTakenFirst) {
    const uint64_t sizes[] = {10, 5000000, 0, 12000000, 5000000, 10};
    EXPECT_EQ(LargestFirst(sizes), (std::vector<size_t>{3, 1, 4, 0, 5, 2}));
    EXPECT_TRUE(LargestFirst({}).empty());
}

TEST(BatchPlan, TheExitCodeIsTheSharedOneOrMixed) {
    const int mixed = 8;
    const struct {
        std::vector<int> codes;
        int wanted;
    } cases[] = {
        {{}, 0},     {{0}, 0},          {{0, 0, 0}, 0},     {{0, 3, 0}, 3},
        {{3, 3}, 3}, {{0, 5, 0, 5}, 5}, {{3, 0, 5}, mixed}, {{5, 5, 4}, mixed},
    };
    for (const auto &c : cases) EXPECT_EQ(BatchExitCode(c.codes, mixed), c.wanted) << testing::PrintToString(c.codes);
}

// ---- The real program --------------------------------------------------------

std::wstring CliPath() { return gmtest::ProgramBeside(L"glyphmint-cli.exe"); }

// Runs glyphmint-cli.exe with args as a script would: its output read through pipes.
gmtest::ProgramRun RunCliProgram(const std::vector<std::wstring> &args) { return gmtest::RunProgram(CliPath(), args); }

bool Exists(const std::wstring &path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The platform's own wording for an error code, as the program quotes it.
struct PlatformIcon {
    int width = 0, height = 0;
    std::vector<uint32_t> color, mask; // 0x00RRGGBB, top row first
};

// Loads the image of one size from the file as the platform does, with its pixels.
PlatformIcon LoadFromFile(const std::wstring &path, int size) {
    PlatformIcon loaded;
    gm::Icon icon(static_cast<HICON>(LoadImageW(nullptr, path.c_str(), IMAGE_ICON, size, size, LR_LOADFROMFILE)));
    ICONINFO info{};
    if (!icon || !GetIconInfo(icon.get(), &info)) return loaded;
    const gm::Bitmap color(info.hbmColor), mask(info.hbmMask);
    BITMAP bm{};
    GetObjectW(color ? color.get() : mask.get(), sizeof bm, &bm);
    loaded.width = bm.bmWidth;
    loaded.height = color ? bm.bmHeight : bm.bmHeight / 2;
    auto read = [&](HBITMAP bitmap, int rows) {
        BITMAPINFO bmi{};
        bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), loaded.width, -rows, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        std::vector<uint32_t> px(static_cast<size_t>(loaded.width) * rows);
        gm::WindowDC screen;
        if (GetDIBits(screen.get(), bitmap, 0, rows, px.data(), &bmi, DIB_RGB_COLORS) != rows) px.clear();
        for (uint32_t &p : px) p &= 0xFFFFFF;
        return px;
    };
    if (color) {
        loaded.color = read(color.get(), loaded.height);
        loaded.mask = read(mask.get(), loaded.height);
    } else {
        // Monochrome: the AND mask above the XOR image in one bitmap.
        std::vector<uint32_t> both = read(mask.get(), 2 * loaded.height);
        if (both.empty()) return loaded;
        const size_t half = both.size() / 2;
        loaded.mask.assign(both.begin(), both.begin() + static_cast<std::ptrdiff_t>(half));
        loaded.color.assign(both.begin() + static_cast<std::ptrdiff_t>(half), both.end());
    }
    return loaded;
}

// The picture through the real program into one 32x32 image at 24 bits, read back as the platform reads it.
void ConvertTo32x32At24(const std::wstring &picture, const std::wstring &output, PlatformIcon &icon) {
    const gmtest::ProgramRun run = RunCliProgram({picture, output, L"-f", L"32x32@24"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u) << Narrow(run.err);
    icon = LoadFromFile(output, 32);
    ASSERT_EQ(icon.width, 32);
    ASSERT_FALSE(icon.color.empty());
}

class CliProgram : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Exists(CliPath())) << "glyphmint-cli.exe beside the test program"; }

    // Left half red, right half blue, a magenta square in the middle.
    std::wstring MakePicture(const std::wstring &name) {
        std::wstring path = temp.File(name);
        gmtest::WritePicture(path, 64, 64, [](int x, int y) {
            if (x >= 24 && x < 40 && y >= 24 && y < 40) return 0xFFFF00FFu;
            return x < 32 ? 0xFFFF0000u : 0xFF0000FFu;
        });
        return path;
    }

    gmtest::TempDir temp;
};

TEST_F(CliProgram, HelpGoesToStandardOutput) {
    // The help as a user reads it, written out here: the program's own text is what is checked.
    const std::wstring help = L"Usage: glyphmint-cli <picture> <output.ico> -f WxH@BITS [-f WxH@BITS ...]\n"
                              L"                     [--windows-sizes] [--transparent RRGGBB | --no-transparent]\n"
                              L"                     [--smooth] [--png-256] [--keep-proportions]\n"
                              L"       glyphmint-cli <picture> <output.ico> --windows-sizes [-f WxH@BITS ...] [...]\n"
                              L"       glyphmint-cli (--url URL | --clipboard) <output.ico> -f WxH@BITS [...]\n"
                              L"       glyphmint-cli -o OUTDIR [--force] <picture> [<picture> ...] -f WxH@BITS [...]\n"
                              L"       glyphmint-cli --module <module> --list\n"
                              L"       glyphmint-cli --module <module> <output.ico> -g NAME [-g NAME ...]\n"
                              L"\n"
                              L"Turns a picture (jpg, bmp, gif, png, tif, or an ico's largest image) into a\n"
                              L"Windows icon file, as Glyphmint's Save Icon does: the same picture and formats\n"
                              L"give the same file. Or takes the icon groups of an exe, dll or ocx module as\n"
                              L"they are, as choosing them in Glyphmint's module icon list does. The module is\n"
                              L"read as data, never run.\n"
                              L"\n"
                              L"  -f, --format WxH@BITS   one image of W by H pixels at BITS bits per pixel\n"
                              L"                          (1, 4, 8, 16, 24 or 32); repeat for more images.\n"
                              L"                          The file holds them in the order given. Sizes\n"
                              L"                          may share one depth in a list, N for NxN:\n"
                              L"                          16,48x32@32 is 16x16@32 then 48x32@32. With\n"
                              L"                          =PICTURE their images come from that picture:\n"
                              L"                          16x16@32=small.png\n"
                              L"  --windows-sizes         the 32-bit sizes Windows shows most, 16, 20, 24,\n"
                              L"                          32, 40, 48, 64, 96, 128 and 256, as Glyphmint's\n"
                              L"                          Windows Sizes: first in the file, then the -f\n"
                              L"                          formats (a size also given with -f comes with\n"
                              L"                          them); turns on --smooth and --png-256\n"
                              L"  --transparent RRGGBB    the colour that becomes transparent, in hex\n"
                              L"                          (default FF00FF, magenta)\n"
                              L"  --no-transparent        no colour becomes transparent\n"
                              L"  --smooth                smooth scaling: each pixel averages the area it\n"
                              L"                          covers, and 1- to 16-bit colours are dithered\n"
                              L"  --png-256               store 256x256 images at 32 bits as PNG\n"
                              L"  --keep-proportions      each image holds the whole picture, its proportions\n"
                              L"                          kept, centred on a transparent margin\n"
                              L"  --url URL               the picture is downloaded from this http or https\n"
                              L"                          address, in place of <picture>, as Glyphmint's From\n"
                              L"                          Web Image does (its file is deleted at the end)\n"
                              L"  --clipboard             the picture is the clipboard's bitmap, in place of\n"
                              L"                          <picture>, as Glyphmint's From Clipboard takes it\n"
                              L"  -o, --out-dir OUTDIR    many pictures at once: each picture given becomes\n"
                              L"                          OUTDIR\\NAME.ico, NAME its file name without the\n"
                              L"                          extension, as a single run would make it, on all\n"
                              L"                          cores. OUTDIR must exist. Of pictures with one\n"
                              L"                          NAME, only the first given is converted\n"
                              L"  --force                 with -o, replace icons already in OUTDIR; without\n"
                              L"                          it their pictures are not converted\n"
                              L"  --module PATH           take icon groups from this module instead of a picture\n"
                              L"  --list                  print the module's groups, one row a line, as\n"
                              L"                          Glyphmint lists them: Icon [1], Icon [MAINICON]\n"
                              L"  -g, --group NAME        every image of one group, NAME as in its row (1,\n"
                              L"                          MAINICON); repeat for more groups, written in the\n"
                              L"                          order given\n"
                              L"  --timings               print how long each stage took on standard error,\n"
                              L"                          as the environment variable GLYPHMINT_TIMINGS does\n"
                              L"  -V, --version           print the program's name and version; with\n"
                              L"                          --help, the one given first is done\n"
                              L"  -h, --help              show this help\n"
                              L"  --                      what follows are paths, even when they start with -\n"
                              L"  -                       as <output.ico>: the icon goes to standard output,\n"
                              L"                          to pipe it on (a file named - is .\\-)\n"
                              L"\n"
                              L"Examples: glyphmint-cli logo.png logo.ico -f 32x32@32 -f 16x16@24\n"
                              L"          glyphmint-cli photo.jpg app.ico --windows-sizes -f 16,24,32@8\n"
                              L"          glyphmint-cli -o icons -f 16,32,48@32 logo.png photo.jpg art\\pen.gif\n"
                              L"          glyphmint-cli --module app.exe app.ico -g MAINICON\n"
                              L"\n"
                              L"Exit codes: 0 done; 1 GDI+ could not start; 2 bad arguments; 3 the picture\n"
                              L"could not be read; 4 an image could not be built (nothing is written); 5 the\n"
                              L"file could not be written (a file already there is left as it was), or\n"
                              L"standard output could not take it; 6 the module could not be read; 7 a group\n"
                              L"is not in the module, cannot be read or holds no image (nothing is written).\n"
                              L"A picture that --url or --clipboard cannot get is exit code 3 as well.\n"
                              L"With -o each picture not converted is told on a line of its own, and the\n"
                              L"exit code is 0 when all were converted, otherwise the code they share, or 8\n"
                              L"when their codes differ. An icon left as it was without --force, a NAME\n"
                              L"taken, and an OUTDIR that cannot take icons (then no picture is read) are 5.\n";
    for (const wchar_t *flag : {L"--help", L"-h", L"/?"}) {
        const gmtest::ProgramRun run = RunCliProgram({flag});
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0u) << Narrow(flag);
        EXPECT_EQ(run.out, help) << Narrow(flag);
        EXPECT_EQ(run.err, L"") << Narrow(flag);
    }
}

TEST_F(CliProgram, WritesTheFormatsInTheOrderGivenAndThePlatformReadsThem) {
    const std::wstring picture = MakePicture(L"halves.png");
    struct Wanted {
        int size, bits;
    } wanted[] = {{16, 32}, {32, 24}, {48, 8}, {24, 4}, {20, 1}, {64, 16}};
    struct Run {
        const char *name;
        std::vector<std::wstring> extra;
        bool transparent;
    } runs[] = {{"default magenta", {}, true}, {"no transparent colour", {L"--no-transparent"}, false}};

    for (const Run &r : runs) {
        SCOPED_TRACE(r.name);
        const std::wstring output = temp.File(L"out.ico");
        std::vector<std::wstring> args = {picture, output};
        for (const Wanted &w : wanted) {
            args.push_back(L"-f");
            args.push_back(std::to_wstring(w.size) + L"x" + std::to_wstring(w.size) + L"@" + std::to_wstring(w.bits));
        }
        args.insert(args.end(), r.extra.begin(), r.extra.end());
        const gmtest::ProgramRun run = RunCliProgram(args);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0u) << Narrow(run.err);
        EXPECT_EQ(run.err, L"");
        EXPECT_EQ(run.out, L"") << "quiet on success";

        const std::vector<gmtest::IcoEntry> entries = gmtest::ReadIcoDirectory(gmtest::ReadFileBytes(output));
        ASSERT_EQ(entries.size(), std::size(wanted));
        for (size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].width, wanted[i].size) << i;
            EXPECT_EQ(entries[i].bitCount, wanted[i].bits) << i;
        }

        for (const Wanted &w : wanted) {
            SCOPED_TRACE(testing::Message() << w.size << "@" << w.bits);
            const PlatformIcon icon = LoadFromFile(output, w.size);
            ASSERT_EQ(icon.width, w.size);
            ASSERT_EQ(icon.height, w.size);
            ASSERT_FALSE(icon.color.empty());
            auto at = [&](const std::vector<uint32_t> &px, int x, int y) {
                return px[static_cast<size_t>(y) * w.size + x];
            };
            const int q = w.size / 8;
            const int mid = w.size / 2;
            EXPECT_EQ(at(icon.mask, q, q), 0u);
            EXPECT_EQ(at(icon.mask, w.size - 1 - q, q), 0u);
            // From 8 bits on magenta survives the colour reduction (the 1- and 4-bit
            // tables have none): the middle is a hole unless nothing is transparent.
            if (w.bits >= 8) {
                EXPECT_EQ(at(icon.mask, mid, mid) != 0, r.transparent);
                EXPECT_EQ(at(icon.color, q, q), 0xFF0000u);
                EXPECT_EQ(at(icon.color, w.size - 1 - q, q), 0x0000FFu);
            }
        }
    }
}

// The whole file through the real program, read back; empty when it failed.
std::string IconBytes(const std::vector<std::wstring> &args, const std::wstring &output) {
    DeleteFileW(output.c_str());
    const gmtest::ProgramRun run = RunCliProgram(args);
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u) << Narrow(run.err);
    EXPECT_EQ(run.err, L"");
    return run.finished && run.exitCode == 0 ? gmtest::ReadFileBytes(output) : std::string();
}

// "-f" before each format.
std::vector<std::wstring> FormatArgs(std::initializer_list<const wchar_t *> formats) {
    std::vector<std::wstring> args;
    for (const wchar_t *format : formats) args.insert(args.end(), {L"-f", format});
    return args;
}

// --windows-sizes: the ten 32-bit sizes, 16 on top, the 256 stored as PNG, both
// choices on; the same bytes as the long form written out by hand.
TEST_F(CliProgram, WindowsSizesGiveTheLongFormsBytes) {
    const std::wstring picture = temp.File(L"gradient.png");
    ASSERT_TRUE(gmtest::WritePicture(picture, 300, 220, [](int x, int y) {
        return 0xFF000000u | static_cast<uint32_t>(x * 255 / 299) << 16 | static_cast<uint32_t>(y * 255 / 219) << 8 |
               ((x / 20 + y / 20) % 2 ? 0xFFu : 0x40u);
    }));
    const std::wstring shortFile = temp.File(L"short.ico"), longFile = temp.File(L"long.ico");
    const std::vector<std::wstring> both = {L"--smooth", L"--png-256"};
    struct Case {
        const char *name;
        std::vector<std::wstring> options, longForm;
    };
    const auto join = [](std::vector<std::wstring> a, const std::vector<std::wstring> &b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const Case cases[] = {
        {"alone",
         {L"--windows-sizes"},
         join(FormatArgs({L"16x16@32", L"20x20@32", L"24x24@32", L"32x32@32", L"40x40@32", L"48x48@32", L"64x64@32",
                          L"96x96@32", L"128x128@32", L"256x256@32"}),
              both)},
        {"the -f formats after them, wherever given",
         join(FormatArgs({L"32x32@8"}), {L"--windows-sizes", L"-f", L"20x30@24"}),
         join(FormatArgs({L"16x16@32", L"20x20@32", L"24x24@32", L"32x32@32", L"40x40@32", L"48x48@32", L"64x64@32",
                          L"96x96@32", L"128x128@32", L"256x256@32", L"32x32@8", L"20x30@24"}),
              both)},
        {"a Windows size given with -f comes with the -f formats",
         join(FormatArgs({L"48x48@32", L"16x16@4"}), {L"--smooth", L"--windows-sizes", L"--no-transparent"}),
         join(FormatArgs({L"16x16@32", L"20x20@32", L"24x24@32", L"32x32@32", L"40x40@32", L"64x64@32", L"96x96@32",
                          L"128x128@32", L"256x256@32", L"48x48@32", L"16x16@4"}),
              join(both, {L"--no-transparent"}))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string shortBytes = IconBytes(join({picture, shortFile}, c.options), shortFile);
        const std::string longBytes = IconBytes(join({picture, longFile}, c.longForm), longFile);
        ASSERT_FALSE(shortBytes.empty());
        EXPECT_EQ(shortBytes.size(), longBytes.size());
        EXPECT_TRUE(shortBytes == longBytes) << "the two files differ";
    }

    // The file itself, read as the format says.
    const std::vector<gmtest::IcoEntry> entries = gmtest::ReadIcoDirectory(
        IconBytes({picture, shortFile, L"--windows-sizes"}, shortFile));
    const int sides[] = {16, 20, 24, 32, 40, 48, 64, 96, 128, 256};
    ASSERT_EQ(entries.size(), std::size(sides));
    const std::vector<uint8_t> pngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    for (size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(sides[i]);
        EXPECT_EQ(entries[i].width, sides[i]);
        EXPECT_EQ(entries[i].height, sides[i]);
        EXPECT_EQ(entries[i].bitCount, 32);
        ASSERT_GE(entries[i].image.size(), pngSignature.size());
        const bool png = std::equal(pngSignature.begin(), pngSignature.end(), entries[i].image.begin());
        EXPECT_EQ(png, sides[i] == 256) << "only the 256 is stored as PNG";
    }
    // The platform reads each size back.
    for (int side : sides) {
        const PlatformIcon icon = LoadFromFile(shortFile, side);
        EXPECT_EQ(icon.width, side);
        EXPECT_FALSE(icon.color.empty()) << side;
    }
}

// A size list is the long form in one argument: the same file, byte for byte.
TEST_F(CliProgram, SizeListsGiveTheLongFormsBytes) {
    const std::wstring picture = MakePicture(L"halves.png");
    const std::wstring listFile = temp.File(L"list.ico"), longFile = temp.File(L"long.ico");
    struct Case {
        std::vector<std::wstring> list, longForm;
    } cases[] = {
        {{L"-f", L"16,24,32,48,256@32", L"--png-256"},
         {L"-f", L"16x16@32", L"-f", L"24x24@32", L"-f", L"32x32@32", L"-f", L"48x48@32", L"-f", L"256x256@32",
          L"--png-256"}},
        {{L"-f", L"20,32x24@8", L"-f", L"48@4", L"--format=16,20X30@24", L"--smooth"},
         {L"-f", L"20x20@8", L"-f", L"32x24@8", L"-f", L"48x48@4", L"-f", L"16x16@24", L"-f", L"20x30@24",
          L"--smooth"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(Narrow(c.list[1]));
        std::vector<std::wstring> listArgs = {picture, listFile}, longArgs = {picture, longFile};
        listArgs.insert(listArgs.end(), c.list.begin(), c.list.end());
        longArgs.insert(longArgs.end(), c.longForm.begin(), c.longForm.end());
        const std::string fromList = IconBytes(listArgs, listFile), fromLong = IconBytes(longArgs, longFile);
        ASSERT_FALSE(fromList.empty());
        EXPECT_EQ(gmtest::ReadIcoDirectory(fromList).size(),
                  static_cast<size_t>(std::count(c.longForm.begin(), c.longForm.end(), L"-f")));
        EXPECT_TRUE(fromList == fromLong) << "the two files differ";
    }
}

// --timings and GLYPHMINT_TIMINGS print one line of stage times on standard
// error; the file and standard output are as without them.
TEST_F(CliProgram, TimingsGoToStandardErrorWhenAskedFor) {
    const std::wstring picture = MakePicture(L"halves.png");
    const std::wstring output = temp.File(L"timed.ico");
    gmtest::ScopedEnvironmentVariable none(L"GLYPHMINT_TIMINGS", nullptr);
    const std::string plain = IconBytes({picture, output, L"-f", L"16,32@32"}, output);
    ASSERT_FALSE(plain.empty());
    // The stages of this run, in order, each followed by its figure.
    const wchar_t *stages[] = {L"start", L"GDI+", L"decode", L"read", L"16x16@32", L"32x32@32", L"write", L"total"};
    const struct {
        const char *name;
        bool option;
        const wchar_t *variable;
    } cases[] = {{"neither", false, nullptr},
                 {"--timings", true, nullptr},
                 {"the variable", false, L"1"},
                 {"both", true, L"1"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        gmtest::ScopedEnvironmentVariable variable(L"GLYPHMINT_TIMINGS", c.variable);
        std::vector<std::wstring> args = {picture, output, L"-f", L"16,32@32"};
        if (c.option) args.insert(args.begin() + 1, L"--timings");
        DeleteFileW(output.c_str());
        const gmtest::ProgramRun run = RunCliProgram(args);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0u) << Narrow(run.err);
        EXPECT_EQ(run.out, L"");
        EXPECT_TRUE(gmtest::ReadFileBytes(output) == plain) << "the same file";
        if (!c.option && !c.variable) {
            EXPECT_EQ(run.err, L"");
            continue;
        }
        const std::wstring lead = L"glyphmint-cli: timings (ms): ";
        ASSERT_EQ(run.err.substr(0, lead.size()), lead) << Narrow(run.err);
        EXPECT_EQ(run.err.find(L'\n'), run.err.size() - 1) << "one line";
        size_t at = lead.size();
        for (const wchar_t *stage : stages) {
            const size_t found = run.err.find(std::wstring(stage) + L" ", at);
            ASSERT_NE(found, std::wstring::npos) << Narrow(stage) << " after " << at << " in " << Narrow(run.err);
            at = found + wcslen(stage) + 1;
            EXPECT_TRUE(iswdigit(run.err[at])) << Narrow(stage) << ": a figure follows";
        }
    }

    // The module source too, its listing alone on standard output.
    const gmtest::ProgramRun listed = RunCliProgram(
        {L"--module", gmtest::SystemModulePath(L"shell32.dll"), L"--list", L"--timings"});
    ASSERT_TRUE(listed.finished);
    EXPECT_EQ(listed.exitCode, 0u);
    EXPECT_EQ(listed.out.substr(0, 6), L"Icon [");
    const std::wstring start = L"glyphmint-cli: timings (ms): start ";
    EXPECT_EQ(listed.err.substr(0, start.size()), start) << Narrow(listed.err);
    EXPECT_NE(listed.err.find(L", GDI+ "), std::wstring::npos) << Narrow(listed.err);
}

struct ErrorCase {
    const char *name;
    std::vector<std::wstring> args;
    DWORD exitCode;
    std::wstring message;
};

// Each case fails with its exit code and one line on standard error, and leaves
// the file at output as it was.
template <size_t N> void ExpectEachFailure(const ErrorCase (&cases)[N], const std::wstring &output) {
    const std::string before = "the previous icon";
    for (const ErrorCase &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(gmtest::WriteBytes(output, before));
        const gmtest::ProgramRun run = RunCliProgram(c.args);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.err, L"glyphmint-cli: " + c.message + L"\n");
        EXPECT_EQ(run.out, L"");
        EXPECT_EQ(gmtest::ReadFileBytes(output), before) << "an existing file is left as it was";
    }
}

TEST_F(CliProgram, EachFailureHasItsMessageAndExitCode) {
    const std::wstring picture = MakePicture(L"good.png");
    const std::wstring broken = temp.File(L"broken.png");
    ASSERT_TRUE(gmtest::WriteBytes(broken, "this is not a picture"));
    const std::wstring missing = temp.File(L"missing.png");
    const std::wstring output = temp.File(L"kept.ico");
    const std::wstring noFolder = temp.File(L"no such folder\\out.ico");
    const std::wstring folder = temp.File(L"a folder");
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    // Under a megabyte on disk; one row past the limit decoded.
    const std::wstring tooLarge = temp.File(L"too large.bmp");
    const picturebytes::Bytes tooLargeBytes = picturebytes::SolidRle8Bmp(11000, 10001, 0x336699);
    ASSERT_TRUE(gmtest::WriteBytes(tooLarge, std::string(tooLargeBytes.begin(), tooLargeBytes.end())));

    const std::wstring hint = L" (see glyphmint-cli --help)";
    const ErrorCase cases[] = {
        {"no arguments", {}, 2, L"missing the picture and the output path" + hint},
        {"bad depth",
         {picture, output, L"-f", L"16x16@2"},
         2,
         L"bad format \"16x16@2\": bits must be 1, 4, 8, 16, 24 or 32" + hint},
        {"unknown option",
         {picture, output, L"-f", L"16x16@24", L"--size", L"16"},
         2,
         L"unknown option \"--size\"" + hint},
        {"a size twice in a list", {picture, output, L"-f", L"16,32,16@32"}, 2, L"format 16@32 is given twice" + hint},
        {"a list without its depth",
         {picture, output, L"-f", L"16,32"},
         2,
         L"bad format \"16,32\": expected SIZE,SIZE...@BITS, such as 16,24,48x32@32" + hint},
        {"missing picture",
         {missing, output, L"-f", L"16x16@24"},
         3,
         L"cannot read the picture \"" + missing + L"\": " + gmtest::SystemText(ERROR_FILE_NOT_FOUND)},
        {"not a picture",
         {broken, output, L"-f", L"16x16@24"},
         3,
         L"cannot read the picture \"" + broken + L"\": it is not a jpg, bmp, gif, png, tif or ico picture that can be decoded"},
        {"a folder as picture",
         {folder, output, L"-f", L"16x16@24"},
         3,
         L"cannot read the picture \"" + folder + L"\": it is a folder"},
        {"a picture larger than the limit",
         {tooLarge, output, L"-f", L"16x16@24"},
         3,
         L"cannot read the picture \"" + tooLarge +
             L"\": it is 11000 x 10001 pixels, more than the 110 megapixels (440 MB at 32 bits per pixel) Glyphmint opens"},
        {"a format too large, after a good one",
         {picture, output, L"-f", L"16x16@24", L"-f", L"50000x50000@32"},
         4,
         L"cannot build the 50000x50000 image at 32 bits: it is too large for an icon image; nothing was written"},
        {"an output folder that does not exist",
         {picture, noFolder, L"-f", L"16x16@24"},
         5,
         L"cannot write \"" + noFolder + L"\": " + gmtest::SystemText(ERROR_PATH_NOT_FOUND)},
    };
    ExpectEachFailure(cases, output);
    EXPECT_FALSE(Exists(noFolder));
}

// "-" as the output path: through a pipe come the bytes a path would hold, and
// nothing else; a file named "-" is given with its folder.
TEST_F(CliProgram, DashSendsTheIconThroughAPipe) {
    const std::wstring picture = MakePicture(L"halves.png");
    const std::wstring file = temp.File(L"file.ico");
    const std::vector<std::wstring> cases[] = {
        {L"-f", L"16x16@24", L"-f", L"48x32@8", L"--no-transparent"},
        {L"--windows-sizes"},
        {L"-f", L"32,16@4", L"--timings"},
    };
    for (const std::vector<std::wstring> &options : cases) {
        SCOPED_TRACE(Narrow(options[0] + L" " + options.back()));
        // The times on standard error leave standard output to the icon.
        const bool timed = options.back() == L"--timings";
        std::vector<std::wstring> toFile = {picture, file}, toPipe = {picture, L"-"};
        toFile.insert(toFile.end(), options.begin(), options.end() - (timed ? 1 : 0));
        toPipe.insert(toPipe.end(), options.begin(), options.end());
        const std::string fromFile = IconBytes(toFile, file);
        ASSERT_FALSE(fromFile.empty());
        const gmtest::ProgramRun run = RunCliProgram(toPipe);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0u) << Narrow(run.err);
        EXPECT_EQ(run.outBytes.size(), fromFile.size());
        EXPECT_TRUE(run.outBytes == fromFile) << "the pipe's bytes differ from the file's";
        EXPECT_EQ(run.err.substr(0, 29), timed ? L"glyphmint-cli: timings (ms): " : L"");
        if (timed) EXPECT_NE(run.err.find(L", write "), std::wstring::npos) << Narrow(run.err);
        if (timed) EXPECT_NE(run.err.find(L", stdout "), std::wstring::npos) << Narrow(run.err);
    }

    // A module's groups, as a module's file holds them.
    const std::wstring module = gmtest::SystemModulePath(L"shell32.dll");
    const std::vector<std::wstring> groups = {L"-g", L"1", L"-g", L"3"};
    std::vector<std::wstring> toFile = {L"--module", module, file}, toPipe = {L"--module", module, L"-"};
    toFile.insert(toFile.end(), groups.begin(), groups.end());
    toPipe.insert(toPipe.end(), groups.begin(), groups.end());
    const std::string fromFile = IconBytes(toFile, file);
    ASSERT_FALSE(fromFile.empty());
    const gmtest::ProgramRun run = RunCliProgram(toPipe);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u) << Narrow(run.err);
    EXPECT_TRUE(run.outBytes == fromFile) << "the pipe's bytes differ from the file's";

    // "-" after "--" is still standard output; a file named "-" has a folder before it.
    const gmtest::ProgramRun afterDashes = RunCliProgram({L"-f", L"16@24", L"--", picture, L"-"});
    EXPECT_EQ(afterDashes.exitCode, 0u) << Narrow(afterDashes.err);
    EXPECT_EQ(gmtest::ReadIcoDirectory(afterDashes.outBytes).size(), 1u);
    const std::wstring dashFile = temp.File(L"-");
    const gmtest::ProgramRun named = RunCliProgram({picture, dashFile, L"-f", L"16@24"});
    EXPECT_EQ(named.exitCode, 0u) << Narrow(named.err);
    EXPECT_TRUE(named.outBytes.empty());
    EXPECT_EQ(gmtest::ReadIcoDirectory(gmtest::ReadFileBytes(dashFile)).size(), 1u);
}

// With "-", a run that fails sends nothing to standard output: its message and
// exit code are those of any run.
TEST_F(CliProgram, DashFailuresSendNothing) {
    const std::wstring picture = MakePicture(L"good.png");
    const std::wstring missing = temp.File(L"missing.png");
    const std::wstring hint = L" (see glyphmint-cli --help)";
    const ErrorCase cases[] = {
        {"bad arguments", {picture, L"-", L"-f", L"16,16@24"}, 2, L"format 16@24 is given twice" + hint},
        {"missing picture",
         {missing, L"-", L"-f", L"16x16@24"},
         3,
         L"cannot read the picture \"" + missing + L"\": " + gmtest::SystemText(ERROR_FILE_NOT_FOUND)},
        {"a format too large, after a good one",
         {picture, L"-", L"-f", L"16x16@24", L"-f", L"50000x50000@32"},
         4,
         L"cannot build the 50000x50000 image at 32 bits: it is too large for an icon image; nothing was written"},
        {"a group the module does not have",
         {L"--module", gmtest::SystemModulePath(L"shell32.dll"), L"-", L"-g", L"1", L"-g", L"65535"},
         7,
         L"the module \"" + gmtest::SystemModulePath(L"shell32.dll") +
             L"\" has no group \"65535\" (--list shows its groups); nothing was written"},
    };
    for (const ErrorCase &c : cases) {
        SCOPED_TRACE(c.name);
        const gmtest::ProgramRun run = RunCliProgram(c.args);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.err, L"glyphmint-cli: " + c.message + L"\n");
        EXPECT_TRUE(run.outBytes.empty()) << run.outBytes.size() << " bytes on standard output";
    }
}

// A run whose standard output is a handle of the test's making (null: none,
// and no console either), standard error a file read when the run is over; or
// with a console of its own, hidden, for both.
struct HandedRun {
    bool finished = false;
    DWORD exitCode = 0, processId = 0;
    std::wstring err;
};

HandedRun RunWithOutput(const std::vector<std::wstring> &args, std::optional<HANDLE> output,
                        const std::wstring &errorFile) {
    HandedRun run;
    std::wstring command = L"\"" + CliPath() + L"\"";
    for (const std::wstring &arg : args) command += L" \"" + arg + L"\"";
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    gm::File errWriter;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    if (output) {
        const HANDLE err = CreateFileW(errorFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0,
                                       nullptr);
        if (err == INVALID_HANDLE_VALUE) return run;
        errWriter.reset(err);
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdOutput = *output;
        si.hStdError = errWriter.get();
    }
    // Without a handle given, Wine would hand a console program its console in its place.
    const DWORD flags = output && !*output ? DETACHED_PROCESS : CREATE_NO_WINDOW;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, output.has_value(), flags, nullptr, nullptr, &si,
                        &pi))
        return run;
    const gm::File process(pi.hProcess), thread(pi.hThread);
    errWriter.reset();
    run.processId = pi.dwProcessId;
    if (WaitForSingleObject(process.get(), 120000) != WAIT_OBJECT_0) {
        TerminateProcess(process.get(), 99);
        WaitForSingleObject(process.get(), 10000);
        return run;
    }
    GetExitCodeProcess(process.get(), &run.exitCode);
    run.finished = true;
    if (!output) return run;
    const std::string bytes = gmtest::ReadFileBytes(errorFile);
    run.err.resize(bytes.size());
    run.err.resize(static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()),
                                                           run.err.data(), static_cast<int>(run.err.size()))));
    return run;
}

// A pipe whose reader has gone, or no standard output at all: exit code 5 and
// why. Into a pipe the icon waited in the program's own folder, which is gone
// (the folder shared by the copies stays, and shows it was made); without
// standard output the run was refused before anything was made.
TEST_F(CliProgram, DashWithoutAReaderFailsAsAWriteDoes) {
    const std::wstring picture = MakePicture(L"good.png");

    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE reader = nullptr, writer = nullptr;
    ASSERT_TRUE(CreatePipe(&reader, &writer, &inherit, 0));
    gm::File pipeWriter(writer);
    CloseHandle(reader);

    const std::wstring lead = L"glyphmint-cli: cannot write the icon to standard output: ";
    const struct {
        const char *name;
        HANDLE output;
        const wchar_t *reason; // nullptr: the system's, whatever it is
        const wchar_t *errorFile;
        bool folderMade;
    } cases[] = {{"a pipe without a reader", pipeWriter.get(), nullptr, L"no reader.txt", true},
                 {"no standard output", nullptr, L"the program was started without one", L"none.txt", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The program's temporary folder, fresh for each run.
        const gmtest::UserTempFolder tempFolder;
        // A file of its own: the system may close the ended program's copy of the last one a little later.
        const HandedRun run = RunWithOutput({picture, L"-", L"-f", L"16,32@32"}, c.output, temp.File(c.errorFile));
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 5u) << Narrow(run.err);
        ASSERT_EQ(run.err.substr(0, lead.size()), lead) << Narrow(run.err);
        if (c.reason) EXPECT_EQ(run.err, lead + c.reason + L"\n");
        EXPECT_GT(run.err.size(), lead.size() + 2) << "a reason follows";
        EXPECT_EQ(run.err.find(L'\n'), run.err.size() - 1) << "one line";
        EXPECT_FALSE(Exists(tempFolder.OwnFolder(run.processId))) << Narrow(tempFolder.OwnFolder(run.processId));
        EXPECT_EQ(Exists(tempFolder.Path() + L"\\Glyphmint"), c.folderMade);
    }
}

// An icon's bytes are no text: a console as standard output is refused before
// the picture is even read (a missing one would be exit code 3).
TEST_F(CliProgram, DashRefusesAConsole) {
    const HandedRun run = RunWithOutput({temp.File(L"missing.png"), L"-", L"-f", L"16@24"}, std::nullopt, {});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 5u);
}

TEST_F(CliProgram, APictureAtTheLimitLoads) {
    // 110 megapixels, the most the loader takes, in the 32-bit program too.
    const std::wstring picture = temp.File(L"at the limit.bmp");
    const picturebytes::Bytes bytes = picturebytes::SolidRle8Bmp(11000, 10000, 0x336699);
    ASSERT_TRUE(gmtest::WriteBytes(picture, std::string(bytes.begin(), bytes.end())));
    const std::wstring output = temp.File(L"limit.ico");
    PlatformIcon icon;
    ASSERT_NO_FATAL_FAILURE(ConvertTo32x32At24(picture, output, icon));
    for (uint32_t p : icon.color) ASSERT_EQ(p, 0x336699u);
}

// Folders and names outside every code page, a character beyond 16 bits included.
TEST_F(CliProgram, PicturesAndIconsAtUnicodePaths) {
    const std::wstring folder = temp.File(L"d\u00e9j\u00e0 \u4e2d\u6587 \U0001F600");
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    const std::wstring picture = folder + L"\\\u00e9t\u00e9.png", output = folder + L"\\\u00ef\u00e7\u00f4ne.ico";
    ASSERT_TRUE(gmtest::WritePicture(picture, 40, 30, [](int x, int) { return x < 20 ? 0xFFFF0000u : 0xFF0000FFu; }));
    PlatformIcon icon;
    ASSERT_NO_FATAL_FAILURE(ConvertTo32x32At24(picture, output, icon));
    EXPECT_EQ(icon.color[static_cast<size_t>(16) * 32 + 4], 0xFF0000u);
    EXPECT_EQ(icon.color[static_cast<size_t>(16) * 32 + 27], 0x0000FFu);
}

TEST_F(CliProgram, AFileThatCannotBeReplacedIsLeftAsItWas) {
    // A folder stands where the file should go: the system refuses to replace it.
    const std::wstring picture = MakePicture(L"good.png");
    const std::wstring target = temp.File(L"taken.ico");
    ASSERT_TRUE(CreateDirectoryW(target.c_str(), nullptr));
    const gmtest::ProgramRun run = RunCliProgram({picture, target, L"-f", L"16x16@24"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 5u);
    const std::wstring prefix = L"glyphmint-cli: cannot write \"" + target + L"\": ";
    ASSERT_GT(run.err.size(), prefix.size() + 2) << "a reason follows the path";
    EXPECT_EQ(run.err.substr(0, prefix.size()), prefix);
    EXPECT_EQ(run.err.find(L'\n'), run.err.size() - 1) << "one line";
    // Nothing is left behind: the folder holds only the picture and the folder.
    int entries = 0;
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((temp.Path() + L"\\*").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    do {
        if (wcscmp(found.cFileName, L".") != 0 && wcscmp(found.cFileName, L"..") != 0) ++entries;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    EXPECT_EQ(entries, 2);
}

// ---- Many pictures at once (-o) ------------------------------------------------

// The pictures of a batch and the icons a single run makes of each, to hold
// the batch's files against. The pictures are of each kind the loader reads
// its own way (a JPEG through WIC, a PNG with alpha, a BMP, a GIF) and a few
// megapixels large, so that the workers convert some at the same time.
class CliBatch : public CliProgram {
protected:
    // A picture of its own: a gradient with a tint of seed, a magenta block
    // (the default transparent colour) and, when alpha, a transparent corner.
    std::wstring Picture(const std::wstring &name, int width, int height, uint32_t seed, bool alpha = false) {
        const std::wstring path = temp.File(name);
        EXPECT_TRUE(gmtest::WritePicture(path, width, height, [=](int x, int y) -> uint32_t {
            if (alpha && x < width / 4 && y < height / 4) return 0x20000000u | seed;
            if (x > width / 2 && x < width / 2 + width / 8 && y > height / 3 && y < height / 2) return 0xFFFF00FFu;
            const uint32_t r = static_cast<uint32_t>(x * 255 / width), g = static_cast<uint32_t>(y * 255 / height);
            return 0xFF000000u | ((r << 16 | g << 8 | static_cast<uint32_t>((x ^ y) & 0x3F)) ^ seed);
        }));
        return path;
    }

    // A folder in the test's folder, made now.
    std::wstring Folder(const std::wstring &name) {
        const std::wstring path = temp.File(name);
        EXPECT_TRUE(CreateDirectoryW(path.c_str(), nullptr));
        return path;
    }

    // What a single run makes of the picture with these options.
    std::string SingleRun(const std::wstring &picture, const std::vector<std::wstring> &options) {
        const std::wstring single = temp.File(L"single.ico");
        std::vector<std::wstring> args = {picture, single};
        args.insert(args.end(), options.begin(), options.end());
        return IconBytes(args, single);
    }

    // The reason a single run gives for the picture: its line on standard
    // error without the program's name and the line's end.
    std::wstring SingleRunError(const std::wstring &picture, const std::vector<std::wstring> &options) {
        std::vector<std::wstring> args = {picture, temp.File(L"single.ico")};
        args.insert(args.end(), options.begin(), options.end());
        const gmtest::ProgramRun run = RunCliProgram(args);
        EXPECT_NE(run.exitCode, 0u);
        const std::wstring lead = L"glyphmint-cli: ";
        EXPECT_EQ(run.err.substr(0, lead.size()), lead) << Narrow(run.err);
        EXPECT_EQ(run.err.find(L'\n'), run.err.size() - 1) << Narrow(run.err);
        return run.err.size() > lead.size() ? run.err.substr(lead.size(), run.err.size() - lead.size() - 1)
                                            : std::wstring();
    }

    // glyphmint-cli -o folder options... pictures...
    gmtest::ProgramRun Batch(const std::wstring &folder, const std::vector<std::wstring> &options,
                             const std::vector<std::wstring> &pictures) {
        std::vector<std::wstring> args = {L"-o", folder};
        args.insert(args.end(), options.begin(), options.end());
        args.insert(args.end(), pictures.begin(), pictures.end());
        return RunCliProgram(args);
    }
};

std::wstring Line(const std::wstring &text) { return L"glyphmint-cli: " + text + L"\n"; }

// Each picture's icon holds the bytes a single run gives it, with each set of
// formats and choices; copies of one picture (converted at the same time by
// different workers) give that picture's icon each.
TEST_F(CliBatch, EachIconHoldsTheSingleRunsBytes) {
    struct Kind {
        std::wstring picture, name;
    };
    const std::vector<Kind> kinds = {
        {Picture(L"photo.jpg", 1600, 1200, 0x102030), L"photo"},
        {Picture(L"logo.png", 400, 300, 0x00A0F0, true), L"logo"},
        {Picture(L"drawing.bmp", 900, 700, 0x305010), L"drawing"},
        {Picture(L"pen.gif", 240, 160, 0x0000FF), L"pen"},
        {Picture(L"scan.jpg", 1200, 1800, 0x405060), L"scan"},
        {Picture(L"wide.png", 2400, 300, 0x808000), L"wide"},
        {Picture(L"dot.png", 3, 2, 0xF00000), L"dot"},
    };
    std::vector<std::wstring> pictures;
    for (const Kind &kind : kinds) pictures.push_back(kind.picture);
    // Copies, each its own picture to the batch.
    const std::wstring copyFolder = Folder(L"copies");
    for (int i = 0; i < 4; ++i)
        for (size_t k : {size_t{0}, size_t{1}}) {
            const std::wstring copy = copyFolder + L"\\" + kinds[k].name + std::to_wstring(i) +
                                      (k == 0 ? L".jpg" : L".png");
            ASSERT_TRUE(CopyFileW(kinds[k].picture.c_str(), copy.c_str(), TRUE));
            pictures.push_back(copy);
        }

    const std::vector<std::wstring> sets[] = {
        {L"-f", L"16,24,32@32", L"-f", L"48@8", L"-f", L"20x30@4", L"-f", L"64@1", L"-f", L"40@16", L"-f", L"24@24"},
        {L"--windows-sizes", L"--keep-proportions", L"--transparent", L"102030"},
        {L"--smooth", L"--no-transparent", L"-f", L"16,32,48@32", L"-f", L"32@8", L"-f", L"16@4", L"-f", L"256@32",
         L"--png-256"},
    };
    int set = 0;
    for (const std::vector<std::wstring> &options : sets) {
        SCOPED_TRACE(Narrow(options[0] + L" " + options[1]));
        const std::wstring folder = Folder(L"icons" + std::to_wstring(set++));
        const gmtest::ProgramRun run = Batch(folder, options, pictures);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0u) << Narrow(run.err);
        EXPECT_EQ(run.err, L"");
        EXPECT_EQ(run.out, L"");

        std::vector<std::wstring> wanted;
        for (const Kind &kind : kinds) {
            SCOPED_TRACE(Narrow(kind.name));
            const std::string single = SingleRun(kind.picture, options);
            ASSERT_FALSE(single.empty());
            EXPECT_TRUE(gmtest::ReadFileBytes(folder + L"\\" + kind.name + L".ico") == single) << "differs";
            wanted.push_back(kind.name + L".ico");
            if (kind.name != L"photo" && kind.name != L"logo") continue;
            for (int i = 0; i < 4; ++i) {
                const std::wstring copy = kind.name + std::to_wstring(i) + L".ico";
                EXPECT_TRUE(gmtest::ReadFileBytes(folder + L"\\" + copy) == single) << Narrow(copy) << " differs";
                wanted.push_back(copy);
            }
        }
        // Nothing else is left behind: no temporary file of a worker.
        std::sort(wanted.begin(), wanted.end());
        EXPECT_EQ(gmtest::FolderEntries(folder), wanted);
    }

    // --timings: the batch's stages on the first line (then its workers and
    // its picture, TimingsShowTheWorkersAndPicturesRunningAtOnce), the icons as they were.
    const std::wstring folder = temp.File(L"icons0");
    const std::string before = gmtest::ReadFileBytes(folder + L"\\photo.ico");
    std::vector<std::wstring> timed = sets[0];
    timed.insert(timed.end(), {L"--timings", L"--force"});
    const gmtest::ProgramRun run = Batch(folder, timed, {kinds[0].picture});
    EXPECT_EQ(run.exitCode, 0u) << Narrow(run.err);
    const std::wstring lead = L"glyphmint-cli: timings (ms): start ";
    EXPECT_EQ(run.err.substr(0, lead.size()), lead) << Narrow(run.err);
    EXPECT_NE(run.err.find(L", pictures "), std::wstring::npos) << Narrow(run.err);
    EXPECT_LT(run.err.find(L", pictures "), run.err.find(L'\n')) << "on the first line";
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), L'\n'), 3) << "the workers and the one picture follow";
    EXPECT_TRUE(gmtest::ReadFileBytes(folder + L"\\photo.ico") == before);
}

// A picture that cannot be converted is told, with the line a single run
// gives after its path; the others are still made. The exit code is the
// failures' own when they share it, 8 when they do not.
TEST_F(CliBatch, APictureThatFailsIsToldAndTheOthersAreMade) {
    const std::wstring first = Picture(L"first.png", 300, 200, 0x000040);
    const std::wstring missing = temp.File(L"missing.png");
    const std::wstring broken = temp.File(L"broken.jpg");
    ASSERT_TRUE(gmtest::WriteBytes(broken, "this is not a picture"));
    const std::wstring folderPicture = Folder(L"a folder.png");
    const std::wstring last = Picture(L"last.jpg", 800, 600, 0x400000);
    const std::vector<std::wstring> options = {L"-f", L"16,32@32", L"-f", L"48@8"};

    const std::wstring out = Folder(L"icons");
    const gmtest::ProgramRun run = Batch(out, options, {first, missing, broken, folderPicture, last});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 3u) << "every failure is a picture that cannot be read";
    EXPECT_EQ(run.err, Line(missing + L": " + SingleRunError(missing, options)) +
                           Line(broken + L": " + SingleRunError(broken, options)) +
                           Line(folderPicture + L": " + SingleRunError(folderPicture, options)));
    EXPECT_EQ(run.out, L"");
    EXPECT_EQ(gmtest::FolderEntries(out), (std::vector<std::wstring>{L"first.ico", L"last.ico"}));
    EXPECT_TRUE(gmtest::ReadFileBytes(out + L"\\first.ico") == SingleRun(first, options));
    EXPECT_TRUE(gmtest::ReadFileBytes(out + L"\\last.ico") == SingleRun(last, options));

    // The same again: first.ico is there now (5), the others fail as before (3).
    const gmtest::ProgramRun again = Batch(out, options, {missing, first});
    ASSERT_TRUE(again.finished);
    EXPECT_EQ(again.exitCode, 8u) << Narrow(again.err);
    EXPECT_EQ(again.err, Line(missing + L": " + SingleRunError(missing, options)) +
                             Line(first + L": \"" + out +
                                  L"\\first.ico\" already exists and was left as it was (--force replaces it)"));
}

// Without --force an icon already in the folder keeps its bytes and its
// picture is told; with it, the icon is replaced. A single run replaces its
// output file either way, as it always has.
TEST_F(CliBatch, AnIconAlreadyThereIsReplacedOnlyWithForce) {
    const std::wstring a = Picture(L"a.png", 120, 90, 0x111111), b = Picture(L"b.jpg", 640, 480, 0x222222),
                       c = Picture(L"c.gif", 50, 70, 0x333333);
    const std::vector<std::wstring> options = {L"-f", L"32@32", L"-f", L"16@8"};
    const std::wstring out = Folder(L"icons");
    const std::string byHand = "an icon made by hand";
    ASSERT_TRUE(gmtest::WriteBytes(out + L"\\a.ico", byHand));
    ASSERT_TRUE(gmtest::WriteBytes(out + L"\\B.ico", byHand + " too"));

    const gmtest::ProgramRun kept = Batch(out, options, {a, b, c});
    ASSERT_TRUE(kept.finished);
    EXPECT_EQ(kept.exitCode, 5u);
    const std::wstring leftAsItWas = L"\" already exists and was left as it was (--force replaces it)";
    EXPECT_EQ(kept.err,
              Line(a + L": \"" + out + L"\\a.ico" + leftAsItWas) + Line(b + L": \"" + out + L"\\b.ico" + leftAsItWas));
    EXPECT_EQ(gmtest::ReadFileBytes(out + L"\\a.ico"), byHand);
    EXPECT_EQ(gmtest::ReadFileBytes(out + L"\\B.ico"), byHand + " too");
    EXPECT_TRUE(gmtest::ReadFileBytes(out + L"\\c.ico") == SingleRun(c, options));

    std::vector<std::wstring> forced = options;
    forced.push_back(L"--force");
    const gmtest::ProgramRun replaced = Batch(out, forced, {a, b, c});
    ASSERT_TRUE(replaced.finished);
    EXPECT_EQ(replaced.exitCode, 0u) << Narrow(replaced.err);
    EXPECT_EQ(replaced.err, L"");
    EXPECT_TRUE(gmtest::ReadFileBytes(out + L"\\a.ico") == SingleRun(a, options));
    EXPECT_TRUE(gmtest::ReadFileBytes(out + L"\\b.ico") == SingleRun(b, options));
    EXPECT_TRUE(gmtest::ReadFileBytes(out + L"\\c.ico") == SingleRun(c, options));

    // A single run over a file: replaced, without --force.
    const std::wstring output = temp.File(L"single over.ico");
    ASSERT_TRUE(gmtest::WriteBytes(output, byHand));
    std::vector<std::wstring> args = {a, output};
    args.insert(args.end(), options.begin(), options.end());
    const gmtest::ProgramRun single = RunCliProgram(args);
    EXPECT_EQ(single.exitCode, 0u) << Narrow(single.err);
    EXPECT_TRUE(gmtest::ReadFileBytes(output) == SingleRun(a, options));
}

// --timings in a batch: after the stages, the workers it started (one a core,
// at most one a picture) and, for each picture, the worker that took it and
// when it started and ended. On more than one core the pictures run at once:
// two of them, on two workers, overlap.
TEST_F(CliBatch, TimingsShowTheWorkersAndPicturesRunningAtOnce) {
    std::vector<std::wstring> pictures;
    for (int i = 0; i < 6; ++i)
        pictures.push_back(Picture(L"p" + std::to_wstring(i) + L".jpg", 1600, 1200, 0x010101u * (i + 1)));
    const std::wstring out = Folder(L"icons");
    const gmtest::ProgramRun run = Batch(out, {L"-f", L"16,32,48,256@32", L"--timings"}, pictures);
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0u) << Narrow(run.err);

    std::vector<std::wstring> lines;
    for (size_t at = 0, end; (end = run.err.find(L'\n', at)) != std::wstring::npos; at = end + 1)
        lines.push_back(run.err.substr(at, end - at));
    const std::wstring lead = L"glyphmint-cli: timings (ms): ";
    ASSERT_EQ(lines.size(), 2 + pictures.size()) << Narrow(run.err);
    for (const std::wstring &line : lines) ASSERT_EQ(line.substr(0, lead.size()), lead) << Narrow(line);
    EXPECT_NE(lines[0].find(L"pictures "), std::wstring::npos) << Narrow(lines[0]);
    const size_t cores = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
    const size_t workers = std::min(cores, pictures.size());
    EXPECT_EQ(lines[1], lead + L"workers " + std::to_wstring(workers));

    struct Run {
        unsigned worker;
        double start, end;
    };
    std::vector<Run> runs;
    for (size_t i = 0; i < pictures.size(); ++i) {
        const std::wstring &line = lines[2 + i];
        const std::wstring named = lead + pictures[i] + L": worker ";
        ASSERT_EQ(line.substr(0, named.size()), named) << "the pictures in the order given: " << Narrow(line);
        Run r{};
        ASSERT_EQ(swscanf(line.c_str() + named.size(), L"%u, %lf to %lf", &r.worker, &r.start, &r.end), 3)
            << Narrow(line);
        EXPECT_GE(r.worker, 1u);
        EXPECT_LE(r.worker, workers);
        EXPECT_LE(r.start, r.end);
        runs.push_back(r);
    }
    // On one core nothing runs at once, and the rest holds as it is.
    if (workers < 2) return;
    bool overlap = false;
    for (const Run &a : runs)
        for (const Run &b : runs)
            overlap = overlap || (a.worker != b.worker && a.start < b.end && b.start < a.end);
    EXPECT_TRUE(overlap) << "no two pictures ran at once: " << Narrow(run.err);
}

// The look for an icon already there and the write are one: an icon that
// someone makes in between (here the test, from the batch's hook point
// between them) is kept and told as one that was there, never replaced;
// with --force it is replaced. No file of the run is left beside the icons.
TEST_F(CliBatch, AnIconMadeBetweenTheCheckAndTheWriteIsKept) {
    const std::wstring a = Picture(L"a.png", 120, 90, 0x111111), b = Picture(L"b.png", 60, 40, 0x222222);
    const std::wstring out = Folder(L"icons");
    const std::string meanwhile = "an icon made meanwhile";
    struct HookRemoved {
        ~HookRemoved() { SetBatchCheckedHook({}); }
    } removed;
    SetBatchCheckedHook([&](const std::wstring &icon) {
        if (icon == out + L"\\a.ico") gmtest::WriteBytes(icon, meanwhile);
    });
    for (const bool force : {false, true}) {
        SCOPED_TRACE(force ? "--force" : "without --force");
        DeleteFileW((out + L"\\a.ico").c_str());
        DeleteFileW((out + L"\\b.ico").c_str());
        std::vector<std::wstring> args = {L"-o", out, a, b, L"-f", L"16@32"};
        if (force) args.push_back(L"--force");
        const CliParseResult parsed = ParseCliArguments(args);
        ASSERT_TRUE(parsed.ok()) << Narrow(parsed.error);
        std::vector<std::wstring> lines;
        const int code = RunBatch(parsed.options, [&](const std::wstring &line) { lines.push_back(line); });
        EXPECT_TRUE(gmtest::ReadFileBytes(out + L"\\b.ico") == SingleRun(b, {L"-f", L"16@32"}));
        EXPECT_EQ(gmtest::FolderEntries(out), (std::vector<std::wstring>{L"a.ico", L"b.ico"}));
        if (force) {
            EXPECT_EQ(code, 0) << (lines.empty() ? "" : Narrow(lines[0]));
            EXPECT_TRUE(gmtest::ReadFileBytes(out + L"\\a.ico") == SingleRun(a, {L"-f", L"16@32"}));
            continue;
        }
        EXPECT_EQ(code, 5);
        EXPECT_EQ(gmtest::ReadFileBytes(out + L"\\a.ico"), meanwhile);
        EXPECT_EQ(lines, std::vector<std::wstring>{
                             a + L": \"" + out + L"\\a.ico\" already exists and was left as it was (--force replaces it)"});
    }
}

// Of pictures whose icons have one name (letters compared as the file system
// compares them), the first given is converted and each other one is told,
// --force or not.
TEST_F(CliBatch, OfPicturesWithOneNameOnlyTheFirstIsConverted) {
    const std::wstring first = Folder(L"one") + L"\\logo.png", second = Folder(L"two") + L"\\LOGO.jpg";
    ASSERT_TRUE(gmtest::WriteSolidPicture(first, 64, 64, 0xFFFF0000u));
    ASSERT_TRUE(gmtest::WriteSolidPicture(second, 64, 64, 0xFF0000FFu));
    const std::wstring third = Picture(L"logo.bmp", 64, 64, 0x00FF00), other = Picture(L"other.png", 30, 30, 0);
    const std::vector<std::wstring> options = {L"-f", L"16,32@24"};
    const std::wstring out = Folder(L"icons");
    for (const bool force : {false, true}) {
        SCOPED_TRACE(force ? "--force" : "without --force");
        std::vector<std::wstring> given = options;
        if (force) given.push_back(L"--force");
        const gmtest::ProgramRun run = Batch(out, given, {first, second, other, third});
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 5u);
        const std::wstring taken = L" is already the icon of \"" + first +
                                   L"\", given earlier; this picture was not converted";
        EXPECT_EQ(run.err, Line(second + L": \"" + out + L"\\LOGO.ico\"" + taken) +
                               Line(third + L": \"" + out + L"\\logo.ico\"" + taken));
        EXPECT_EQ(gmtest::FolderEntries(out), (std::vector<std::wstring>{L"logo.ico", L"other.ico"}));
        EXPECT_TRUE(gmtest::ReadFileBytes(out + L"\\logo.ico") == SingleRun(first, options)) << "the first picture's";
        EXPECT_TRUE(gmtest::ReadFileBytes(out + L"\\other.ico") == SingleRun(other, options));
    }
}

// A folder that is missing or is a file: one line, exit code 5, no picture read
// and nothing made, not even the folder.
TEST_F(CliBatch, TheFolderMustExist) {
    const std::wstring picture = Picture(L"a.png", 40, 40, 0x123456);
    const std::wstring missingPicture = temp.File(L"missing.png");
    const std::wstring file = temp.File(L"a file");
    ASSERT_TRUE(gmtest::WriteBytes(file, "not a folder"));
    const struct {
        const char *name;
        std::wstring folder, reason;
    } cases[] = {
        {"missing", temp.File(L"no such folder"), gmtest::SystemText(ERROR_FILE_NOT_FOUND)},
        {"its parent missing", temp.File(L"no such\\folder"), gmtest::SystemText(ERROR_PATH_NOT_FOUND)},
        {"a file", file, L"it is not a folder"},
    };
    const std::vector<std::wstring> before = gmtest::FolderEntries(temp.Path());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const gmtest::ProgramRun run = Batch(c.folder, {L"-f", L"16@32"}, {picture, missingPicture});
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 5u);
        EXPECT_EQ(run.err, Line(L"cannot write icons into \"" + c.folder + L"\": " + c.reason));
        EXPECT_EQ(gmtest::FolderEntries(temp.Path()), before) << "nothing made";
    }
    EXPECT_EQ(gmtest::ReadFileBytes(file), "not a folder");
}

// ---- The same file as the main window -----------------------------------------

// One format as a user chooses it: a depth radio, then a size box or a custom size.
struct Choice {
    int bits, width, height;
};

enum class Transparency { Default, None, Chosen };

struct SameFileCase {
    const char *name;
    const wchar_t *pictureName;
    std::vector<Choice> choices; // in the order the user makes them
    Transparency transparency;
    bool smooth = false; // "Smooth scaling", --smooth
    bool png256 = false; // "PNG for 256×256", --png-256
    bool keep = false;   // "Keep proportions", --keep-proportions
};

class CliAndWindow : public MainDialogTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(Exists(CliPath()));
        MainDialogTest::SetUp();
    }

    void Choose(const Choice &c) {
        const int radio = c.bits == 1    ? IDC_BITS_1
                          : c.bits == 4  ? IDC_BITS_4
                          : c.bits == 8  ? IDC_BITS_8
                          : c.bits == 16 ? IDC_BITS_16
                          : c.bits == 24 ? IDC_BITS_24
                                         : IDC_BITS_32;
        ASSERT_TRUE(gmtest::ClickButton(wnd, radio));
        const int sides[] = {16, 20, 24, 32, 64, 128};
        for (int i = 0; i < 6; ++i) {
            if (c.width == sides[i] && c.height == sides[i]) {
                ASSERT_TRUE(gmtest::ClickButton(wnd, IDC_SIZE_16 + i));
                return;
            }
        }
        if (!Checked(IDC_SIZE_CUSTOM)) {
            ASSERT_TRUE(gmtest::ClickButton(wnd, IDC_SIZE_CUSTOM));
        }
        gmtest::TypeText(Item(IDC_CUSTOM_WIDTH), std::to_wstring(c.width));
        gmtest::TypeText(Item(IDC_CUSTOM_HEIGHT), std::to_wstring(c.height));
        ASSERT_TRUE(gmtest::ClickButton(wnd, IDC_ADD_SIZE));
    }

    // Picks a colour with the swatch beside the Transparent Color box.
    void PickColour(COLORREF colour) {
        RECT c;
        GetWindowRect(Item(IDC_TRANSPARENT), &c);
        MapWindowPoints(nullptr, wnd, reinterpret_cast<POINT *>(&c), 2);
        const int side = c.bottom - c.top;
        const POINT inside = {c.right + 4 + side / 2, c.top + side / 2};
        RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        gmtest::DialogAnswerer answer(wnd, gmtest::DialogAnswerer::AnswerColor(colour));
        gmtest::ClickAt(wnd, inside);
        ASSERT_TRUE(answer.Finish());
        ASSERT_EQ(dlg.TransparentColor(), colour);
    }

    // Saves the case's choices from the window and runs the command line with the
    // same picture, colour and formats; the two files' bytes, window first.
    void SaveBoth(const SameFileCase &c, std::string &fromWindow, std::string &fromCli) {
        const std::wstring picture = temp.File(c.pictureName);
        // A new source also clears the formats of the case before.
        dlg.ChangeSource([&](CImage &image) { image.Load(picture.c_str()); });
        ASSERT_FALSE(dlg.SourceImage().IsNull());

        std::vector<std::wstring> args = {picture, temp.File(L"cli.ico")};
        // The box is checked at start; a click toggles it.
        if ((c.transparency == Transparency::None) == Checked(IDC_TRANSPARENT)) {
            ASSERT_TRUE(gmtest::ClickButton(wnd, IDC_TRANSPARENT));
        }
        if (c.transparency == Transparency::None) args.push_back(L"--no-transparent");
        if (c.transparency == Transparency::Chosen) {
            PickColour(kChosenGreen);
            args.insert(args.end(), {L"--transparent", L"0AC81E"});
        } else if (dlg.TransparentColor() != RGB(255, 0, 255)) {
            PickColour(RGB(255, 0, 255));
        }

        // The build choices keep their state from case to case.
        const struct {
            int id;
            bool wanted;
            const wchar_t *option;
        } boxes[] = {{IDC_SMOOTH_SCALING, c.smooth, L"--smooth"},
                     {IDC_PNG_256, c.png256, L"--png-256"},
                     {IDC_KEEP_PROPORTIONS, c.keep, L"--keep-proportions"}};
        for (const auto &box : boxes) {
            if (Checked(box.id) != box.wanted) {
                ASSERT_TRUE(gmtest::ClickButton(wnd, box.id));
            }
            if (box.wanted) args.push_back(box.option);
        }

        for (const Choice &choice : c.choices) Choose(choice);
        // The window writes the most recent choice first: the command line names them in file order.
        for (auto it = c.choices.rbegin(); it != c.choices.rend(); ++it) {
            args.push_back(L"-f");
            args.push_back(std::to_wstring(it->width) + L"x" + std::to_wstring(it->height) + L"@" +
                           std::to_wstring(it->bits));
        }

        const std::wstring windowFile = temp.File(L"window.ico");
        gmtest::TypeText(Item(IDC_SAVE_PATH), windowFile);
        ASSERT_TRUE(gmtest::ClickButton(wnd, IDC_SAVE_ICON));
        ASSERT_TRUE(gmtest::WaitFor([&] { return Exists(windowFile); }));

        const gmtest::ProgramRun run = RunCliProgram(args);
        ASSERT_TRUE(run.finished);
        ASSERT_EQ(run.exitCode, 0u) << Narrow(run.err);

        fromWindow = gmtest::ReadFileBytes(windowFile);
        fromCli = gmtest::ReadFileBytes(args[1]);
        DeleteFileW(windowFile.c_str());
        DeleteFileW(args[1].c_str());
    }

    static constexpr COLORREF kChosenGreen = RGB(10, 200, 30);
    gmtest::TempDir temp;
};

// Bands of red, blue, magenta, green and light grey, so every transparency case has holes to make.
uint32_t Bands(int x, int y) {
    const uint32_t colours[] = {0xFFFF0000u, 0xFF0000FFu, 0xFFFF00FFu, 0xFF0AC81Eu, 0xFFF0F0F0u};
    return colours[(x / 13 + y / 17) % 5];
}

TEST_F(CliAndWindow, SameChoicesInTheSameOrderGiveTheSameBytes) {
    const SameFileCase cases[] = {
        {"two depths, the newest row first", L"bands.png", {{24, 16, 16}, {32, 32, 32}}, Transparency::Default},
        {"every depth, custom sizes, a jpeg, no transparent colour",
         L"bands.jpg",
         {{8, 20, 30}, {1, 16, 16}, {4, 24, 24}, {16, 64, 64}, {32, 128, 128}, {24, 32, 32}, {8, 48, 48}},
         Transparency::None},
        {"a colour picked in the window",
         L"bands.bmp",
         {{32, 32, 32}, {8, 20, 20}, {24, 37, 23}},
         Transparency::Chosen},
        {"smooth scaling at every depth",
         L"bands.png",
         {{1, 16, 16}, {4, 24, 24}, {8, 20, 30}, {16, 32, 32}, {24, 48, 48}, {32, 64, 64}},
         Transparency::Default,
         true},
        {"PNG for 256x256", L"bands.png", {{24, 32, 32}, {32, 256, 256}}, Transparency::Default, false, true},
        {"both choices, a colour picked",
         L"bands.jpg",
         {{32, 256, 256}, {8, 24, 24}, {32, 16, 16}},
         Transparency::Chosen,
         true,
         true},
        {"proportions kept at every depth, wide and tall sizes",
         L"bands.png",
         {{1, 16, 16}, {4, 24, 24}, {8, 20, 30}, {16, 32, 32}, {24, 48, 16}, {32, 64, 64}},
         Transparency::Default,
         false,
         false,
         true},
        {"proportions kept, smooth, PNG for 256x256, a colour picked",
         L"bands.bmp",
         {{32, 256, 256}, {8, 24, 24}, {32, 37, 23}, {16, 32, 32}},
         Transparency::Chosen,
         true,
         true,
         true},
    };
    const std::string pngSignature = "\x89PNG\r\n\x1a\n";
    for (const SameFileCase &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(gmtest::WritePicture(temp.File(c.pictureName), 150, 110, Bands));
        std::string fromWindow, fromCli;
        SaveBoth(c, fromWindow, fromCli);
        if (HasFatalFailure()) return;
        ASSERT_EQ(gmtest::ReadIcoDirectory(fromWindow).size(), c.choices.size());
        EXPECT_EQ(fromCli.size(), fromWindow.size());
        EXPECT_TRUE(fromCli == fromWindow) << "the two files differ";
        EXPECT_EQ(fromWindow.find(pngSignature) != std::string::npos, c.png256) << "a 256x256 image stored as PNG";
    }
}

TEST_F(CliAndWindow, WindowsSizesAndARowsOwnPictureGiveTheSameBytes) {
    const std::wstring picture = temp.File(L"bands.png"), own = temp.File(L"own.png");
    ASSERT_TRUE(gmtest::WritePicture(picture, 150, 110, Bands));
    ASSERT_TRUE(
        gmtest::WritePicture(own, 20, 20, [](int x, int y) { return (x * y) % 7 ? 0xFF3060C0u : 0x80FFFF00u; }));

    // The window: 24x24 at 8 bits from a picture of its own, then Windows Sizes.
    dlg.ChangeSource([&](CImage &image) { image.Load(picture.c_str()); });
    ASSERT_FALSE(dlg.SourceImage().IsNull());
    Choose({8, 24, 24});
    ASSERT_TRUE(gmtest::ClickButton(wnd, IDC_WINDOWS_SIZES));
    HWND list = Item(IDC_FORMAT_LIST);
    const int last = ListView_GetItemCount(list) - 1;
    ASSERT_EQ(last, 10);
    LVITEMW state{};
    state.stateMask = state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(last), reinterpret_cast<LPARAM>(&state));
    {
        gmtest::DialogAnswerer answer(wnd, gmtest::DialogAnswerer::AnswerOpenFile(own));
        SendMessageW(Item(IDC_PICTURE_FOR_SIZE), BM_CLICK, 0, 0);
        ASSERT_TRUE(answer.Finish());
    }
    const std::wstring windowFile = temp.File(L"window.ico");
    gmtest::TypeText(Item(IDC_SAVE_PATH), windowFile);
    ASSERT_TRUE(gmtest::ClickButton(wnd, IDC_SAVE_ICON));
    ASSERT_TRUE(gmtest::WaitFor([&] { return Exists(windowFile); }));

    const std::wstring cliFile = temp.File(L"cli.ico");
    const gmtest::ProgramRun run = RunCliProgram({picture, cliFile, L"--windows-sizes", L"-f", L"24x24@8=" + own});
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0u) << Narrow(run.err);
    const std::string fromWindow = gmtest::ReadFileBytes(windowFile), fromCli = gmtest::ReadFileBytes(cliFile);
    ASSERT_EQ(gmtest::ReadIcoDirectory(fromWindow).size(), 11u);
    EXPECT_TRUE(fromCli == fromWindow) << "the two files differ";

    // A picture of a format's own that cannot be read is the picture's error.
    const std::wstring missing = temp.File(L"missing.png");
    const gmtest::ProgramRun bad = RunCliProgram({picture, cliFile, L"-f", L"16x16@32=" + missing});
    ASSERT_TRUE(bad.finished);
    EXPECT_EQ(bad.exitCode, 3u);
    EXPECT_EQ(bad.err, L"glyphmint-cli: cannot read the picture \"" + missing + L"\": " +
                           gmtest::SystemText(ERROR_FILE_NOT_FOUND) + L"\n");
}

// FNV-1a over the whole file: a short, stable name for its exact bytes.
uint64_t Fnv1a(const std::string &bytes) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (char c : bytes) {
        hash ^= static_cast<uint8_t>(c);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::string Hex(uint64_t value) {
    char text[17];
    snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

struct KnownFile {
    SameFileCase choices;
    std::function<uint32_t(int, int)> picture;
    int width, height;
    size_t size;
    const char *fnv1a;
};

// Files the window and the command line wrote for these choices, kept as their
// size and hash: any change of the bytes written, on either road, shows here.
TEST_F(CliAndWindow, FilesKeepTheirKnownBytes) {
    // Alpha that fades across the picture: the left part is transparent in every image.
    auto faded = [](int x, int y) {
        const uint32_t alpha = static_cast<uint32_t>(x * 255 / 47);
        return alpha << 24 | (Bands(x, y) & 0xFFFFFFu);
    };
    // A picture smaller than most images: every one is scaled up.
    auto tiny = [](int x, int y) { return (x + y) % 3 == 0 ? 0xFFFF00FFu : 0xFF204080u; };
    const KnownFile cases[] = {
        {{"every depth at the box sizes, magenta",
          L"bands.png",
          {{1, 16, 16}, {4, 20, 20}, {8, 24, 24}, {16, 32, 32}, {24, 64, 64}, {32, 128, 128}},
          Transparency::Default},
         Bands,
         150,
         110,
         85118,
         "23281449c46de322"},
        {{"custom sizes and no transparent colour",
          L"bands.bmp",
          {{24, 20, 30}, {8, 37, 23}, {32, 1, 1}, {1, 33, 7}, {4, 16, 16}},
          Transparency::None},
         Bands,
         150,
         110,
         4718,
         "48a73c88fb719046"},
        {{"a colour picked in the window",
          L"bands.gif",
          {{32, 32, 32}, {8, 20, 20}, {16, 48, 48}, {4, 24, 24}},
          Transparency::Chosen},
         Bands,
         150,
         110,
         11398,
         "2633e64d2705f542"},
        {{"a picture with alpha", L"faded.png", {{32, 48, 48}, {24, 16, 16}, {8, 32, 32}}, Transparency::Default},
         faded,
         48,
         40,
         12782,
         "2f94a09aab615d2e"},
        {{"a tiny picture scaled up", L"tiny.png", {{1, 64, 64}, {24, 128, 128}, {16, 17, 19}}, Transparency::Default},
         tiny,
         5,
         3,
         53166,
         "cb891516b446ad9a"},
    };
    for (const KnownFile &c : cases) {
        SCOPED_TRACE(c.choices.name);
        ASSERT_TRUE(gmtest::WritePicture(temp.File(c.choices.pictureName), c.width, c.height, c.picture));
        std::string fromWindow, fromCli;
        SaveBoth(c.choices, fromWindow, fromCli);
        if (HasFatalFailure()) return;
        EXPECT_EQ(fromWindow.size(), c.size) << "window";
        EXPECT_EQ(Hex(Fnv1a(fromWindow)), c.fnv1a) << "window";
        EXPECT_EQ(fromCli.size(), c.size) << "command line";
        EXPECT_EQ(Hex(Fnv1a(fromCli)), c.fnv1a) << "command line";
    }
}

// ---- The module source, against the window ------------------------------------

class CliAndWindowModule : public ModuleSourceTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(Exists(CliPath()));
        ModuleSourceTest::SetUp();
    }

    // The rows glyphmint-cli --list prints.
    std::vector<std::wstring> ListedRows(const std::wstring &path) {
        const gmtest::ProgramRun run = RunCliProgram({L"--module", path, L"--list"});
        EXPECT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0u) << Narrow(run.err);
        EXPECT_EQ(run.err, L"");
        std::vector<std::wstring> rows;
        size_t start = 0;
        for (size_t end; (end = run.out.find(L'\n', start)) != std::wstring::npos; start = end + 1)
            rows.push_back(run.out.substr(start, end - start));
        EXPECT_EQ(start, run.out.size()) << "every row ends its line";
        return rows;
    }
};

TEST_F(CliAndWindowModule, ListsTheRowsTheWindowShows) {
    for (const std::wstring &path : {module, gmtest::SystemModulePath(L"shell32.dll")}) {
        SCOPED_TRACE(Narrow(path));
        ASSERT_TRUE(OpenModule(path));
        const std::vector<std::wstring> shown = ModuleRows();
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(ListedRows(path), shown);
    }
}

TEST_F(CliAndWindowModule, WritesTheGroupsGivenAsTheWindowSavesTheRowsChosen) {
    ASSERT_TRUE(OpenModule(module));
    const wchar_t *rows[] = {L"Icon [10]", L"Icon [MAINICON]", L"Icon [2]", L"Icon [10]"};
    for (const wchar_t *row : rows) ASSERT_TRUE(ChooseRow(row));
    const std::wstring windowFile = temp.File(L"window.ico");
    Save(windowFile);
    ASSERT_TRUE(Exists(windowFile));

    const std::wstring cliFile = temp.File(L"cli.ico");
    const gmtest::ProgramRun run = RunCliProgram(
        {L"--module", module, cliFile, L"-g", L"10", L"-g", L"mainicon", L"-g", L"Icon [2]", L"-g", L"#10"});
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0u) << Narrow(run.err);
    EXPECT_EQ(run.out, L"");
    EXPECT_EQ(gmtest::ReadIcoDirectory(gmtest::ReadFileBytes(cliFile)).size(), 3u + 2 + 3 + 3);
    EXPECT_TRUE(gmtest::ReadFileBytes(cliFile) == gmtest::ReadFileBytes(windowFile)) << "the two files differ";
}

// The module's path reaches the argument parser as UTF-8 and must come back as it was.
TEST_F(CliAndWindowModule, AModuleAtAUnicodePathGivesWhatItGivesElsewhere) {
    const std::wstring folder = temp.File(L"\u4e2d\u6587 \U0001F600");
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    const std::wstring copy = folder + L"\\d\u00e9j\u00e0.dll";
    ASSERT_TRUE(CopyFileW(module.c_str(), copy.c_str(), FALSE));
    const std::vector<std::wstring> rows = ListedRows(module);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(ListedRows(copy), rows);

    const std::wstring fromAscii = temp.File(L"ascii.ico"), fromUnicode = folder + L"\\\u00ef\u00e7\u00f4ne.ico";
    for (const auto &[path, output] : {std::pair{module, fromAscii}, std::pair{copy, fromUnicode}}) {
        const gmtest::ProgramRun run = RunCliProgram({L"--module=" + path, output, L"-g", L"MAINICON", L"-g", L"2"});
        ASSERT_TRUE(run.finished);
        ASSERT_EQ(run.exitCode, 0u) << Narrow(run.err);
    }
    const std::string bytes = gmtest::ReadFileBytes(fromAscii);
    EXPECT_EQ(gmtest::ReadIcoDirectory(bytes).size(), 2u + 3);
    EXPECT_TRUE(gmtest::ReadFileBytes(fromUnicode) == bytes);
}

TEST_F(CliAndWindowModule, EachModuleFailureHasItsMessageAndExitCode) {
    const std::wstring missing = temp.File(L"missing.dll");
    // A pipe carries UTF-8, which has no lone surrogate: the message shows U+FFFD in its place.
    const std::wstring missingLone = temp.File(L"missing\xDC00.dll"),
                       missingLoneShown = temp.File(L"missing\xFFFD.dll");
    const std::wstring notModule = temp.File(L"notes.dll");
    ASSERT_TRUE(gmtest::WriteBytes(notModule, std::string(2048, 'x')));
    const std::wstring output = temp.File(L"kept.ico");
    const std::wstring nothingWritten = L"; nothing was written";
    const ErrorCase cases[] = {
        {"missing module",
         {L"--module", missing, L"--list"},
         6,
         L"cannot read the module \"" + missing + L"\": " + gmtest::SystemText(ERROR_FILE_NOT_FOUND)},
        {"missing module with a lone surrogate in its name",
         {L"--module", missingLone, L"--list"},
         6,
         L"cannot read the module \"" + missingLoneShown + L"\": " + gmtest::SystemText(ERROR_FILE_NOT_FOUND)},
        {"a folder as module",
         {L"--module", temp.Path(), output, L"-g", L"1"},
         6,
         L"cannot read the module \"" + temp.Path() + L"\": it is a folder"},
        {"not a module",
         {L"--module", notModule, L"--list"},
         6,
         L"cannot read the module \"" + notModule + L"\": it is not an exe, dll or ocx module that can be read"},
        {"a group the module does not have, after a good one",
         {L"--module", module, output, L"-g", L"10", L"-g", L"11"},
         7,
         L"the module \"" + module + L"\" has no group \"11\" (--list shows its groups)" + nothingWritten},
        {"a damaged group",
         {L"--module", module, output, L"-g", L"BADGROUP"},
         7,
         L"cannot read the group \"BADGROUP\" of \"" + module + L"\": it or one of its images is damaged" +
             nothingWritten},
        {"a damaged image",
         {L"--module", module, output, L"-g", L"2", L"-g", L"BADIMAGE"},
         7,
         L"cannot read the group \"BADIMAGE\" of \"" + module + L"\": it or one of its images is damaged" +
             nothingWritten},
        {"an image the group names is missing",
         {L"--module", module, output, L"-g", L"MISSING"},
         7,
         L"cannot read the group \"MISSING\" of \"" + module + L"\": it or one of its images is damaged" +
             nothingWritten},
        {"groups without images",
         {L"--module", module, output, L"-g", L"EMPTY"},
         7,
         L"the groups given hold no image" + nothingWritten},
    };
    ExpectEachFailure(cases, output);
}

} // namespace
