#include "classlib/Handles.h"

#include <atomic>

namespace gm {
namespace {
std::atomic<long> g_live[static_cast<int>(HandleKind::Count)];
}

void detail::CountHandle(HandleKind kind, int delta) { g_live[static_cast<int>(kind)] += delta; }

long LiveHandles(HandleKind kind) { return g_live[static_cast<int>(kind)]; }

long LiveHandles() {
    long n = 0;
    for (auto &c : g_live) n += c;
    return n;
}

} // namespace gm

gm::Icon gm::LoadIconResource(UINT id, int size) {
    return Icon(static_cast<HICON>(
        ::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, LR_DEFAULTCOLOR)));
}
