#include "icon/StoreAssets.h"

#include <iterator>

namespace {

// Microsoft's tables: the app icon's target sizes, and each logo's side at the
// scale factors 100, 125, 150, 200 and 400%.
constexpr uint32_t kTargetSizes[] = {16, 20, 24, 30, 32, 36, 40, 48, 60, 64, 72, 80, 96, 256};
constexpr const wchar_t *kTargetForms[] = {L"", L"_altform-unplated", L"_altform-lightunplated"};
constexpr uint32_t kScales[] = {100, 125, 150, 200, 400};

struct ScaledLogo {
    const wchar_t *name;
    uint32_t sides[std::size(kScales)];
};
constexpr ScaledLogo kScaledLogos[] = {
    {L"Square44x44Logo", {44, 55, 66, 88, 176}},
    {L"Square71x71Logo", {71, 89, 107, 142, 284}},
    {L"Square150x150Logo", {150, 188, 225, 300, 600}},
    {L"Square310x310Logo", {310, 388, 465, 620, 1240}},
    {L"StoreLogo", {50, 63, 75, 100, 200}},
};

// Text inside an attribute: the characters XML gives a meaning escaped.
std::wstring XmlEscaped(std::wstring_view text) {
    std::wstring out;
    for (wchar_t c : text) {
        switch (c) {
        case L'&': out += L"&amp;"; break;
        case L'<': out += L"&lt;"; break;
        case L'>': out += L"&gt;"; break;
        case L'"': out += L"&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

} // namespace

std::vector<StoreAsset> StoreAssetTable() {
    std::vector<StoreAsset> table;
    for (const wchar_t *form : kTargetForms)
        for (uint32_t side : kTargetSizes)
            table.push_back({L"Square44x44Logo.targetsize-" + std::to_wstring(side) + form + L".png", side});
    for (const ScaledLogo &logo : kScaledLogos)
        for (size_t i = 0; i < std::size(kScales); ++i)
            table.push_back({std::wstring(logo.name) + L".scale-" + std::to_wstring(kScales[i]) + L".png",
                             logo.sides[i]});
    return table;
}

std::wstring StoreManifestLines(std::wstring_view folder, std::wstring_view displayName) {
    // The manifest names an asset without its qualifiers; Windows picks the
    // file of the scale or target size it needs.
    const std::wstring at = folder.empty() ? std::wstring() : XmlEscaped(folder) + L"\\";
    const std::wstring name = XmlEscaped(displayName);
    return L"<Logo>" + at + L"StoreLogo.png</Logo>\n"
           L"<uap:VisualElements DisplayName=\"" + name + L"\" Description=\"" + name +
           L"\" BackgroundColor=\"transparent\"\n"
           L"    Square150x150Logo=\"" + at + L"Square150x150Logo.png\" Square44x44Logo=\"" + at +
           L"Square44x44Logo.png\">\n"
           L"  <uap:DefaultTile Square71x71Logo=\"" + at + L"Square71x71Logo.png\" Square310x310Logo=\"" + at +
           L"Square310x310Logo.png\"/>\n"
           L"</uap:VisualElements>\n";
}
