/*
 * Runs the file, colour and message box wrappers against the real system dialogs and checks what
 * they hand back. The modal calls block until their dialog closes, so each test first sets up a
 * DialogAnswerer on the owner window, then makes the call, then asks Finish whether the answer
 * went through. Results are read only after that. The conversion of filter strings needs no window
 * and is tested by itself.
 */
#include "classlib/CommonDialogs.h"
#include "classlib/Dialog.h"
#include "classlib/MessageBox.h"
#include "classlib/WinApp.h"
#include "support/Harness.h"

#include <gtest/gtest.h>

using gmtest::DialogAnswerer;

namespace {

// A visible dialog to own the system dialogs, as the main window does.
class OwnerWindow : public CDialog {
public:
    // The base is built before m_template, so the template cannot go to the base constructor; the
    // window is created in the body, once the template exists. Creation may fail, which is why a
    // test checks m_hWnd.
    OwnerWindow() : CDialog(static_cast<UINT>(0)), m_template(L"Owner", 120, 60) { CreateIndirect(m_template.Get()); }

private:
    gmtest::DialogTemplate m_template;
};

constexpr wchar_t kPictureFilter[] = L"Picture Files(*.jpg, *.bmp, *.gif, *.png)|*.jpg; *.bmp; *.gif; *.png||";

} // namespace

TEST(FileDialogTest, FilterBecomesNulSeparatedList) {
    using namespace std::string_literals;
    // The s suffix keeps the NULs inside the literal; as a plain pointer it would end at the first
    // one. Each pipe becomes a NUL, and the closing pair of pipes gives the double NUL that ends a
    // filter list.
    EXPECT_EQ(FilterFromPipes(kPictureFilter),
              L"Picture Files(*.jpg, *.bmp, *.gif, *.png)\0*.jpg; *.bmp; *.gif; *.png\0\0"s);
    // Without closing pipes the double NUL is still added. An empty filter stays empty and gets
    // none.
    EXPECT_EQ(FilterFromPipes(L"A|*.a|B|*.b"), L"A\0*.a\0B\0*.b\0\0"s);
    EXPECT_EQ(FilterFromPipes(L""), L"");
}

TEST(FileDialogTest, TypedPathIsReturnedAndCancelReturnsNothing) {
    gmtest::TempDir dir;
    const std::wstring path = dir.File(L"chosen.png");
    // OFN_FILEMUSTEXIST makes the dialog refuse a path that does not exist, so the file has to be
    // there before its name is typed.
    ASSERT_TRUE(gmtest::WriteSolidPicture(path, 8, 8, 0xFF00FF00));
    OwnerWindow owner;
    ASSERT_NE(owner.m_hWnd, nullptr);
    const DWORD flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;

    {
        CFileDialog dlg(true, nullptr, nullptr, flags, kPictureFilter, &owner);
        DialogAnswerer answerer(owner.m_hWnd, DialogAnswerer::AnswerOpenFile(path));
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_TRUE(answerer.Finish());
        // Windows file names ignore case, so a path that differs from the typed one in case alone
        // still passes.
        EXPECT_EQ(::lstrcmpiW(dlg.GetPathName().c_str(), path.c_str()), 0) << std::wstring(dlg.GetPathName());
    }
    {
        // A fresh dialog object, so the path chosen above cannot be mistaken for a result of the
        // cancelled run.
        CFileDialog dlg(true, nullptr, nullptr, flags, kPictureFilter, &owner);
        DialogAnswerer answerer(owner.m_hWnd, DialogAnswerer::CancelDialog());
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_TRUE(answerer.Finish());
        EXPECT_TRUE(dlg.GetPathName().empty());
    }
    // The owner is usable again once the dialog is gone.
    EXPECT_TRUE(::IsWindowEnabled(owner.m_hWnd));
}

TEST(ColorDialogTest, TypedColourIsReturnedAndCancelKeepsTheInitialOne) {
    OwnerWindow owner;
    const COLORREF initial = RGB(255, 0, 255);
    {
        CColorDialog dlg(initial, CC_FULLOPEN, &owner);
        DialogAnswerer answerer(owner.m_hWnd, DialogAnswerer::AnswerColor(RGB(12, 200, 34)));
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_TRUE(answerer.Finish());
        EXPECT_EQ(dlg.GetColor(), RGB(12, 200, 34));
    }
    {
        CColorDialog dlg(initial, CC_FULLOPEN, &owner);
        DialogAnswerer answerer(owner.m_hWnd, DialogAnswerer::CancelDialog());
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_TRUE(answerer.Finish());
        EXPECT_EQ(dlg.GetColor(), initial);
    }
    {
        // Confirmed untouched, the dialog gives back the colour it started with.
        CColorDialog dlg(initial, CC_FULLOPEN, &owner);
        DialogAnswerer answerer(owner.m_hWnd, [](HWND d) { return gmtest::ClickButton(d, IDOK); });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_TRUE(answerer.Finish());
        EXPECT_EQ(dlg.GetColor(), initial);
    }
}

TEST(MessageBoxTest, CaptionTextAndIconAreReadBack) {
    OwnerWindow owner;
    const struct {
        UINT type;
        const wchar_t *standardIcon;
    } cases[] = {{MB_ICONERROR, IDI_ERROR}, {MB_ICONINFORMATION, IDI_INFORMATION}, {MB_ICONEXCLAMATION, IDI_WARNING}};
    for (const auto &c : cases) {
        // The answerer fills these through pointers while ShowMessage blocks. They are declared
        // before it so that they outlive it.
        std::wstring caption, text;
        HICON icon = nullptr;
        DialogAnswerer answerer(owner.m_hWnd, DialogAnswerer::ReadAndCloseMessageBox(&caption, &text, &icon));
        EXPECT_EQ(ShowMessage(owner.m_hWnd, L"Line one\nline two", L"Caption", MB_OK | c.type), IDOK);
        EXPECT_TRUE(answerer.Finish());
        EXPECT_EQ(caption, L"Caption");
        EXPECT_EQ(text, L"Line one\nline two");
        // System icons are shared: loading one again gives the same handle, so handles can be
        // compared directly and none is destroyed.
        EXPECT_EQ(icon, ::LoadIconW(nullptr, c.standardIcon));
    }
}

TEST(MessageBoxTest, TheMainWindowOwnsAMessageOfNoWindowOfItsOwn) {
    OwnerWindow owner;
    CWinApp app;
    // MainWindow is static and finds the owner through the current application object, so app must
    // exist and know its window before the call.
    app.m_pMainWnd = &owner;
    ASSERT_EQ(CWinApp::MainWindow(), owner.m_hWnd);
    std::wstring caption, text;
    HICON icon = nullptr;
    DialogAnswerer answerer(owner.m_hWnd, DialogAnswerer::ReadAndCloseMessageBox(&caption, &text, &icon));
    // MB_OK is zero, so the icon flag alone still gives a box with a single OK button.
    EXPECT_EQ(ShowMessage(CWinApp::MainWindow(), L"Unable to open hyperlink:\n\nThe DDE transaction failed.",
                          app.GetAppName(), MB_ICONEXCLAMATION),
              IDOK);
    EXPECT_TRUE(answerer.Finish());
    EXPECT_EQ(caption, L"Glyphmint");
    EXPECT_EQ(text, L"Unable to open hyperlink:\n\nThe DDE transaction failed.");
}
