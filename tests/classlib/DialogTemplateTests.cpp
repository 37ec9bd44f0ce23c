// A dialog resource read back as data: the program's main dialog template
// against the dialog the platform's dialog manager makes of it (its controls in
// order, each where MapDialogRect and the dialog's font put it), a template
// built here byte by byte, and damaged templates, which read as none.
#include "classlib/DialogTemplate.h"
#include "classlib/DialogLayout.h"
#include "classlib/Dpi.h"
#include "res/resource.h"
#include "support/Harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<BYTE> ResourceBytes(UINT id) {
    const HMODULE module = GetModuleHandleW(nullptr);
    const HRSRC res = FindResourceW(module, MAKEINTRESOURCEW(id), RT_DIALOG);
    if (!res) return {};
    const auto *data = static_cast<const BYTE *>(LockResource(LoadResource(module, res)));
    return std::vector<BYTE>(data, data + SizeofResource(module, res));
}

INT_PTR CALLBACK PlainDialogProc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

// The template as the dialog manager makes it, without the program's code.
struct PlatformDialog {
    explicit PlatformDialog(UINT id)
        : wnd(CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), nullptr, PlainDialogProc, 0)) {}
    ~PlatformDialog() {
        if (wnd) DestroyWindow(wnd);
    }
    HWND wnd;
};

// Builds an extended template: little-endian words, strings, DWORD alignment.
class TemplateBytes {
public:
    TemplateBytes &Word(WORD v) {
        bytes.push_back(static_cast<BYTE>(v));
        bytes.push_back(static_cast<BYTE>(v >> 8));
        return *this;
    }
    TemplateBytes &Dword(DWORD v) { return Word(LOWORD(v)).Word(HIWORD(v)); }
    TemplateBytes &Text(const std::wstring &s) {
        for (wchar_t c : s) Word(static_cast<WORD>(c));
        return Word(0);
    }
    TemplateBytes &Align() {
        while (bytes.size() % 4) bytes.push_back(0);
        return *this;
    }
    std::vector<BYTE> bytes;
};

