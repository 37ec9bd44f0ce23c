#include "cli/BatchPlan.h"

#include <windows.h>

#include <algorithm>
#include <map>

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// The last part of a path: after its last separator, or after "D:".
std::wstring_view FileNameOf(std::wstring_view path) {
    size_t start = 0;
    if (path.size() >= 2 && path[1] == L':') start = 2;
    for (size_t i = start; i < path.size(); ++i)
        if (IsSeparator(path[i])) start = i + 1;
    return path.substr(start);
}

// Names in the file system's order: two names that differ only in case are one file.
struct FileNameLess {
    bool operator()(const std::wstring &a, const std::wstring &b) const {
        return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
               CSTR_LESS_THAN;
    }
};

} // namespace

std::wstring BatchIconName(std::wstring_view picturePath) {
    const std::wstring_view file = FileNameOf(picturePath);
    if (file.empty() || file == L"." || file == L"..") return {};
    const size_t dot = file.rfind(L'.');
    return std::wstring(dot == std::wstring_view::npos || dot == 0 ? file : file.substr(0, dot));
}

std::wstring BatchIconPath(std::wstring_view folder, std::wstring_view name) {
    std::wstring path(folder);
    const bool driveOnly = folder.size() == 2 && folder[1] == L':';
    if (!path.empty() && !IsSeparator(path.back()) && !driveOnly) path += L'\\';
    return path + std::wstring(name) + L".ico";
}

std::vector<BatchPicture> PlanBatch(std::wstring_view folder, const std::vector<std::wstring> &pictures) {
    std::vector<BatchPicture> plan;
    // Each name given, and the first picture that gave it.
    std::map<std::wstring, size_t, FileNameLess> firstOfName;
    plan.reserve(pictures.size());
    for (const std::wstring &picture : pictures) {
        BatchPicture item;
        item.picture = picture;
        const std::wstring name = BatchIconName(picture);
        if (!name.empty()) {
            item.icon = BatchIconPath(folder, name);
            const auto [first, isNew] = firstOfName.emplace(name, plan.size());
            if (!isNew) item.sameIconAs = first->second;
        }
        plan.push_back(std::move(item));
    }
    return plan;
}

std::vector<size_t> LargestFirst(std::span<const uint64_t> fileSizes) {
    std::vector<size_t> order(fileSizes.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return fileSizes[a] > fileSizes[b]; });
    return order;
}

int BatchExitCode(std::span<const int> codes, int mixedCode) {
    int shared = 0;
    for (int code : codes) {
        if (code == 0) continue;
        if (shared == 0)
            shared = code;
        else if (code != shared)
            return mixedCode;
    }
    return shared;
}
