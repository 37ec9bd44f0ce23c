// libFuzzer target for the words of a web server's answer. The first two bytes
// are the status; the rest, read as UTF-16 code units, is the reason phrase,
// then after a 0 unit the redirect's address, as WinInet hands them over.
// Besides the sanitizers' checks, every text is checked against the rule
// independently: it starts with the status, holds no control character and
// stays within what a message can show.
#include "document/ServerAnswer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2) return 0;
    const unsigned status = data[0] | (data[1] << 8);
    std::wstring reason, location;
    bool second = false;
    for (size_t i = 2; i + 1 < size; i += 2) {
        const wchar_t c = static_cast<wchar_t>(data[i] | (data[i + 1] << 8));
        if (c == 0 && !second) {
            second = true;
            continue;
        }
        (second ? location : reason).push_back(c);
    }
    const std::wstring text = DescribeServerAnswer(status, reason, location);
    const std::wstring code = std::to_wstring(status);
    Require(text.compare(0, code.size(), code) == 0);
    Require(text.size() <= code.size() + 1 + 80 + 3 + 15 + 300 + 3);
    for (const wchar_t c : text) Require(c >= 0x20 && !(c >= 0x7F && c < 0xA0));
    return 0;
}
