#include "document/ModuleRowText.h"

#include <windows.h>

namespace {
constexpr size_t kMaxRowText = 255;
}

std::wstring ModuleRowText(const wchar_t *resourceName) {
    std::wstring text = L"Icon [";
    if (IS_INTRESOURCE(resourceName))
        text += std::to_wstring(reinterpret_cast<ULONG_PTR>(resourceName));
    else if (resourceName)
        text += resourceName;
    text += L"]";
    if (text.size() > kMaxRowText) text.resize(kMaxRowText);
    return text;
}
