#include "document/ServerAnswer.h"

namespace {

// Longest reason phrase and address shown; a longer one ends in "...".
constexpr size_t kMaxReason = 80;
constexpr size_t kMaxLocation = 300;

// The standard phrases of the statuses a picture's address is likely to meet.
std::wstring_view StandardReason(unsigned status) {
    switch (status) {
    case 301: return L"Moved Permanently";
    case 302: return L"Found";
    case 303: return L"See Other";
    case 307: return L"Temporary Redirect";
    case 308: return L"Permanent Redirect";
    case 400: return L"Bad Request";
    case 401: return L"Unauthorized";
    case 403: return L"Forbidden";
    case 404: return L"Not Found";
    case 410: return L"Gone";
    case 429: return L"Too Many Requests";
    case 500: return L"Internal Server Error";
    case 502: return L"Bad Gateway";
    case 503: return L"Service Unavailable";
    case 504: return L"Gateway Timeout";
    default: return {};
    }
}

// The text as a message may show it: control characters (line breaks that
// would forge lines of their own among them) as "?", spaces at either end
// dropped, cut at limit.
std::wstring Shown(std::wstring_view text, size_t limit) {
    while (!text.empty() && text.front() == L' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == L' ') text.remove_suffix(1);
    std::wstring shown;
    for (const wchar_t c : text.substr(0, limit)) shown += (c < 0x20 || (c >= 0x7F && c < 0xA0)) ? L'?' : c;
    if (text.size() > limit) shown += L"...";
    return shown;
}

} // namespace

bool IsSuccessStatus(unsigned status) { return status >= 200 && status <= 299; }

std::wstring DescribeServerAnswer(unsigned status, std::wstring_view reason, std::wstring_view location) {
    std::wstring text = std::to_wstring(status);
    std::wstring phrase = Shown(reason, kMaxReason);
    if (phrase.empty()) phrase = StandardReason(status);
    if (!phrase.empty()) text += L" " + phrase;
    const std::wstring where = Shown(location, kMaxLocation);
    if (status >= 300 && status <= 399 && !where.empty()) text += L", pointing to " + where;
    return text;
}
