// What a web server answered, in words for a message: "404 Not Found",
// "302 Found, pointing to https://example.com/logo.png". The server's reason
// phrase and a redirect's address are outside input: control characters
// become "?" and each is cut to a length a message can show. Pure string
// rules, no handles, so they build and are fuzzed on their own.
#pragma once

#include <string>
#include <string_view>

// Whether a final status is a success (2xx): its body is what was asked for.
bool IsSuccessStatus(unsigned status);

// The status and its reason phrase (the standard phrase when the server sent
// none), and for a redirect (3xx) with a Location, where it points.
std::wstring DescribeServerAnswer(unsigned status, std::wstring_view reason, std::wstring_view location);
