// The main dialog driven as a user would: real buttons, real common dialogs
// answered by a second thread, pixels read back from the window.
#include "app/MainDialogFixture.h"
#include "classlib/Handles.h"
#include "res/resource.h"
#include "support/Harness.h"
#include "support/PictureBytes.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using gmtest::DialogAnswerer;

namespace {

const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kBlue = RGB(0, 0, 255);

class MainDialog : public MainDialogTest {
protected:
    RECT ClientRectOf(int id) const {
        RECT rc;
        GetWindowRect(Item(id), &rc);
        MapWindowPoints(nullptr, wnd, reinterpret_cast<POINT *>(&rc), 2);
        return rc;
    }
    RECT Swatch() const {
        RECT c = ClientRectOf(IDC_TRANSPARENT);
        return {c.right + 4, c.top, c.right + 4 + (c.bottom - c.top), c.bottom};
    }
    // From Picture File, answering the open dialog with path.
    bool OpenPicture(const std::wstring &path) {
        DialogAnswerer answer(wnd, DialogAnswerer::AnswerOpenFile(path));
        SendMessageW(wnd, WM_COMMAND, MAKEWPARAM(IDC_FROM_FILE, BN_CLICKED),
                     reinterpret_cast<LPARAM>(Item(IDC_FROM_FILE)));
        return answer.Finish();
    }
    gmtest::PixelGrid Paint() {
        RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        return gmtest::CaptureClient(wnd);
    }
    SIZE IconSize(HICON icon) {
        ICONINFO info = {};
        if (!icon || !GetIconInfo(icon, &info)) return {0, 0};
        BITMAP bm = {};
        GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof(bm), &bm);
        if (info.hbmColor) DeleteObject(info.hbmColor);
        if (info.hbmMask) DeleteObject(info.hbmMask);
        return {bm.bmWidth, info.hbmColor ? bm.bmHeight : bm.bmHeight / 2};
    }

    // A pixel of a 32x32 icon drawn over white.
    COLORREF IconPixel(HICON icon, int x, int y) {
        BITMAPINFO bmi = gmtest::TopDown32BitInfo(32, 32);
        void *bits = nullptr;
        gm::MemoryDC dc(CreateCompatibleDC(nullptr));
        gm::Bitmap dib(CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0));
        if (!dc || !dib) return CLR_INVALID;
        gm::SelectScope select(dc.get(), dib.get());
        PatBlt(dc.get(), 0, 0, 32, 32, WHITENESS);
        DrawIconEx(dc.get(), 0, 0, icon, 32, 32, 0, nullptr, DI_NORMAL);
        return GetPixel(dc.get(), x, y);
    }

    // The icon static shows the application icon: its pixels, read from the
    // resource on our own, not the handle the dialog says it set.
    void ExpectAppIconShown() {
        const HICON shown = reinterpret_cast<HICON>(SendMessageW(Item(IDC_ICON_PREVIEW), STM_GETICON, 0, 0));
        ASSERT_NE(shown, nullptr);
        gm::Icon appIcon(static_cast<HICON>(
            LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON, 32, 32, 0)));
        ASSERT_TRUE(appIcon);
        EXPECT_TRUE(gmtest::SamePixels(gmtest::IconOverWhite(shown, 32), gmtest::IconOverWhite(appIcon.get(), 32)));
    }

    gmtest::TempDir temp;
};

