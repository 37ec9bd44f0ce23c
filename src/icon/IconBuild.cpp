#include "icon/IconBuild.h"

#include "classlib/String.h"
#include "icon/IcnsLayout.h"
#include "icon/IconEngine.h"
#include "icon/IconLayout.h"
#include "icon/IconPng.h"
#include "icon/StagedFile.h"

#include <new>
#include <optional>

namespace {

// MakeIconImage answers only false: the format itself tells its faults apart
// from a shortage of memory or GDI objects.
BuildFailure WhyNotBuilt(const IconFormat &format) {
    if (format.width < 1 || format.height < 1 || !iconlayout::IsIconBitCount(format.colorBits))
        return BuildFailure::NotAnIconFormat;
    if (!iconlayout::IconImageLayoutFor(format.width, format.height, format.colorBits)) return BuildFailure::TooLarge;
    return BuildFailure::OutOfResources;
}

BuiltImages Failed(BuildFailure failure, size_t format) {
    BuiltImages built;
    built.failure = failure;
    built.failedFormat = format;
    return built;
}

bool Is256Png(const IconFormat &format, const BuildChoices &choices) {
    return choices.pngFor256 && format.colorBits == 32 && format.width == 256 && format.height == 256;
}

// Where the picture goes in the format's image: the whole image, or with its
// proportions kept the part FitInside gives. The format's sizes are taken as
// they are; one that cannot be built fails later whatever its placement.
iconpixels::Placement PlacementOf(const IconSource &source, const IconFormat &format, const BuildChoices &choices) {
    const iconpixels::ImageSize image{static_cast<uint32_t>(format.width), static_cast<uint32_t>(format.height)};
    if (!choices.keepProportions) return iconpixels::WholeOf(image);
    return iconpixels::FitInside({static_cast<uint32_t>(source.width()), static_cast<uint32_t>(source.height())},
                                 image);
}

bool FillsImage(const iconpixels::Placement &placed, const IconFormat &format) {
    return placed.width == static_cast<uint32_t>(format.width) && placed.height == static_cast<uint32_t>(format.height);
}

// One averaged image per distinct size the picture is scaled to, in the order
// sizes first appear.
struct SmoothSizes {
    std::vector<iconpixels::ImageSize> sizes;
    std::vector<iconpixels::AveragedImage> images;

    // The index of the size; sizes.size() when it has none.
    size_t IndexOf(const iconpixels::ImageSize &size) const {
        size_t i = 0;
        while (i < sizes.size() && (sizes[i].width != size.width || sizes[i].height != size.height)) ++i;
        return i;
    }
    const iconpixels::AveragedImage *Find(const iconpixels::ImageSize &size) const {
        const size_t i = IndexOf(size);
        return i < images.size() ? &images[i] : nullptr;
    }
};

// The picture averaged to every size its formats, which must all be valid,
// place it at, in one pass. False when memory runs out.
bool AverageSizes(const IconSource &source, std::span<const IconFormat> formats, COLORREF transparentColor,
                  const BuildChoices &choices, SmoothSizes &smooth) {
    try {
        for (const IconFormat &format : formats) {
            const iconpixels::Placement placed = PlacementOf(source, format, choices);
            const iconpixels::ImageSize size{placed.width, placed.height};
            if (smooth.IndexOf(size) == smooth.sizes.size()) smooth.sizes.push_back(size);
        }
    } catch (const std::bad_alloc &) {
        return false;
    }
    smooth.images = iconpixels::AreaAverage(source.pixels(), smooth.sizes, transparentColor);
    return smooth.images.size() == smooth.sizes.size();
}

} // namespace

BuiltImages BuildImages(HBITMAP picture, std::span<const IconFormat> formats, COLORREF transparentColor,
                        BuildChoices choices) {
    if (!picture) return Failed(BuildFailure::NoPicture, 0);
    if (formats.empty()) return {};
    return BuildImages(CIconEngine().ReadSource(picture), formats, transparentColor, choices);
}

