// A stage for the custom controls: one dialog of our class layer, shown once
// for the whole run (hiding a top-level window costs seconds under Wine), on
// which each test creates the controls it needs and which it clears after.
// Plus what the tests look with: pixel searches, real pointer moves, icons
// made in code.
#pragma once

#include "classlib/Dialog.h"
#include "classlib/Handles.h"
#include "support/Harness.h"

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace host {

class Stage : public CDialog {
public:
    // The stage of this run, created and shown on first use.
    static Stage &Get();

    // Removes every control a test made, forgets the notifications seen, puts
    // back the default background, takes the focus off the controls and
    // parks the pointer outside the stage.
    void Reset();
    // A control of the dialog's font; the rectangle in dialog units.
    HWND Add(const wchar_t *className, int id, const wchar_t *text, DWORD style, RECT dialogUnits);
    // The parent background the controls sit on (the dialog's own colour otherwise).
    void SetBackground(COLORREF color);
    HWND Item(int id) const { return GetDlgItem(id); }

    // Every control notification the controls left to the dialog: id and code.
    std::vector<std::pair<int, int>> m_commands;

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(UINT code, UINT id, LPARAM lp) override;
    bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT &result) override;

private:
    explicit Stage(const gmtest::DialogTemplate &tmpl);
    gm::Brush m_background;
};

// The id of the stage's edit that holds the focus between tests.
constexpr int kFocusSink = 1099;

// The smallest rectangle holding every pixel of the colour inside `area`
// (the whole grid when not given); empty when there is none.
RECT Bounds(const gmtest::PixelGrid &px, COLORREF color);
RECT Bounds(const gmtest::PixelGrid &px, COLORREF color, const RECT &area);
int Count(const gmtest::PixelGrid &px, COLORREF color);
inline bool Contains(const gmtest::PixelGrid &px, COLORREF color) { return Count(px, color) > 0; }
inline bool IsEmpty(const RECT &r) { return r.right <= r.left || r.bottom <= r.top; }

// Real pointer input: moves the pointer to a point of the screen.
void MovePointerTo(POINT screen);
POINT CentreOf(HWND wnd);

// A square icon of one solid colour, every pixel opaque.
gm::Icon SolidIcon(COLORREF color, int size = 16);

} // namespace host
