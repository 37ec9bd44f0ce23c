// The hyperlink control's rules that need no window: how it sizes itself to
// its text, how it builds a browser command line from the registry's ".htm"
// command, and what it says when an open fails.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace gm {

// The link's window rectangle (in its parent's client coordinates) fitted to
// text of the given size. The border (window size minus client size) is kept;
// SS_CENTERIMAGE keeps the vertical centre, SS_CENTER the horizontal centre,
// SS_RIGHT the right edge, otherwise the left edge stays. Halving truncates
// toward zero, so an odd difference leaves a centred control one pixel short.
RECT FitLinkRect(const RECT &window, SIZE client, SIZE text, DWORD style);

// The command that opens `target` with the program registered for ".htm":
// the registered command line is cut at its "%1" placeholder ("\"%1\"" is
// looked for first), then a space and the target, unquoted, are appended.
std::wstring BuildOpenCommand(std::wstring_view registered, std::wstring_view target);

// The text shown for a failed open's result code (ShellExecute's or WinExec's).
std::wstring HyperlinkErrorText(long long code);

// The whole message box text: "Unable to open hyperlink:", a blank line, the code's text.
std::wstring HyperlinkErrorMessage(long long code);

} // namespace gm
