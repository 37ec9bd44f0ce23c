// The real Glyphmint.exe started as a user starts it, as a process of its own
// in a fresh working folder, and looked at from outside: its window tree,
// messages the system carries between processes, and the screen's pixels.
#pragma once

#include "res/resource.h"
#include "support/Harness.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

class ProgramTest : public ::testing::Test {
protected:
    static constexpr COLORREF kRed = RGB(255, 0, 0);
    static constexpr COLORREF kBlue = RGB(0, 0, 255);

    // Writes the 200x100 test picture: its left half red, its right half blue.
    static bool WriteHalvesPicture(const std::wstring &path) {
        return gmtest::WritePicture(path, 200, 100, [](int x, int) { return x < 100 ? 0xFFFF0000u : 0xFF0000FFu; });
    }

    // Starts Glyphmint.exe with a command-line tail (already quoted) in the work
    // folder, ending one started before, and finds its main window.
    void Start(const std::wstring &arguments = L"") {
        const std::wstring exe = gmtest::ProgramBeside(L"Glyphmint.exe");
        ASSERT_NE(GetFileAttributesW(exe.c_str()), INVALID_FILE_ATTRIBUTES) << "Glyphmint.exe beside the test program";
        program.emplace();
        // Its own working folder: whatever the program leaves there goes with the test.
        ASSERT_TRUE(program->Start(exe, arguments, work.Path()));
        main = program->FindTopLevelWindow(L"#32770", L"Glyphmint --- ");
        ASSERT_TRUE(main) << "no main window; the program " << (program->Running() ? "still runs" : "has ended");
    }

    HWND Item(int id) const { return GetDlgItem(main, id); }
    bool Checked(int id) const { return gmtest::Ask(Item(id), BM_GETCHECK) == BST_CHECKED; }
    bool Enabled(int id) const { return IsWindowEnabled(Item(id)) != FALSE; }

    // The first top-level window of the program, visible or not, that accepts; null when none does.
    HWND ProgramWindowWhere(const std::function<bool(HWND)> &accepts) const {
        for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
            DWORD pid = 0;
            GetWindowThreadProcessId(w, &pid);
            if (pid == program->Id() && accepts(w)) return w;
        }
        return nullptr;
    }

    // Whether a window is a dialog of the program, other than the main window, owned by it.
    bool IsOwnedDialog(HWND w) const {
        return w != main && GetWindow(w, GW_OWNER) == main && gmtest::ClassNameOf(w) == L"#32770";
    }

    // The preview area as the screen shows it.
    gmtest::PixelGrid PreviewOnScreen() const {
        RECT rc{};
        GetWindowRect(Item(IDC_PREVIEW_FRAME), &rc);
        return gmtest::CaptureScreen(rc);
    }

    // Whether the preview shows the halves picture: red on the left, blue on the right.
    static bool ShowsHalves(const gmtest::PixelGrid &preview) {
        const int w = preview.Width(), h = preview.Height();
        return !preview.Empty() && gmtest::ColorNear(preview.GetPixel(w / 4, h / 2), kRed, 40) &&
               gmtest::ColorNear(preview.GetPixel(3 * w / 4, h / 2), kBlue, 40);
    }

    // Waits for the program to end, after what, and expects exit code 0.
    void ExpectEnds(const char *after) {
        const std::optional<DWORD> code = program->WaitForExit(30000);
        ASSERT_TRUE(code.has_value()) << "the program still runs after " << after;
        EXPECT_EQ(*code, 0u);
    }

    // Presses Exit, which ends the program.
    void ExitProgram() {
        gmtest::Ask(Item(IDCANCEL), BM_CLICK);
        ExpectEnds("Exit");
    }

    gmtest::TempDir work;
    std::optional<gmtest::ChildProcess> program;
    HWND main = nullptr;
};
