// libFuzzer target for the choice between the picture and the module source
// of a dropped file or a file named on the command line. The input bytes are
// read as UTF-16 code units: a filter, a 0 unit, then a path (without a 0
// unit, the whole input is the path). Besides the sanitizers' checks, the
// dialogs' own filters are checked against the rule written out apart: a
// picture exactly when the name's last extension is jpg, bmp, gif or png, in
// any ASCII case; the module dialog lists every file.
#include "document/SourceFileKind.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

bool IsPictureName(std::wstring_view path) {
    const size_t slash = path.find_last_of(L"\\/");
    const std::wstring_view name = slash == std::wstring_view::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind(L'.');
    if (dot == std::wstring_view::npos) return false;
    std::wstring extension(name.substr(dot + 1));
    for (wchar_t &c : extension)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    return extension == L"jpg" || extension == L"bmp" || extension == L"gif" || extension == L"png";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::wstring input;
    for (size_t i = 0; i + 1 < size; i += 2) input.push_back(static_cast<wchar_t>(data[i] | (data[i + 1] << 8)));

    const size_t split = input.find(L'\0');
    const std::wstring_view path = split == std::wstring::npos ? std::wstring_view(input)
                                                               : std::wstring_view(input).substr(split + 1);
    if (split != std::wstring::npos) {
        const std::wstring_view filter = std::wstring_view(input).substr(0, split);
        // A filter without a pattern list lists nothing.
        if (FilterListsFile(filter, path)) Require(filter.find(L'|') != std::wstring_view::npos);
    }
    Require(FilterListsFile(kModuleFilter, path));
    Require((SourceFileKindOf(path) == SourceFileKind::Picture) == IsPictureName(path));
    return 0;
}
