// libFuzzer target for the local file name rule of web downloads. The input
// bytes are read as UTF-16 code units, as an address typed into the dialog is.
// Besides the sanitizers' checks, every name the rule accepts is checked
// against the rule independently: a plain, non-empty name taken from the end
// of the address, with no character that could leave the current folder.
#include "document/UrlFileName.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

bool Forbidden(wchar_t c) {
    return c < 0x20 || c == 0x7F || std::wstring_view(L"\\/:*?\"<>|").find(c) != std::wstring_view::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::wstring url;
    for (size_t i = 0; i + 1 < size; i += 2) url.push_back(static_cast<wchar_t>(data[i] | (data[i + 1] << 8)));

    const UrlFileName file = LocalFileNameFromUrl(url);
    const std::wstring why = DescribeRefusal(file);
    Require(file.Usable() == why.empty());
    Require(file.name.size() <= url.size() &&
            url.compare(url.size() - file.name.size(), std::wstring::npos, file.name) == 0);
    if (!file.Usable()) return 0;

    Require(!file.name.empty() && file.name != L"." && file.name != L"..");
    for (wchar_t c : file.name) Require(!Forbidden(c));
    Require(file.name.back() != L'.' && file.name.back() != L' ');
    return 0;
}
