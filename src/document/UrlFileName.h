// The local file name a downloaded image is stored under, taken from its
// address. The address is outside input and the name decides a path, so only a
// plain file name in the program's own folder (OwnFiles.h) is accepted; everything else is refused
// with a reason before anything is sent. Pure string rules, no handles, so the
// rule builds and is fuzzed on its own.
#pragma once

#include <string>
#include <string_view>

enum class UrlNameRefusal {
    None,
    Empty,     // nothing after the last "/" (or backslash)
    DotName,   // "." or ".."
    Colon,     // a drive or a stream ("C:x.png", "a.png:x")
    Separator, // "/" or "\" left in the name
    Wildcard,  // "*"
    Query,     // "?", the start of a query string
    Reserved,  // one of " < > |
    Control,   // a control character
    TrailingDotOrSpace,
    DeviceName, // CON, PRN, AUX, NUL, COM1-9, LPT1-9, with or without an extension
};

struct UrlFileName {
    std::wstring name; // the name after the cut, refused or not
    UrlNameRefusal refusal = UrlNameRefusal::None;
    wchar_t character = 0; // the refused character, when one is
    bool Usable() const { return refusal == UrlNameRefusal::None; }
};

// The part of the address after its last "/" (the whole address when it has
// none), with anything up to and including a backslash dropped; then the rules.
UrlFileName LocalFileNameFromUrl(std::wstring_view url);

// Why a name is refused, as a phrase for a message: "it has no file name after its last \"/\"".
std::wstring DescribeRefusal(const UrlFileName &file);
