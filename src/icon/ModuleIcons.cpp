// The module reader of CIconEngine: icon groups listed, and one group's images
// copied out of the module as they are stored.
#include "icon/IconEngine.h"

#include "classlib/Handles.h"
#include "icon/ModuleIconFormat.h"

#include <cstring>
#include <string>

namespace {

// A bare file name would make LoadLibraryEx search the program's and the
// system's folders: a module named by the user is always the file at its path.
gm::Module LoadModuleAsData(const wchar_t *path) {
    if (!path || !*path) return gm::Module();
    const DWORD needed = GetFullPathNameW(path, 0, nullptr, nullptr);
    if (needed == 0) return gm::Module();
    std::wstring full(needed, L'\0');
    const DWORD got = GetFullPathNameW(path, needed, full.data(), nullptr);
    if (got == 0 || got >= needed) return gm::Module();
    full.resize(got);
    return gm::Module(LoadLibraryExW(full.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
}

// Whether [bytes, bytes + size) is readable memory. The resource directory of
// a damaged module may give a size that runs past the end of its mapping.
bool IsReadableRange(const BYTE *bytes, size_t size) {
    const BYTE *at = bytes;
    const BYTE *const end = bytes + size;
    while (at < end) {
        MEMORY_BASIC_INFORMATION info{};
        if (VirtualQuery(at, &info, sizeof info) != sizeof info || info.State != MEM_COMMIT ||
            (info.Protect & (PAGE_NOACCESS | PAGE_GUARD)) || info.Protect == 0)
            return false;
        const BYTE *regionEnd = static_cast<const BYTE *>(info.BaseAddress) + info.RegionSize;
        if (regionEnd <= at) return false;
        at = regionEnd;
    }
    return true;
}

struct ResourceBytes {
    const BYTE *bytes = nullptr;
    DWORD size = 0;
};

// The bytes of one resource as the module holds them; bytes null when there is
// no such resource or it cannot be read.
ResourceBytes FindResourceBytes(HMODULE module, const wchar_t *name, const wchar_t *type) {
    HRSRC found = FindResourceW(module, name, type);
    if (!found) return {};
    HGLOBAL loaded = LoadResource(module, found);
    const DWORD size = SizeofResource(module, found);
    const auto *bytes = loaded ? static_cast<const BYTE *>(LockResource(loaded)) : nullptr;
    if (!bytes || !IsReadableRange(bytes, size)) return {};
    return {bytes, size};
}

} // namespace

bool CIconEngine::ListIconGroups(const wchar_t *modulePath, IconGroupRows &rows) {
    gm::Module module = LoadModuleAsData(modulePath);
    if (!module) return false;
    const bool listed = EnumResourceNamesW(module.get(), RT_GROUP_ICON, AddIconGroupRow,
                                           reinterpret_cast<LONG_PTR>(&rows)) != FALSE;
    // The reason a module lists nothing outlives the module.
    const DWORD reason = GetLastError();
    module.reset();
    SetLastError(reason);
    return listed;
}

BOOL CALLBACK CIconEngine::AddIconGroupRow(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR rows) {
    // Nothing may be thrown through the system's enumeration; a row that cannot
    // be added is left out and the others still come.
    try {
        if (name) reinterpret_cast<IconGroupRows *>(rows)->AddRow(name);
    } catch (...) {
    }
    return TRUE;
}

bool CIconEngine::LocateImageParts(IconImage *image) {
    if (!image) return false;
    image->header = nullptr;
    image->xorBits = nullptr;
    image->andBits = nullptr;
    const auto parts = moduleicon::LocateImageParts(image->imageBytes, image->imageBytes ? image->imageSize : 0);
    if (!parts) return false;
    image->width = parts->width;
    image->height = parts->height;
    image->colorBits = parts->colorBits;
    if (parts->form == moduleicon::ImageForm::Bitmap) {
        image->header = reinterpret_cast<BITMAPINFOHEADER *>(image->imageBytes);
        image->xorBits = image->imageBytes + parts->xorOffset;
        image->andBits = image->imageBytes + parts->andOffset;
    }
    return true;
}

std::unique_ptr<IconGroupSet> CIconEngine::LoadIconGroup(const wchar_t *name, const wchar_t *modulePath) {
    if (!name || !modulePath) return nullptr;
    gm::Module module = LoadModuleAsData(modulePath);
    if (!module) return nullptr;
    const ResourceBytes group = FindResourceBytes(module.get(), name, RT_GROUP_ICON);
    if (!group.bytes) return nullptr;
    const auto ids = moduleicon::GroupIconIds(group.bytes, group.size);
    if (!ids) return nullptr;

    auto loaded = std::make_unique<IconGroupSet>();
    loaded->images.reserve(ids->size());
    for (uint16_t id : *ids) {
        const ResourceBytes stored = FindResourceBytes(module.get(), MAKEINTRESOURCEW(id), RT_ICON);
        if (!stored.bytes) return nullptr;
        IconImage image;
        if (!image.AllocateBytes(stored.size)) return nullptr;
        std::memcpy(image.imageBytes, stored.bytes, stored.size);
        if (!LocateImageParts(&image)) return nullptr;
        loaded->images.push_back(std::move(image));
    }
    loaded->set.imageCount = static_cast<uint32_t>(loaded->images.size());
    loaded->set.images = loaded->images.data();
    loaded->set.moduleFileName = modulePath;
    return loaded;
}
