// The Store's asset files against Microsoft's published tables (the app icon's
// target sizes, each logo's side at 100, 125, 150, 200 and 400%), written out
// here as the documents give them, and the manifest lines that name them.
#include "icon/StoreAssets.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

TEST(StoreAssets, EveryFileAtTheSideMicrosoftsTablesGive) {
    std::map<std::wstring, uint32_t> want;
    for (uint32_t side : {16, 20, 24, 30, 32, 36, 40, 48, 60, 64, 72, 80, 96, 256})
        for (const wchar_t *form : {L"", L"_altform-unplated", L"_altform-lightunplated"})
            want[L"Square44x44Logo.targetsize-" + std::to_wstring(side) + form + L".png"] = side;
    const std::pair<const wchar_t *, std::map<int, uint32_t>> logos[] = {
        {L"Square44x44Logo", {{100, 44}, {125, 55}, {150, 66}, {200, 88}, {400, 176}}},
        {L"Square71x71Logo", {{100, 71}, {125, 89}, {150, 107}, {200, 142}, {400, 284}}},
        {L"Square150x150Logo", {{100, 150}, {125, 188}, {150, 225}, {200, 300}, {400, 600}}},
        {L"Square310x310Logo", {{100, 310}, {125, 388}, {150, 465}, {200, 620}, {400, 1240}}},
        {L"StoreLogo", {{100, 50}, {125, 63}, {150, 75}, {200, 100}, {400, 200}}},
    };
    for (const auto &[logo, scales] : logos)
        for (const auto &[scale, side] : scales)
            want[std::wstring(logo) + L".scale-" + std::to_wstring(scale) + L".png"] = side;

    std::map<std::wstring, uint32_t> got;
    for (const StoreAsset &asset : StoreAssetTable()) {
        EXPECT_TRUE(got.emplace(asset.fileName, asset.side).second) << "twice: " << asset.fileName;
    }
    EXPECT_EQ(got, want);
}

TEST(StoreAssets, ManifestLinesNameTheFilesInTheirFolder) {
    const std::wstring lines = StoreManifestLines(L"Assets", L"Tom & \"Jerry\"");
    for (const wchar_t *part : {L"<Logo>Assets\\StoreLogo.png</Logo>\n", L"<uap:VisualElements ",
                                L"DisplayName=\"Tom &amp; &quot;Jerry&quot;\"",
                                L"Square150x150Logo=\"Assets\\Square150x150Logo.png\"",
                                L"Square44x44Logo=\"Assets\\Square44x44Logo.png\"",
                                L"<uap:DefaultTile Square71x71Logo=\"Assets\\Square71x71Logo.png\" "
                                L"Square310x310Logo=\"Assets\\Square310x310Logo.png\"/>",
                                L"</uap:VisualElements>\n"})
        EXPECT_NE(lines.find(part), std::wstring::npos) << part;
    EXPECT_NE(StoreManifestLines(L"", L"x").find(L"<Logo>StoreLogo.png</Logo>"), std::wstring::npos);
}
