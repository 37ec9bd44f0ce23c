// The local file name of a download, decided by the address alone.
#include "document/UrlFileName.h"

#include <gtest/gtest.h>

namespace {

std::string Printed(const std::wstring &text) { return testing::PrintToString(text); }

TEST(UrlFileName, PlainNamesAreTakenFromTheLastSegment) {
    struct Case {
        const wchar_t *url, *name;
    } cases[] = {
        {L"http://glyphmint.app/sample.png", L"sample.png"},
        {L"http://h/a/b/c/logo.PNG", L"logo.PNG"},
        {L"logo.png", L"logo.png"},                     // no "/" at all: the whole address
        {L"http://h/x\\..\\..\\evil.png", L"evil.png"}, // backslashes cut away with what precedes them
        {L"http://h/a b.png", L"a b.png"},
        {L"http://h/%2e%2e", L"%2e%2e"}, // not decoded: a name like any other
        {L"http://h/page.png#top", L"page.png#top"},
        {L"http://h/\u65E5\u672C.png", L"\u65E5\u672C.png"},
        {L"http://h/console.png", L"console.png"}, // device names only match whole
        {L"http://h/com10.png", L"com10.png"},
        {L"http://h/lpt.png", L"lpt.png"},
        {L"http://h/.hidden", L".hidden"},
        {L"http://h/...png", L"...png"},
    };
    for (const Case &c : cases) {
        const UrlFileName file = LocalFileNameFromUrl(c.url);
        EXPECT_TRUE(file.Usable()) << Printed(c.url) << ": " << Printed(DescribeRefusal(file));
        EXPECT_EQ(file.name, c.name) << Printed(c.url);
    }
}

TEST(UrlFileName, NamesThatAreNoPlainFileAreRefused) {
    struct Case {
        const wchar_t *url;
        UrlNameRefusal refusal;
    } cases[] = {
        {L"http://h/", UrlNameRefusal::Empty},
        {L"http://h/a\\", UrlNameRefusal::Empty},
        {L"", UrlNameRefusal::Empty},
        {L"http://h/.", UrlNameRefusal::DotName},
        {L"http://h/..", UrlNameRefusal::DotName},
        {L"http://h/C:evil.png", UrlNameRefusal::Colon},
        {L"http://h/a.png:Zone.Identifier", UrlNameRefusal::Colon},
        {L"http://h/*.png", UrlNameRefusal::Wildcard},
        {L"http://h/x.png?w=1", UrlNameRefusal::Query},
        {L"http://h/a\"b", UrlNameRefusal::Reserved},
        {L"http://h/a<b", UrlNameRefusal::Reserved},
        {L"http://h/a>b", UrlNameRefusal::Reserved},
        {L"http://h/a|b", UrlNameRefusal::Reserved},
        {L"http://h/a\x01.png", UrlNameRefusal::Control},
        {L"http://h/a\x7F.png", UrlNameRefusal::Control},
        {L"http://h/a.png.", UrlNameRefusal::TrailingDotOrSpace},
        {L"http://h/a.png  ", UrlNameRefusal::TrailingDotOrSpace},
        {L"http://h/CON", UrlNameRefusal::DeviceName},
        {L"http://h/prn.txt", UrlNameRefusal::DeviceName},
        {L"http://h/Aux.tar.gz", UrlNameRefusal::DeviceName},
        {L"http://h/nul .png", UrlNameRefusal::DeviceName},
        {L"http://h/COM1.png", UrlNameRefusal::DeviceName},
        {L"http://h/com9", UrlNameRefusal::DeviceName},
        {L"http://h/LPT5.bmp", UrlNameRefusal::DeviceName},
        {L"http://h/com\u00B9.png", UrlNameRefusal::DeviceName},
    };
    for (const Case &c : cases) {
        const UrlFileName file = LocalFileNameFromUrl(c.url);
        EXPECT_EQ(file.refusal, c.refusal) << Printed(c.url);
        EXPECT_FALSE(DescribeRefusal(file).empty()) << Printed(c.url);
    }
    std::wstring withNul = L"http://h/a";
    withNul += L'\0';
    withNul += L"b.png";
    EXPECT_EQ(LocalFileNameFromUrl(withNul).refusal, UrlNameRefusal::Control);
}

} // namespace
