#include "cli/BatchPlan.h"

#include "icon/PngSetNames.h"

#include <windows.h>

#include <algorithm>
#include <map>

namespace {

// Names in the file system's order: two names that differ only in case are one file.
struct FileNameLess {
    bool operator()(const std::wstring &a, const std::wstring &b) const {
        return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
               CSTR_LESS_THAN;
    }
};

} // namespace

std::wstring BatchIconName(std::wstring_view picturePath) { return FileNameStem(picturePath); }

std::wstring BatchIconPath(std::wstring_view folder, std::wstring_view name) {
    return PathInFolder(folder, std::wstring(name) + L".ico");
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
