#include "controls/HyperLinkRules.h"

#include <cstdio>

namespace gm {

RECT FitLinkRect(const RECT &window, SIZE client, SIZE text, DWORD style) {
    RECT rc = window;
    const int windowWidth = window.right - window.left;
    const int windowHeight = window.bottom - window.top;
    const int wantedWidth = text.cx + (windowWidth - client.cx);
    const int wantedHeight = text.cy + (windowHeight - client.cy);

    if (style & SS_CENTERIMAGE) {
        const int shrink = (windowHeight - wantedHeight) / 2;
        rc.top += shrink;
        rc.bottom -= shrink;
    } else {
        rc.bottom = rc.top + wantedHeight;
    }

    if (style & SS_CENTER) {
        const int shrink = (windowWidth - wantedWidth) / 2;
        rc.left += shrink;
        rc.right -= shrink;
    } else if (style & SS_RIGHT) {
        rc.left = rc.right - wantedWidth;
    } else {
        rc.right = rc.left + wantedWidth;
    }
    return rc;
}

std::wstring BuildOpenCommand(std::wstring_view registered, std::wstring_view target) {
    std::wstring command(registered);
    size_t cut = command.find(L"\"%1\"");
    if (cut == std::wstring::npos) cut = command.find(L"%1");
    if (cut != std::wstring::npos) command.erase(cut);
    command += L' ';
    command += target;
    return command;
}

std::wstring HyperlinkErrorText(long long code) {
    switch (code) {
    case 0: return L"The operating system is out\nof memory or resources.";
    case 2: return L"The specified file was not found.";
    case 3: return L"The specified path was not found.";
    case 5: return L"The operating system denied\naccess to the specified file.";
    case 8: return L"There was not enough memory to complete the operation.";
    case 11: return L"The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image).";
    case 26: return L"A sharing violation occurred. ";
    case 27: return L"The filename association is\nincomplete or invalid.";
    case 28: return L"The DDE transaction could not\nbe completed because the request timed out.";
    case 29: return L"The DDE transaction failed.";
    case 30:
        return L"The DDE transaction could not\nbe completed because other DDE transactions\n"
               L"were being processed.";
    case 31: return L"There is no application associated\nwith the given filename extension.";
    case 32: return L"The specified dynamic-link library was not found.";
    default: {
        wchar_t text[64];
        swprintf(text, 64, L"Unknown Error (%d) occurred.", static_cast<int>(code));
        return text;
    }
    }
}

std::wstring HyperlinkErrorMessage(long long code) {
    return L"Unable to open hyperlink:\n\n" + HyperlinkErrorText(code);
}

} // namespace gm
