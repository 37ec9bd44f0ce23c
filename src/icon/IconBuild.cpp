#include "icon/IconBuild.h"

#include "classlib/String.h"
#include "icon/FcmIcon.h"
#include "icon/IconLayout.h"

namespace {

// MakeIconImage answers only false: the format itself tells its faults apart
// from a shortage of memory or GDI objects.
BuildFailure WhyNotBuilt(const IconFormat &format) {
    if (format.width < 1 || format.height < 1 || !iconlayout::IsIconBitCount(format.colorBits))
        return BuildFailure::NotAnIconFormat;
    if (!iconlayout::IconImageLayoutFor(format.width, format.height, format.colorBits))
        return BuildFailure::TooLarge;
    return BuildFailure::OutOfResources;
}

} // namespace

BuiltImages BuildImages(HBITMAP picture, std::span<const IconFormat> formats, COLORREF transparentColor) {
    if (!picture) {
        BuiltImages built;
        built.failure = BuildFailure::NoPicture;
        return built;
    }
    if (formats.empty()) return {};
    return BuildImages(CFcmIcon().ReadSource(picture), formats, transparentColor);
}

BuiltImages BuildImages(const IconSource &source, std::span<const IconFormat> formats, COLORREF transparentColor,
                        const std::function<void(size_t)> &afterEach) {
    BuiltImages built;
    CFcmIcon engine;
    built.images.reserve(formats.size());
    for (size_t i = 0; i < formats.size(); ++i) {
        const IconFormat &format = formats[i];
        IconImage image(format.width, format.height, format.colorBits);
        if (!engine.MakeIconImage(source, transparentColor, image)) {
            // A half-built set must never reach a file.
            built.images.clear();
            built.failedFormat = i;
            built.failure = WhyNotBuilt(format);
            return built;
        }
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

std::wstring WriteIconFile(const wchar_t *path, std::span<const IconImage> images) {
    // Refusals that set no system error are named here; the system's text would
    // read "The operation completed successfully".
    if (!path || !*path) return L"no file name was given";
    if (images.size() > iconlayout::kIcoMaxImages) return L"an icon file holds at most 65535 images";
    for (const IconImage &image : images)
        if (!image.imageBytes) return L"an image has no bytes to write";

    SetLastError(ERROR_SUCCESS);
    CFcmIcon engine;
    if (engine.SaveIconFile(path, images)) return {};
    const DWORD error = GetLastError();
    return error != ERROR_SUCCESS ? std::wstring(SystemErrorText(error)) : L"the icon file could not be written";
}
