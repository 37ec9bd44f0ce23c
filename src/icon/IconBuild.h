// The one build path from a picture to icon images and from images to a file.
// The window's Save, its icon preview and glyphmint-cli all come through here,
// so the same picture and formats give the same bytes on every road.
#pragma once

#include "icon/IconEngine.h"
#include "icon/IconFormat.h"
#include "icon/IconImage.h"

#include <windows.h>

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

// Why a build stopped.
enum class BuildFailure {
    None,
    NoPicture,       // no bitmap was given
    NotAnIconFormat, // a size below 1 or a depth icons do not have
    TooLarge,        // the format's bytes do not fit an icon image
    OutOfResources,  // memory or GDI objects ran out
};

// Choices beyond the default build, all off at start. With all off every
// image is built by the nearest-pixel rules from the whole picture stretched
// to its size and stored as a bitmap.
struct BuildChoices {
    // Reducing averages the covered area in linear light (AreaScale.h) and
    // 1- to 16-bit colours are dithered; enlarging still repeats pixels.
    bool smoothScaling = false;
    // 32-bit 256x256 images are stored as PNG (IconPng.h).
    bool pngFor256 = false;
    // Each image holds the whole picture with its proportions kept, centred
    // (iconpixels::FitInside); the margins are transparent: alpha 0 at 32 bits,
    // masked and black at every depth.
    bool keepProportions = false;

    bool operator==(const BuildChoices &) const = default;
};

struct BuiltImages {
    std::vector<IconImage> images; // one per format in the formats' order; empty after a failure
    BuildFailure failure = BuildFailure::None;
    size_t failedFormat = 0; // the format that could not be built
    bool ok() const { return failure == BuildFailure::None; }
};

// Builds one image per format from the whole picture, read once, scaled
// without keeping its aspect ratio unless choices.keepProportions; pixels of exactly transparentColor
// (CLR_INVALID: none) become transparent, and so do those the picture's own
// alpha makes transparent. All or nothing: a format that fails drops the
// images built before it. The formats' own transparentColor is not read.
BuiltImages BuildImages(HBITMAP picture, std::span<const IconFormat> formats, COLORREF transparentColor,
                        BuildChoices choices = {});
// The same from a picture already read (CIconEngine::ReadSource); afterEach, when
// given, is called with a format's index as soon as its image is built.
BuiltImages BuildImages(const IconSource &source, std::span<const IconFormat> formats, COLORREF transparentColor,
                        BuildChoices choices = {}, const std::function<void(size_t)> &afterEach = {});

// The reason in words, such as "it is too large for an icon image".
const wchar_t *BuildFailureText(BuildFailure failure);

// What a write does with a file already at its path: replaces it, or keeps
// it and fails. Keep holds to the end: a file made at the path while the icon
// was being written is kept too, never replaced.
enum class ExistingFile { Replace, Keep };

// Writes the images, in order, as one .ico file at path; a file already there
// is replaced only by a complete new one, and only with Replace. Empty when
// written; otherwise why not, in words (the system's text when the system gave
// a reason, whose code goes to *systemError when given; 0 for the others). An
// image wider or taller than 256 pixels is refused: the file cannot say its size.
std::wstring WriteIconFile(const wchar_t *path, std::span<const IconImage> images,
                           ExistingFile existing = ExistingFile::Replace, DWORD *systemError = nullptr);

// Writes the images an .icns file holds (icnslayout::ChooseImages: 32-bit,
// square, 16 to 1024 pixels, the first of each side) as one .icns file at
// path, each as the PNG PngBytesOf makes of it; a file already there is
// replaced only by a complete new one. leftOut, when given, gets the indices of
// the images left out. Empty when written; otherwise why not, in words.
std::wstring WriteIcnsFile(const wchar_t *path, std::span<const IconImage> images,
                           std::vector<size_t> *leftOut = nullptr);
