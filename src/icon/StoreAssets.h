// The image files an MSIX package's manifest names for its app icon, tiles and
// Store logo, as data: each file's name and its side in pixels, from
// Microsoft's published asset tables (docs/how-it-works.md names them), and the
// manifest lines that name them. Pure functions; no handles.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct StoreAsset {
    std::wstring fileName; // Square44x44Logo.targetsize-16_altform-unplated.png
    uint32_t side;         // every asset is square
};

// The app icon's target sizes (Square44x44Logo.targetsize-N.png, plated, and
// the same _altform-unplated and _altform-lightunplated), then the scale sets
// (NAME.scale-100, -125, -150, -200 and -400.png) of Square44x44Logo,
// Square71x71Logo, Square150x150Logo, Square310x310Logo and StoreLogo.
std::vector<StoreAsset> StoreAssetTable();

// The manifest's lines that name the assets, for files in folder (as the
// manifest names it, relative to the package: "Assets"): the package's <Logo>
// and the application's <uap:VisualElements> with its <uap:DefaultTile>.
// displayName fills DisplayName and Description. Lines end in "\n".
std::wstring StoreManifestLines(std::wstring_view folder, std::wstring_view displayName);