TEST_F(MainDialog, StartsWithTheDefaults) {
    wchar_t exe[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring folder(exe);
    folder = folder.substr(0, folder.rfind(L'\\'));
    EXPECT_EQ(gmtest::WindowText(Item(IDC_SAVE_PATH)), folder + L"\\Glyphmint.ico");

    EXPECT_TRUE(Checked(IDC_BITS_24));
    EXPECT_TRUE(Checked(IDC_TRANSPARENT));
    // The choices beyond the default build start off, and can be changed at once.
    for (int id : {IDC_SMOOTH_SCALING, IDC_PNG_256, IDC_KEEP_PROPORTIONS}) {
        EXPECT_FALSE(Checked(id)) << id;
        EXPECT_TRUE(IsWindowEnabled(Item(id))) << id;
    }
    for (int id = IDC_SIZE_16; id <= IDC_SIZE_CUSTOM; ++id) {
        EXPECT_FALSE(IsWindowEnabled(Item(id))) << id;
        EXPECT_FALSE(Checked(id)) << id;
    }
    for (int id : {IDC_CUSTOM_WIDTH, IDC_CUSTOM_HEIGHT, IDC_ADD_SIZE, IDC_DELETE_SIZE, IDC_CUSTOM_SIZES})
        EXPECT_FALSE(IsWindowEnabled(Item(id))) << id;
    for (int id : {IDC_FROM_FILE, IDC_FROM_SCREEN, IDC_FROM_CLIPBOARD, IDC_FROM_WEB, IDC_FROM_MODULE, IDC_MODULE_ICONS})
        EXPECT_TRUE(IsWindowEnabled(Item(id))) << id;

    HWND list = Item(IDC_FORMAT_LIST);
    EXPECT_EQ(ListView_GetItemCount(list), 0);
    const wchar_t *columns[] = {L"Icon Size", L"Icon Bit Color"};
    for (int i = 0; i < 2; ++i) {
        wchar_t text[64] = {};
        LVCOLUMNW col = {};
        col.mask = LVCF_TEXT | LVCF_WIDTH;
        col.pszText = text;
        col.cchTextMax = 64;
        ASSERT_TRUE(ListView_GetColumn(list, i, &col));
        EXPECT_STREQ(text, columns[i]);
        EXPECT_EQ(col.cx, 160);
    }
    ExpectAppIconShown();
}

TEST_F(MainDialog, SourceButtonsAreIconButtonsAndTheLinkIsAHyperlink) {
    for (int id : {IDC_FROM_FILE, IDC_FROM_SCREEN, IDC_FROM_CLIPBOARD, IDC_FROM_WEB, IDC_FROM_MODULE, IDC_ABOUT,
                   IDC_SAVE_ICON, IDCANCEL}) {
        EXPECT_EQ(GetWindowLongW(Item(id), GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW) << id;
        EXPECT_NE(dynamic_cast<CButtonST *>(CWnd::FromHandlePermanent(Item(id))), nullptr) << id;
    }
    EXPECT_NE(dynamic_cast<CHyperLink *>(CWnd::FromHandlePermanent(Item(IDC_HYPERLINK))), nullptr);
    EXPECT_EQ(gmtest::WindowText(Item(IDC_HYPERLINK)), GLYPHMINT_HOME_URL);
    // An icon sits at the left of the button face: not all of it is the face colour.
    gmtest::PixelGrid px = Paint();
    RECT button = ClientRectOf(IDC_FROM_FILE);
    COLORREF face = px.GetPixel(button.right - 4, (button.top + button.bottom) / 2);
    int differing = 0;
    for (int x = button.left + 3; x < button.left + 19; ++x)
        for (int y = button.top + 2; y < button.bottom - 2; ++y) differing += px.GetPixel(x, y) != face;
    EXPECT_GT(differing, 20);
}

TEST_F(MainDialog, AboutBoxOpensFromTheSystemMenuAndTheButton) {
    HMENU sys = GetSystemMenu(wnd, FALSE);
    int last = GetMenuItemCount(sys) - 1;
    wchar_t text[32] = {};
    GetMenuStringW(sys, last, text, 32, MF_BYPOSITION);
    EXPECT_STREQ(text, L"abc");
    EXPECT_EQ(GetMenuItemID(sys, last), static_cast<UINT>(IDM_ABOUTBOX));

    struct Case {
        const char *name;
        UINT msg;
        WPARAM wp;
    } cases[] = {
        {"system menu", WM_SYSCOMMAND, IDM_ABOUTBOX},
        {"button", WM_COMMAND, MAKEWPARAM(IDC_ABOUT, BN_CLICKED)},
    };
    for (const Case &c : cases) {
        std::wstring caption;
        DialogAnswerer answer(wnd, [&](HWND about) {
            caption = gmtest::WindowText(about);
            return PostMessageW(about, WM_COMMAND, IDOK, 0) != 0;
        });
        SendMessageW(wnd, c.msg, c.wp, 0);
        EXPECT_TRUE(answer.Finish()) << c.name;
        EXPECT_EQ(caption, L"About Glyphmint") << c.name;
    }
}

TEST_F(MainDialog, LoadsEachPictureFormatStretchedIntoThePreview) {
    // Left half red, right half blue: squeezed into the preview, the halves stay halves.
    for (const wchar_t *ext : {L".png", L".jpg", L".bmp", L".gif"}) {
        std::wstring path = temp.File(std::wstring(L"wide") + ext);
        ASSERT_TRUE(
            gmtest::WritePicture(path, 400, 100, [](int x, int) { return x < 200 ? 0xFFFF0000u : 0xFF0000FFu; }));
        ASSERT_TRUE(OpenPicture(path));
        EXPECT_FALSE(dlg.SourceImage().IsNull());
        EXPECT_EQ(dlg.SourceImage().GetWidth(), 400);
        for (int id = IDC_SIZE_16; id <= IDC_SIZE_CUSTOM; ++id) EXPECT_TRUE(IsWindowEnabled(Item(id)));

        RECT pv = ClientRectOf(IDC_PREVIEW_FRAME);
        gmtest::PixelGrid px = Paint();
        int w = pv.right - pv.left, h = pv.bottom - pv.top;
        for (int y : {pv.top + 2, pv.top + h / 2, pv.bottom - 3}) {
            EXPECT_TRUE(gmtest::ColorNear(px.GetPixel(pv.left + 2, y), kRed, 40)) << ext;
            EXPECT_TRUE(gmtest::ColorNear(px.GetPixel(pv.left + w / 2 - 4, y), kRed, 40)) << ext;
            EXPECT_TRUE(gmtest::ColorNear(px.GetPixel(pv.left + w / 2 + 4, y), kBlue, 40)) << ext;
            EXPECT_TRUE(gmtest::ColorNear(px.GetPixel(pv.right - 3, y), kBlue, 40)) << ext;
        }
        HICON preview = reinterpret_cast<HICON>(SendMessageW(Item(IDC_ICON_PREVIEW), STM_GETICON, 0, 0));
        ASSERT_NE(preview, nullptr) << ext;
        SIZE size = IconSize(preview);
        EXPECT_EQ(size.cx, 32) << ext;
        EXPECT_EQ(size.cy, 32) << ext;
        // It is this picture's icon: red on the left, blue on the right.
        EXPECT_TRUE(gmtest::ColorNear(IconPixel(preview, 4, 16), kRed, 40)) << ext;
        EXPECT_TRUE(gmtest::ColorNear(IconPixel(preview, 27, 16), kBlue, 40)) << ext;
    }
}

TEST_F(MainDialog, TransparentPngShowsTheDialogBackground) {
    std::wstring path = temp.File(L"holes.png");
    ASSERT_TRUE(gmtest::WritePicture(path, 100, 100, [](int x, int) { return x < 50 ? 0x00000000u : 0xFF00FF00u; }));
    RECT pv = ClientRectOf(IDC_PREVIEW_FRAME);
    ASSERT_TRUE(OpenPicture(path));
    gmtest::PixelGrid px = Paint();
    // The dialog's own background, just outside the preview area.
    COLORREF background = px.GetPixel(pv.right + 3, pv.top + 10);
    EXPECT_TRUE(gmtest::ColorNear(px.GetPixel(pv.left + 5, pv.top + 20), background, 8));
    EXPECT_TRUE(gmtest::ColorNear(px.GetPixel(pv.right - 5, pv.top + 20), RGB(0, 255, 0), 8));
    // The preview icon keeps the holes: drawn on white, white shows through on the left.
    HICON preview = dlg.PreviewIcon();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(IconPixel(preview, 4, 16), RGB(255, 255, 255));
    EXPECT_EQ(IconPixel(preview, 27, 16), RGB(0, 255, 0));
}

TEST_F(MainDialog, ThePreviewFollowsSmoothScaling) {
    // Fine black and white squares: a 32x32 image of them takes one pixel (black
    // or white) per pixel by default, and averages them to 188 grey when smooth.
    std::wstring path = temp.File(L"checker.png");
    ASSERT_TRUE(
        gmtest::WritePicture(path, 64, 64, [](int x, int y) { return (x + y) % 2 ? 0xFFFFFFFFu : 0xFF000000u; }));
    ASSERT_TRUE(OpenPicture(path));
    auto greyPixels = [&] {
        int grey = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                if (gmtest::ColorNear(IconPixel(dlg.PreviewIcon(), x, y), RGB(188, 188, 188), 2)) ++grey;
        return grey;
    };
    ASSERT_NE(dlg.PreviewIcon(), nullptr);
    EXPECT_EQ(greyPixels(), 0);
    ASSERT_TRUE(gmtest::ClickButton(wnd, IDC_SMOOTH_SCALING));
    ASSERT_TRUE(Checked(IDC_SMOOTH_SCALING));
    ASSERT_NE(dlg.PreviewIcon(), nullptr);
    EXPECT_EQ(greyPixels(), 32 * 32);
    ASSERT_TRUE(gmtest::ClickButton(wnd, IDC_SMOOTH_SCALING));
    EXPECT_EQ(greyPixels(), 0);
}

TEST_F(MainDialog, ThePreviewFollowsKeepProportions) {
    // A red 2:1 picture: stretched it fills the 32x32 preview; with its
    // proportions kept it fills rows 8 to 23 and white shows above and below.
    std::wstring path = temp.File(L"wide.png");
    ASSERT_TRUE(gmtest::WritePicture(path, 64, 32, [](int, int) { return 0xFFFF0000u; }));
    ASSERT_TRUE(OpenPicture(path));
    auto whiteRows = [&] {
        std::vector<int> rows;
        for (int y = 0; y < 32; ++y) {
            int white = 0;
            for (int x = 0; x < 32; ++x)
                if (IconPixel(dlg.PreviewIcon(), x, y) == RGB(255, 255, 255)) ++white;
            if (white == 32)
                rows.push_back(y);
            else
                EXPECT_EQ(white, 0) << "row " << y;
        }
        return rows;
    };
    ASSERT_NE(dlg.PreviewIcon(), nullptr);
    EXPECT_TRUE(whiteRows().empty());
    ASSERT_TRUE(gmtest::ClickButton(wnd, IDC_KEEP_PROPORTIONS));
    ASSERT_TRUE(Checked(IDC_KEEP_PROPORTIONS));
    const std::vector<int> margins = {0, 1, 2, 3, 4, 5, 6, 7, 24, 25, 26, 27, 28, 29, 30, 31};
    EXPECT_EQ(whiteRows(), margins);
    ASSERT_TRUE(gmtest::ClickButton(wnd, IDC_KEEP_PROPORTIONS));
    EXPECT_TRUE(whiteRows().empty());
}

TEST_F(MainDialog, AFileThatDoesNotDecodeLeavesThePlaceholder) {
    RECT pv = ClientRectOf(IDC_PREVIEW_FRAME);
    gmtest::PixelGrid placeholder = Paint();
    std::wstring path = temp.File(L"broken.png");
    ASSERT_TRUE(gmtest::WriteBytes(path, "this is not a picture"));
    // Watched from before the click: a box inside it would otherwise hold the test in its modal loop.
    gmtest::MessageWatch watch(L"Glyphmint");
    ASSERT_TRUE(OpenPicture(path));
    EXPECT_FALSE(watch.Seen()) << watch.Describe();
    EXPECT_TRUE(dlg.SourceImage().IsNull());
    for (int id = IDC_SIZE_16; id <= IDC_SIZE_CUSTOM; ++id) EXPECT_TRUE(IsWindowEnabled(Item(id)));
    EXPECT_EQ(dlg.PreviewIcon(), nullptr);
    EXPECT_EQ(SendMessageW(Item(IDC_ICON_PREVIEW), STM_GETICON, 0, 0), 0);
    gmtest::PixelGrid px = Paint();
    for (int y = pv.top; y < pv.bottom; y += 7)
        for (int x = pv.left; x < pv.right; x += 7) ASSERT_EQ(px.GetPixel(x, y), placeholder.GetPixel(x, y));
}

TEST_F(MainDialog, APictureLargerThanTheLimitIsRefusedWithItsSizeAndTheLimit) {
    // A PNG of a few hundred bytes whose header declares 400 megapixels.
    std::wstring path = temp.File(L"huge.png");
    picturebytes::Bytes bytes = picturebytes::PngDeclaring(20000, 20000);
    bytes.resize(33); // signature and IHDR only: the loader must not need more
    ASSERT_TRUE(gmtest::WriteBytes(path, std::string(bytes.begin(), bytes.end())));
    std::wstring caption, text;
    HICON icon = nullptr;
    DialogAnswerer message(wnd, DialogAnswerer::ReadAndCloseMessageBox(&caption, &text, &icon),
                           [](HWND dialog) { return gmtest::WindowText(dialog) == L"Glyphmint"; });
    ASSERT_TRUE(OpenPicture(path));
    ASSERT_TRUE(message.Finish());
    EXPECT_EQ(caption, L"Glyphmint");
    EXPECT_EQ(icon, LoadIconW(nullptr, IDI_ERROR));
    EXPECT_EQ(text,
              L"Cannot open\n" + path +
                  L"\nbecause it is 20000 x 20000 pixels, more than the 110 megapixels (440 MB at 32 bits per pixel) "
                  L"Glyphmint opens.");
    // As any picture that cannot be opened: the source is empty, the size boxes usable.
    EXPECT_TRUE(dlg.SourceImage().IsNull());
    EXPECT_TRUE(IsWindowEnabled(Item(IDC_SIZE_16)));
}

TEST_F(MainDialog, CancellingTheOpenDialogChangesNothing) {
    DialogAnswerer answer(wnd, DialogAnswerer::CancelDialog());
    SendMessageW(wnd, WM_COMMAND, MAKEWPARAM(IDC_FROM_FILE, BN_CLICKED), 0);
    ASSERT_TRUE(answer.Finish());
    EXPECT_TRUE(dlg.SourceImage().IsNull());
    EXPECT_FALSE(IsWindowEnabled(Item(IDC_SIZE_16)));
    ExpectAppIconShown();
}

TEST_F(MainDialog, SwatchPicksTheTransparentColourAndThePreviewFollowsAtOnce) {
    // Grey on the left, blue on the right: picking the grey makes the left half transparent.
    const COLORREF grey = RGB(128, 128, 128);
    std::wstring path = temp.File(L"p.bmp");
    ASSERT_TRUE(gmtest::WritePicture(path, 40, 40, [](int x, int) { return x < 20 ? 0xFF808080u : 0xFF0000FFu; }));
    ASSERT_TRUE(OpenPicture(path));
    ASSERT_NE(dlg.PreviewIcon(), nullptr);
    EXPECT_EQ(IconPixel(dlg.PreviewIcon(), 4, 16), grey);
    Paint();
    RECT sw = Swatch();
    POINT inside = {(sw.left + sw.right) / 2, (sw.top + sw.bottom) / 2};
    EXPECT_EQ(gmtest::CaptureClient(wnd).GetPixel(inside.x, inside.y), RGB(255, 0, 255));

    {
        DialogAnswerer answer(wnd, DialogAnswerer::AnswerColor(grey));
        SendMessageW(wnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(inside.x, inside.y));
        SendMessageW(wnd, WM_LBUTTONUP, 0, MAKELPARAM(inside.x, inside.y));
        ASSERT_TRUE(answer.Finish());
    }
    EXPECT_EQ(dlg.TransparentColor(), grey);
    EXPECT_EQ(gmtest::CaptureClient(wnd).GetPixel(inside.x, inside.y), grey);
    // Without a source change: white shows through the grey half, the blue stays.
    ASSERT_NE(dlg.PreviewIcon(), nullptr);
    EXPECT_EQ(IconPixel(dlg.PreviewIcon(), 4, 16), RGB(255, 255, 255));
    EXPECT_EQ(IconPixel(dlg.PreviewIcon(), 27, 16), kBlue);

    // Just outside the swatch nothing opens. Watched from before the click, which
    // would otherwise wait in a colour dialog's modal loop.
    gmtest::MessageWatch watch;
    SendMessageW(wnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(sw.right, inside.y));
    SendMessageW(wnd, WM_LBUTTONUP, 0, MAKELPARAM(sw.right, inside.y));
    EXPECT_FALSE(watch.Seen()) << "a dialog opened outside the swatch";
}

TEST_F(MainDialog, TransparentColorOffAndOnChangesTheShownPreviewAtOnce) {
    // Magenta on the left (transparent at start), blue on the right.
    std::wstring path = temp.File(L"half.bmp");
    ASSERT_TRUE(gmtest::WritePicture(path, 40, 40, [](int x, int) { return x < 20 ? 0xFFFF00FFu : 0xFF0000FFu; }));
    ASSERT_TRUE(OpenPicture(path));
    const RECT icon = ClientRectOf(IDC_ICON_PREVIEW);
    const POINT left{icon.left + 4, icon.top + 16}, right{icon.left + 27, icon.top + 16};
    // The window as it shows: the dialog's own background beside the icon static.
    gmtest::PixelGrid px = Paint();
    const COLORREF background = px.GetPixel(icon.right + 3, icon.top + 4);
    ASSERT_NE(background, RGB(255, 0, 255));
    EXPECT_EQ(px.GetPixel(left.x, left.y), background) << "the magenta half is transparent";
    EXPECT_EQ(px.GetPixel(right.x, right.y), kBlue);

    struct Step {
        const char *name;
        bool checked;
        COLORREF left;
    } steps[] = {{"off", false, RGB(255, 0, 255)}, {"on again", true, background}};
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_TRUE(gmtest::ClickButton(wnd, IDC_TRANSPARENT));
        ASSERT_EQ(Checked(IDC_TRANSPARENT), step.checked);
        px = Paint();
        EXPECT_EQ(px.GetPixel(left.x, left.y), step.left);
        EXPECT_EQ(px.GetPixel(right.x, right.y), kBlue);
    }
}

TEST_F(MainDialog, SourceChangesGiveBackEveryHandle) {
    std::wstring path = temp.File(L"leak.png");
    ASSERT_TRUE(gmtest::WritePicture(path, 64, 48, [](int x, int y) { return 0xFF000000u | (x * 4 << 16) | (y * 5); }));
    auto load = [&](CImage &image) { image.Load(path.c_str()); };
    for (int i = 0; i < 5; ++i) {
        dlg.ChangeSource(load);
        Paint();
    }
    long settled = gm::LiveHandles();
    // The handles themselves, too: a raw handle or a release() passes the counters by.
    std::vector<HICON> previews;
    std::vector<HBITMAP> pictures;
    for (int i = 0; i < 200; ++i) {
        dlg.ChangeSource(load);
        ASSERT_NE(dlg.PreviewIcon(), nullptr);
        ASSERT_NE(dlg.SourceImage().GetHandle(), nullptr);
        previews.push_back(dlg.PreviewIcon());
        pictures.push_back(dlg.SourceImage().GetHandle());
        if (i % 20 == 0) Paint();
    }
    Paint();
    EXPECT_EQ(gm::LiveHandles(), settled);
    // All but the current ones are gone (a freed handle's value is not handed out again at once).
    previews.pop_back();
    pictures.pop_back();
    int liveIcons = 0, liveBitmaps = 0;
    for (HICON icon : previews) {
        ICONINFO info{};
        if (icon != dlg.PreviewIcon() && GetIconInfo(icon, &info)) {
            ++liveIcons;
            if (info.hbmColor) DeleteObject(info.hbmColor);
            if (info.hbmMask) DeleteObject(info.hbmMask);
        }
    }
    for (HBITMAP bitmap : pictures)
        if (bitmap != dlg.SourceImage().GetHandle() && GetObjectType(bitmap) != 0) ++liveBitmaps;
    EXPECT_EQ(liveIcons, 0);
    EXPECT_EQ(liveBitmaps, 0);
}

} // namespace
