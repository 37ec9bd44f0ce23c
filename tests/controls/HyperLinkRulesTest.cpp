// The hyperlink's window-free rules: fitting to text, the browser command line
// built from the registry, and the error texts.
#include "controls/HyperLinkRules.h"

#include <gtest/gtest.h>

namespace {

struct CommandCase {
    const wchar_t *registered;
    const wchar_t *target;
    const wchar_t *expected;
};

TEST(HyperLinkRules, BuildsTheOpenCommandFromTheRegisteredOne) {
    const CommandCase cases[] = {
        // Quoted placeholder between two options: the second option goes, the
        // space before the placeholder stays and one more is added.
        {L"\"C:\\Program Files\\Web\\browser.exe\" -nohome \"%1\" -newwindow", L"http://a.example/",
         L"\"C:\\Program Files\\Web\\browser.exe\" -nohome  http://a.example/"},
        // No placeholder: space and target at the end.
        {L"C:\\web\\browser.exe", L"http://a.example/", L"C:\\web\\browser.exe http://a.example/"},
        {L"C:\\web\\browser.exe -url", L"x", L"C:\\web\\browser.exe -url x"},
        // Bare placeholder.
        {L"browser.exe %1 -x", L"http://a.example/", L"browser.exe  http://a.example/"},
        // The quoted form wins even when a bare one comes first.
        {L"browser.exe %1 -y \"%1\" -z", L"t", L"browser.exe %1 -y  t"},
        // "%10" holds "%1": cut there too.
        {L"browser.exe %10", L"t", L"browser.exe  t"},
        // Placeholder first: nothing of the command is left.
        {L"\"%1\"", L"t", L" t"},
        {L"", L"t", L" t"},
        // The target is appended unquoted even with spaces in it.
        {L"b.exe \"%1\"", L"C:\\a b\\page.htm", L"b.exe  C:\\a b\\page.htm"},
        {L"b.exe", L"", L"b.exe "},
    };
    for (const CommandCase &c : cases) {
        EXPECT_EQ(gm::BuildOpenCommand(c.registered, c.target), c.expected) << c.registered;
    }
}

TEST(HyperLinkRules, KeepsALongCommandWhole) {
    const std::wstring target = L"http://a.example/" + std::wstring(600, L'x');
    const std::wstring command = gm::BuildOpenCommand(L"browser.exe \"%1\"", target);
    EXPECT_EQ(command, L"browser.exe  " + target);
}

struct ErrorCase {
    long long code;
    const wchar_t *text;
};

TEST(HyperLinkRules, ErrorTextsByCode) {
    const ErrorCase cases[] = {
        {0, L"The operating system is out\nof memory or resources."},
        {2, L"The specified file was not found."},
        {3, L"The specified path was not found."},
        {5, L"The operating system denied\naccess to the specified file."},
        {8, L"There was not enough memory to complete the operation."},
        {11, L"The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image)."},
        {26, L"A sharing violation occurred. "},
        {27, L"The filename association is\nincomplete or invalid."},
        {28, L"The DDE transaction could not\nbe completed because the request timed out."},
        {29, L"The DDE transaction failed."},
        {30, L"The DDE transaction could not\nbe completed because other DDE transactions\n"
             L"were being processed."},
        {31, L"There is no application associated\nwith the given filename extension."},
        {32, L"The specified dynamic-link library was not found."},
    };
    for (const ErrorCase &c : cases) {
        EXPECT_EQ(gm::HyperlinkErrorText(c.code), c.text) << c.code;
    }
}

TEST(HyperLinkRules, CodesWithoutTextOfTheirOwnAreUnknown) {
    for (int code : {1, 4, 6, 7, 9, 10, 12, 13, 20, 25}) {
        EXPECT_EQ(gm::HyperlinkErrorText(code), L"Unknown Error (" + std::to_wstring(code) + L") occurred.");
    }
}

TEST(HyperLinkRules, MessageStartsWithTheHeadingAndABlankLine) {
    EXPECT_EQ(gm::HyperlinkErrorMessage(2), L"Unable to open hyperlink:\n\nThe specified file was not found.");
    EXPECT_EQ(gm::HyperlinkErrorMessage(17), L"Unable to open hyperlink:\n\nUnknown Error (17) occurred.");
}

struct FitCase {
    const char *name;
    RECT window;
    SIZE client;
    SIZE text;
    DWORD style;
    RECT expected;
};

TEST(HyperLinkRules, FitsTheWindowToItsText) {
    const FitCase cases[] = {
        // Left-aligned: the left edge stays, the right moves (both ways).
        {"left, narrower text", {10, 20, 110, 33}, {100, 13}, {60, 13}, SS_LEFT, {10, 20, 70, 33}},
        {"left, wider text", {10, 20, 110, 33}, {100, 13}, {130, 13}, SS_LEFT, {10, 20, 140, 33}},
        // Right-aligned: grows or shrinks to the left.
        {"right, wider text", {10, 20, 110, 33}, {100, 13}, {130, 13}, SS_RIGHT, {-20, 20, 110, 33}},
        {"right, narrower text", {10, 20, 110, 33}, {100, 13}, {60, 13}, SS_RIGHT, {50, 20, 110, 33}},
        // Centred: even difference, exactly the text's width.
        {"centre, even", {10, 20, 110, 33}, {100, 13}, {60, 13}, SS_CENTER, {30, 20, 90, 33}},
        // Odd difference: half of 9 is 4 on each side, one pixel wider than wanted.
        {"centre, odd shrink", {10, 20, 110, 33}, {100, 13}, {91, 13}, SS_CENTER, {14, 20, 106, 33}},
        // Odd growth: -9 / 2 is -4, one pixel narrower than wanted.
        {"centre, odd grow", {10, 20, 110, 33}, {100, 13}, {109, 13}, SS_CENTER, {6, 20, 114, 33}},
        // A border (window larger than client) is kept around the text.
        {"left, bordered", {0, 0, 104, 20}, {100, 16}, {50, 13}, SS_LEFT, {0, 0, 54, 17}},
        // Height: the top stays unless the image is centred vertically.
        {"taller text", {0, 0, 50, 10}, {50, 10}, {50, 16}, SS_LEFT, {0, 0, 50, 16}},
        {"vertical centre, odd", {0, 0, 50, 20}, {50, 20}, {50, 13}, SS_LEFT | SS_CENTERIMAGE, {0, 3, 50, 17}},
        {"vertical centre, grow", {0, 10, 50, 20}, {50, 10}, {50, 15}, SS_CENTER | SS_CENTERIMAGE, {0, 8, 50, 22}},
    };
    for (const FitCase &c : cases) {
        const RECT r = gm::FitLinkRect(c.window, c.client, c.text, c.style);
        EXPECT_EQ(r.left, c.expected.left) << c.name;
        EXPECT_EQ(r.top, c.expected.top) << c.name;
        EXPECT_EQ(r.right, c.expected.right) << c.name;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.name;
    }
}

} // namespace
