#include "document/UrlFileName.h"

#include <array>

namespace {

wchar_t ToUpperAscii(wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c; }

bool EqualsNoCase(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (ToUpperAscii(a[i]) != ToUpperAscii(b[i])) return false;
    return true;
}

// Windows opens the device, not a file, for these names whatever extension
// follows, and also when spaces stand between the name and the extension.
bool IsDeviceName(std::wstring_view name) {
    std::wstring_view base = name.substr(0, name.find(L'.'));
    while (!base.empty() && base.back() == L' ') base.remove_suffix(1);
    static constexpr std::array<std::wstring_view, 4> kPlain = {L"CON", L"PRN", L"AUX", L"NUL"};
    for (std::wstring_view device : kPlain)
        if (EqualsNoCase(base, device)) return true;
    if (base.size() != 4) return false;
    const std::wstring_view prefix = base.substr(0, 3);
    if (!EqualsNoCase(prefix, L"COM") && !EqualsNoCase(prefix, L"LPT")) return false;
    // COM1-COM9 and LPT1-LPT9, and the superscript 1, 2 and 3 Windows also reserves.
    const wchar_t digit = base[3];
    return (digit >= L'1' && digit <= L'9') || digit == 0x00B9 || digit == 0x00B2 || digit == 0x00B3;
}

UrlNameRefusal CharacterRefusal(wchar_t c) {
    if (static_cast<unsigned long>(c) < 0x20 || c == 0x7F) return UrlNameRefusal::Control;
    switch (c) {
    case L':': return UrlNameRefusal::Colon;
    case L'/':
    case L'\\': return UrlNameRefusal::Separator;
    case L'*': return UrlNameRefusal::Wildcard;
    case L'?': return UrlNameRefusal::Query;
    case L'"':
    case L'<':
    case L'>':
    case L'|': return UrlNameRefusal::Reserved;
    default: return UrlNameRefusal::None;
    }
}

} // namespace

UrlFileName LocalFileNameFromUrl(std::wstring_view url) {
    std::wstring_view name = url;
    if (size_t slash = name.rfind(L'/'); slash != std::wstring_view::npos) name.remove_prefix(slash + 1);
    if (size_t backslash = name.rfind(L'\\'); backslash != std::wstring_view::npos) name.remove_prefix(backslash + 1);

    UrlFileName file;
    file.name.assign(name);
    if (name.empty()) {
        file.refusal = UrlNameRefusal::Empty;
    } else if (name == L"." || name == L"..") {
        file.refusal = UrlNameRefusal::DotName;
    } else {
        for (wchar_t c : name) {
            if (UrlNameRefusal refusal = CharacterRefusal(c); refusal != UrlNameRefusal::None) {
                file.refusal = refusal;
                file.character = c;
                return file;
            }
        }
        if (name.back() == L'.' || name.back() == L' ')
            file.refusal = UrlNameRefusal::TrailingDotOrSpace;
        else if (IsDeviceName(name))
            file.refusal = UrlNameRefusal::DeviceName;
    }
    return file;
}

std::wstring DescribeRefusal(const UrlFileName &file) {
    switch (file.refusal) {
    case UrlNameRefusal::None: return {};
    case UrlNameRefusal::Empty: return L"it has no file name after its last \"/\"";
    case UrlNameRefusal::DotName: return L"\"" + file.name + L"\" names a folder, not a file";
    case UrlNameRefusal::Colon: return L"a file name cannot hold \":\" (a drive or a stream)";
    case UrlNameRefusal::Separator: return L"a file name cannot hold \"/\" or \"\\\"";
    case UrlNameRefusal::Wildcard: return L"a file name cannot hold the wildcard \"*\"";
    case UrlNameRefusal::Query: return L"it ends in a query string (\"?\"), not a file name";
    case UrlNameRefusal::Reserved:
        return std::wstring(L"a file name cannot hold the character \"") + file.character + L"\"";
    case UrlNameRefusal::Control: return L"a file name cannot hold control characters";
    case UrlNameRefusal::TrailingDotOrSpace: return L"a file name cannot end with a dot or a space";
    case UrlNameRefusal::DeviceName: return L"\"" + file.name + L"\" is the name of a device, not of a file";
    }
    return {};
}
