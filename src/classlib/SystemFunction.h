// Functions newer than Windows 7, looked up at run time so that the program
// still starts there: null where the system has none.
#pragma once

#include <windows.h>

namespace gm {

template <typename F> F SystemFunction(HMODULE module, const char *name) {
    return module ? reinterpret_cast<F>(reinterpret_cast<void (*)()>(::GetProcAddress(module, name))) : nullptr;
}

// user32.dll is loaded in every window program.
template <typename F> F User32Function(const char *name) {
    return SystemFunction<F>(::GetModuleHandleW(L"user32.dll"), name);
}

} // namespace gm