TEST(DialogTemplate, TheMainDialogReadsAsTheDialogManagerLaysItOut) {
    const std::vector<BYTE> bytes = ResourceBytes(IDD_GLYPHMINT_DIALOG);
    ASSERT_FALSE(bytes.empty());
    const auto layout = gm::ParseDialogTemplateEx(bytes.data(), bytes.size());
    ASSERT_TRUE(layout);
    // As the resource script declares it.
    EXPECT_EQ(layout->units.cx, 395);
    EXPECT_EQ(layout->units.cy, 321);
    EXPECT_EQ(layout->pointSize, 8);
    EXPECT_EQ(layout->face, L"MS Shell Dlg");
    EXPECT_TRUE(layout->style & DS_SETFONT);
    ASSERT_FALSE(layout->items.empty());
    EXPECT_EQ(layout->items.front().id, static_cast<DWORD>(IDC_FROM_FILE));
    EXPECT_EQ(layout->items.front().units.left, 7);
    EXPECT_EQ(layout->items.front().units.top, 7);
    EXPECT_EQ(layout->items.front().units.right, 117);
    EXPECT_EQ(layout->items.front().units.bottom, 21);
    EXPECT_EQ(layout->items.back().id, static_cast<DWORD>(IDCANCEL));

    PlatformDialog dialog(IDD_GLYPHMINT_DIALOG);
    ASSERT_NE(dialog.wnd, nullptr);
    std::vector<HWND> children;
    for (HWND c = GetWindow(dialog.wnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) children.push_back(c);
    ASSERT_EQ(children.size(), layout->items.size());

    // The font made at the system dpi is the dialog's, and its base units map
    // each control where the dialog manager put it.
    const gm::Font font = gm::DialogFontForDpi(*layout, gm::SystemDpi());
    LOGFONTW ours{}, theirs{};
    ASSERT_TRUE(GetObjectW(font.get(), sizeof(ours), &ours));
    ASSERT_TRUE(
        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(dialog.wnd, WM_GETFONT, 0, 0)), sizeof(theirs), &theirs));
    EXPECT_EQ(ours.lfHeight, theirs.lfHeight);
    EXPECT_EQ(std::wstring(ours.lfFaceName), std::wstring(theirs.lfFaceName));
    const SIZE base = gm::DialogBaseUnits(font.get());
    for (size_t i = 0; i < children.size(); ++i) {
        const gm::DialogTemplateItem &item = layout->items[i];
        SCOPED_TRACE("control " + std::to_string(i) + ", id " + std::to_string(static_cast<short>(item.id)));
        EXPECT_EQ(LOWORD(GetDlgCtrlID(children[i])), LOWORD(item.id));
        // A drop-down list is as high as its closed field, whatever the template
        // says; an icon static takes its icon's size and an etched rule its own.
        const std::wstring kind = gmtest::ClassNameOf(children[i]);
        const DWORD type = item.style & SS_TYPEMASK;
        if (kind == L"ComboBox" || (kind == L"Static" && (type == SS_ICON || type == SS_ETCHEDHORZ))) continue;
        RECT mapped = item.units;
        MapDialogRect(dialog.wnd, &mapped);
        RECT actual{};
        GetWindowRect(children[i], &actual);
        MapWindowPoints(nullptr, dialog.wnd, reinterpret_cast<POINT *>(&actual), 2);
        const RECT ours = gm::DialogUnitsToPixels(item.units, base);
        EXPECT_EQ(ours.left, actual.left);
        EXPECT_EQ(ours.top, actual.top);
        EXPECT_EQ(ours.right - ours.left, actual.right - actual.left);
        EXPECT_EQ(ours.bottom - ours.top, actual.bottom - actual.top);
        EXPECT_EQ(ours.left, mapped.left);
        EXPECT_EQ(ours.top, mapped.top);
    }
}