BuiltImages BuildImages(const IconSource &source, std::span<const IconFormat> formats, COLORREF transparentColor,
                        BuildChoices choices, const std::function<void(size_t)> &afterEach) {
    BuiltImages built;
    CIconEngine engine;
    SmoothSizes smooth;
    if (choices.smoothScaling && source) {
        // Every size is averaged in one pass over the picture, so a format that
        // cannot be built is found before any work.
        for (size_t i = 0; i < formats.size(); ++i)
            if (!iconlayout::IconImageLayoutFor(formats[i].width, formats[i].height, formats[i].colorBits))
                return Failed(WhyNotBuilt(formats[i]), i);
        if (!formats.empty() && !AverageSizes(source, formats, transparentColor, choices, smooth))
            return Failed(BuildFailure::OutOfResources, 0);
    }
    built.images.reserve(formats.size());
    for (size_t i = 0; i < formats.size(); ++i) {
        const IconFormat &format = formats[i];
        IconImage image(format.width, format.height, format.colorBits);
        const iconpixels::Placement placed = PlacementOf(source, format, choices);
        // A picture that fills its image takes the road it takes without the choice: the same bytes.
        const bool fills = FillsImage(placed, format);
        const iconpixels::AveragedImage *averaged = choices.smoothScaling ? smooth.Find({placed.width, placed.height})
                                                                          : nullptr;
        bool made;
        if (averaged && !fills) {
            const iconpixels::AveragedImage whole = iconpixels::PlaceAveraged(
                *averaged, {static_cast<uint32_t>(format.width), static_cast<uint32_t>(format.height)}, placed);
            made = engine.MakeSmoothIconImage(source, whole, image);
        } else if (averaged) {
            made = engine.MakeSmoothIconImage(source, *averaged, image);
        } else {
            made = engine.MakeIconImage(source, transparentColor, image,
                                        fills ? std::nullopt : std::optional<iconpixels::Placement>(placed));
        }
        // A half-built set must never reach a file.
        if (!made) return Failed(WhyNotBuilt(format), i);
        if (Is256Png(format, choices) && !StoreAsPng(image)) return Failed(BuildFailure::OutOfResources, i);
        built.images.push_back(std::move(image));
        if (afterEach) afterEach(i);
    }
    return built;
}

const wchar_t *BuildFailureText(BuildFailure failure) {
    switch (failure) {
    case BuildFailure::None: return L"";
    case BuildFailure::NoPicture: return L"there is no picture to build it from";
    case BuildFailure::NotAnIconFormat: return L"an icon image cannot have that size or depth";
    case BuildFailure::TooLarge: return L"it is too large for an icon image";
    case BuildFailure::OutOfResources: return L"not enough memory or GDI resources";
    }
    return L"";
}

std::wstring WriteIconFile(const wchar_t *path, std::span<const IconImage> images, ExistingFile existing,
                           DWORD *systemError) {
    DWORD unused = 0;
    DWORD &error = systemError ? *systemError : unused;
    error = 0;
    // Refusals that set no system error are named here; the system's text would
    // read "The operation completed successfully".
    if (!path || !*path) return L"no file name was given";
    if (images.size() > iconlayout::kIcoMaxImages) return L"an icon file holds at most 65535 images";
    for (const IconImage &image : images) {
        if (!image.imageBytes) return L"an image has no bytes to write";
        // Its directory keeps a side in one byte: a larger one would be a wrong file.
        if (!iconlayout::IcoHoldsSize(image.width, image.height))
            return L"an icon file holds images of at most 256x256 pixels";
    }

    SetLastError(ERROR_SUCCESS);
    CIconEngine engine;
    if (engine.SaveIconFile(path, images, existing == ExistingFile::Replace)) return {};
    error = GetLastError();
    return error != ERROR_SUCCESS ? std::wstring(SystemErrorText(error)) : L"the icon file could not be written";
}

std::wstring WriteIcnsFile(const wchar_t *path, std::span<const IconImage> images, std::vector<size_t> *leftOut) {
    if (!path || !*path) return L"no file name was given";
    std::vector<icnslayout::SetImage> set;
    for (const IconImage &image : images) set.push_back({image.width, image.height, image.colorBits});
    const icnslayout::Choice choice = icnslayout::ChooseImages(set);
    if (leftOut) *leftOut = choice.leftOut;
    if (choice.taken.empty()) return L"it holds no image an .icns file can hold";
    std::vector<std::vector<uint8_t>> pngs;
    std::vector<std::span<const uint8_t>> spans;
    for (size_t i : choice.taken) {
        pngs.push_back(PngBytesOf(images[i]));
        if (pngs.back().empty()) return L"an image could not be encoded as PNG";
    }
    for (const std::vector<uint8_t> &png : pngs) spans.emplace_back(png);
    const auto file = icnslayout::FileBytes(icnslayout::ElementsFor(set, choice.taken, spans));
    if (!file) return L"its images are too large for one .icns file";
    const std::wstring target = FullPathOf(path);
    if (target.empty()) return std::wstring(SystemErrorText(GetLastError()));
    const FileBytes bytes{target, *file};
    return WriteFiles({&bytes, 1});
}
