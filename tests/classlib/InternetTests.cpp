// The address parser of the internet classes: which server, object and port a
// download goes to.
#include "classlib/Internet.h"

#include <gtest/gtest.h>

namespace {

// Without a port in the address the scheme decides: 80 for http, 443 for https; a written one such
// as 8080 wins. The query stays part of the object, and an address that ends after the host gets
// "/" as its object.
TEST(ParseUrl, SplitsServerObjectAndPortWithTheSchemesDefault) {
    struct Case {
        const wchar_t *url;
        INTERNET_SCHEME scheme;
        const wchar_t *server, *object;
        INTERNET_PORT port;
    } cases[] = {
        {L"http://glyphmint.app/sample.png", INTERNET_SCHEME_HTTP, L"glyphmint.app", L"/sample.png", 80},
        {L"https://glyphmint.app/a/b.png", INTERNET_SCHEME_HTTPS, L"glyphmint.app", L"/a/b.png", 443},
        {L"http://127.0.0.1:8080/x.png?size=32", INTERNET_SCHEME_HTTP, L"127.0.0.1", L"/x.png?size=32", 8080},
        {L"https://host:8443/", INTERNET_SCHEME_HTTPS, L"host", L"/", 8443},
        {L"http://host", INTERNET_SCHEME_HTTP, L"host", L"/", 80},
    };
    for (const Case &c : cases) {
        // A new result for each row, so a field the parser left unset cannot pass with the value
        // of the row before.
        ParsedUrl parsed;
        ASSERT_TRUE(ParseUrl(c.url, parsed)) << testing::PrintToString(std::wstring(c.url));
        EXPECT_EQ(parsed.scheme, c.scheme);
        EXPECT_EQ(parsed.server, c.server);
        EXPECT_EQ(parsed.object, c.object);
        EXPECT_EQ(parsed.port, c.port);
    }
}

TEST(ParseUrl, RefusesWhatNamesNoServer) {
    // In turn: nothing at all, no scheme, a scheme with an empty host, and plain words.
    for (const wchar_t *url : {L"", L"glyphmint.app/sample.png", L"http:///sample.png", L"not an address"}) {
        ParsedUrl parsed;
        EXPECT_FALSE(ParseUrl(url, parsed)) << testing::PrintToString(std::wstring(url));
    }
}

} // namespace