TEST(DialogTemplate, EveryPartOfAnExtendedTemplateIsReadInItsPlace) {
    TemplateBytes t;
    t.Word(1).Word(0xFFFF).Dword(77).Dword(WS_EX_TOOLWINDOW).Dword(DS_SETFONT | WS_POPUP).Word(2);
    t.Word(static_cast<WORD>(-5)).Word(3).Word(120).Word(60);
    t.Text(L"MENU").Word(0xFFFF).Word(0x8002).Text(L"Title"); // menu by name, class by ordinal, title
    t.Word(9).Word(FW_BOLD).Word(0x0101).Text(L"Face");       // 9 pt, bold, italic, charset 1
    // A control with a class by name, a title by ordinal and 3 bytes of creation data.
    t.Align().Dword(0).Dword(0).Dword(WS_CHILD | 5).Word(10).Word(20).Word(30).Word(40).Dword(0xFFFFFFFF);
    t.Text(L"Button").Word(0xFFFF).Word(128).Word(3);
    t.bytes.insert(t.bytes.end(), {1, 2, 3});
    // The second starts on the next DWORD boundary after them.
    t.Align().Dword(0).Dword(0).Dword(WS_CHILD).Word(1).Word(2).Word(3).Word(4).Dword(42);
    t.Word(0xFFFF).Word(0x0081).Text(L"").Word(0);

    const auto layout = gm::ParseDialogTemplateEx(t.bytes.data(), t.bytes.size());
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->exStyle, static_cast<DWORD>(WS_EX_TOOLWINDOW));
    EXPECT_EQ(layout->style, static_cast<DWORD>(DS_SETFONT | WS_POPUP));
    EXPECT_EQ(layout->units.cx, 120);
    EXPECT_EQ(layout->units.cy, 60);
    EXPECT_EQ(layout->pointSize, 9);
    EXPECT_EQ(layout->weight, FW_BOLD);
    EXPECT_EQ(layout->italic, 1);
    EXPECT_EQ(layout->charset, 1);
    EXPECT_EQ(layout->face, L"Face");
    ASSERT_EQ(layout->items.size(), 2u);
    EXPECT_EQ(layout->items[0].id, 0xFFFFFFFFu);
    EXPECT_EQ(layout->items[0].style, static_cast<DWORD>(WS_CHILD | 5));
    EXPECT_EQ(layout->items[0].units.left, 10);
    EXPECT_EQ(layout->items[0].units.top, 20);
    EXPECT_EQ(layout->items[0].units.right, 40);
    EXPECT_EQ(layout->items[0].units.bottom, 60);
    EXPECT_EQ(layout->items[1].id, 42u);
    EXPECT_EQ(layout->items[1].units.right, 4);
    EXPECT_EQ(layout->items[1].units.bottom, 6);

    // Without DS_SETFONT there is no font part: the items follow the title.
    TemplateBytes plain;
    plain.Word(1).Word(0xFFFF).Dword(0).Dword(0).Dword(WS_POPUP).Word(1).Word(0).Word(0).Word(50).Word(20);
    plain.Word(0).Word(0).Text(L"T");
    plain.Align().Dword(0).Dword(0).Dword(WS_CHILD).Word(1).Word(1).Word(8).Word(8).Dword(7).Word(0xFFFF).Word(0x80);
    plain.Word(0).Word(0);
    const auto noFont = gm::ParseDialogTemplateEx(plain.bytes.data(), plain.bytes.size());
    ASSERT_TRUE(noFont);
    EXPECT_EQ(noFont->pointSize, 0);
    EXPECT_TRUE(noFont->face.empty());
    ASSERT_EQ(noFont->items.size(), 1u);
    EXPECT_EQ(noFont->items[0].id, 7u);
    EXPECT_FALSE(gm::DialogFontForDpi(*noFont, 96)) << "a template without a font makes none";
}

TEST(DialogTemplate, ADamagedTemplateReadsAsNone) {
    const std::vector<BYTE> bytes = ResourceBytes(IDD_GLYPHMINT_DIALOG);
    ASSERT_FALSE(bytes.empty());
    // Cut short anywhere before its last control's end: a copy of each length,
    // so that nothing past the cut is the template's. Only the padding after
    // the last control may go.
    ASSERT_TRUE(gm::ParseDialogTemplateEx(bytes.data(), bytes.size()));
    for (size_t size = 0; size < bytes.size(); ++size) {
        const std::vector<BYTE> cut(bytes.begin(), bytes.begin() + size);
        if (gm::ParseDialogTemplateEx(cut.empty() ? nullptr : cut.data(), cut.size())) {
            EXPECT_GE(size + 4, bytes.size()) << "a template cut at " << size << " of " << bytes.size() << " reads";
        }
    }

    struct Damage {
        const char *what;
        size_t at;
        BYTE value;
    } damages[] = {
        {"not version 1", 0, 2},
        {"no extended signature", 2, 0},
        {"more controls than it holds", 16, 0xFF},
    };
    for (const Damage &d : damages) {
        std::vector<BYTE> damaged(bytes);
        damaged[d.at] = d.value;
        EXPECT_FALSE(gm::ParseDialogTemplateEx(damaged.data(), damaged.size())) << d.what;
    }
    // A title that never ends.
    TemplateBytes open;
    open.Word(1).Word(0xFFFF).Dword(0).Dword(0).Dword(0).Word(0).Word(0).Word(0).Word(10).Word(10);
    open.Word(0).Word(0).Word(L'T').Word(L'i');
    EXPECT_FALSE(gm::ParseDialogTemplateEx(open.bytes.data(), open.bytes.size()));
    EXPECT_FALSE(gm::ParseDialogTemplateEx(nullptr, 100));
}

} // namespace
