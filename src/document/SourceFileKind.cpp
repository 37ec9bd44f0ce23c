#include "document/SourceFileKind.h"

namespace {

wchar_t AsciiLower(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

bool SameIgnoringAsciiCase(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

std::wstring_view Trimmed(std::wstring_view text) {
    while (!text.empty() && text.front() == L' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == L' ') text.remove_suffix(1);
    return text;
}

bool PatternListsName(std::wstring_view pattern, std::wstring_view name) {
    if (pattern == L"*.*") return true;
    if (pattern.size() < 3 || pattern.substr(0, 2) != L"*.") return false;
    const std::wstring_view extension = pattern.substr(1);
    return name.size() >= extension.size() &&
           SameIgnoringAsciiCase(name.substr(name.size() - extension.size()), extension);
}

} // namespace

bool FilterListsFile(std::wstring_view filter, std::wstring_view path) {
    const size_t bar = filter.find(L'|');
    if (bar == std::wstring_view::npos) return false;
    std::wstring_view patterns = filter.substr(bar + 1);
    patterns = patterns.substr(0, patterns.find(L'|'));

    const size_t slash = path.find_last_of(L"\\/");
    const std::wstring_view name = slash == std::wstring_view::npos ? path : path.substr(slash + 1);
    while (!patterns.empty()) {
        const size_t semicolon = patterns.find(L';');
        if (PatternListsName(Trimmed(patterns.substr(0, semicolon)), name)) return true;
        if (semicolon == std::wstring_view::npos) break;
        patterns.remove_prefix(semicolon + 1);
    }
    return false;
}

SourceFileKind SourceFileKindOf(std::wstring_view path) {
    return FilterListsFile(kPictureFilter, path) ? SourceFileKind::Picture : SourceFileKind::Module;
}
