// glyphmint-cli's batch (-o OUTDIR PICTURE...): where each picture's icon goes
// and which pictures give the same icon, settled from the paths alone before
// any picture is read, and the exit code of the whole batch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The NAME of a picture's icon: its file name without the extension, the part
// from its last dot ("logo" for "C:\art\logo.png", "photo.min" for
// "photo.min.jpg", "README" for "README"); a name that only starts with a dot
// keeps it (".hidden"). Empty when the path names no file: "", "art\", ".", "..".
std::wstring BatchIconName(std::wstring_view picturePath);

// OUTDIR\NAME.ico, with a separator only where the folder does not end in one
// (or is a drive's current folder, "D:").
std::wstring BatchIconPath(std::wstring_view folder, std::wstring_view name);

inline constexpr size_t kNoEarlierPicture = SIZE_MAX;

struct BatchPicture {
    std::wstring picture; // as given
    std::wstring icon;    // OUTDIR\NAME.ico; empty when the picture names no file
    // The picture given earlier whose icon has this name too, letters compared
    // as Windows compares file names (case-insensitively): this picture is not
    // converted. kNoEarlierPicture: none.
    size_t sameIconAs = kNoEarlierPicture;
};

// Each picture, in the order given, and its icon in folder.
std::vector<BatchPicture> PlanBatch(std::wstring_view folder, const std::vector<std::wstring> &pictures);

// The order a batch converts its pictures in, given each one's file size:
// largest first (of equal sizes, the one given first), so that the last
// pictures taken are small and no worker is left with a large one while the
// others have nothing to do.
std::vector<size_t> LargestFirst(std::span<const uint64_t> fileSizes);

// A batch's exit code from each picture's (0 for a picture converted): 0 when
// every one was; otherwise the code the failures share, or mixedCode when
// they differ.
int BatchExitCode(std::span<const int> codes, int mixedCode);
