#include "icon/PngSetNames.h"

#include <algorithm>

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool IsDriveOnly(std::wstring_view path) { return path.size() == 2 && path[1] == L':'; }

} // namespace

std::wstring FileNameStem(std::wstring_view path) {
    // The last part: after its last separator, or after "D:".
    size_t start = path.size() >= 2 && path[1] == L':' ? 2 : 0;
    for (size_t i = start; i < path.size(); ++i)
        if (IsSeparator(path[i])) start = i + 1;
    const std::wstring_view file = path.substr(start);
    if (file.empty() || file == L"." || file == L"..") return {};
    const size_t dot = file.rfind(L'.');
    return std::wstring(dot == 0 || dot == std::wstring_view::npos ? file : file.substr(0, dot));
}

std::wstring PathInFolder(std::wstring_view folder, std::wstring_view name) {
    std::wstring path(folder);
    if (!path.empty() && !IsSeparator(path.back()) && !IsDriveOnly(folder)) path += L'\\';
    return path + std::wstring(name);
}

std::vector<std::wstring> PngSetFileNames(std::wstring_view name, std::span<const PngSetImage> images) {
    const auto sameSize = [](const PngSetImage &a, const PngSetImage &b) {
        return a.width == b.width && a.height == b.height;
    };
    std::vector<std::wstring> names;
    names.reserve(images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        const PngSetImage &image = images[i];
        std::wstring file = std::wstring(name) + L"-" + std::to_wstring(image.width) + L"x" +
                            std::to_wstring(image.height);
        const size_t shared = static_cast<size_t>(
            std::count_if(images.begin(), images.end(), [&](const PngSetImage &o) { return sameSize(o, image); }));
        if (shared > 1) file += L"-" + std::to_wstring(image.colorBits) + L"bpp";
        const auto twin = [&](const PngSetImage &o) { return sameSize(o, image) && o.colorBits == image.colorBits; };
        const size_t before = static_cast<size_t>(std::count_if(images.begin(), images.begin() + i, twin));
        if (before > 0) file += L"-" + std::to_wstring(before + 1);
        names.push_back(file + L".png");
    }
    return names;
}
