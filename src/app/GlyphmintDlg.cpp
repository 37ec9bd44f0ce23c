#include "app/GlyphmintDlg.h"

#include "app/AboutDlg.h"
#include "classlib/CommonDialogs.h"
#include "icon/FcmIcon.h"
#include "icon/IconFromImage.h"
#include "res/resource.h"

#include <commctrl.h>
#include <commdlg.h>
#include <windowsx.h>

namespace {

const UINT kBitCountIds[6] = {IDC_BITS_1, IDC_BITS_4, IDC_BITS_8, IDC_BITS_16, IDC_BITS_24, IDC_BITS_32};
const UINT kSizeIds[7] = {IDC_SIZE_16, IDC_SIZE_20, IDC_SIZE_24, IDC_SIZE_32, IDC_SIZE_64, IDC_SIZE_128, IDC_SIZE_CUSTOM};

gm::Icon LoadIconAt(UINT id, int size)
{
    return gm::Icon(static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, LR_DEFAULTCOLOR)));
}

} // namespace

CGlyphmintDlg::CGlyphmintDlg(CWnd *parent)
    : CDialog(IDD_GLYPHMINT_DIALOG, parent), m_hAppIcon(LoadIconAt(IDR_MAINFRAME, 32))
{
}

CGlyphmintDlg::~CGlyphmintDlg() = default;

BOOL CGlyphmintDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_editSavePath.Attach(GetDlgItem(IDC_SAVE_PATH));
    m_stcPreviewFrame.Attach(GetDlgItem(IDC_PREVIEW_FRAME));
    for (int i = 0; i < 6; ++i) m_btnBitCount[i].Attach(GetDlgItem(kBitCountIds[i]));
    for (int i = 0; i < 7; ++i) m_btnSize[i].Attach(GetDlgItem(kSizeIds[i]));
    m_editCustomHeight.Attach(GetDlgItem(IDC_CUSTOM_HEIGHT));
    m_editCustomWidth.Attach(GetDlgItem(IDC_CUSTOM_WIDTH));
    m_btnTransparent.Attach(GetDlgItem(IDC_TRANSPARENT));
    m_cmbCustomSizes.Attach(GetDlgItem(IDC_CUSTOM_SIZES));
    m_btnAddSize.Attach(GetDlgItem(IDC_ADD_SIZE));
    m_btnDeleteSize.Attach(GetDlgItem(IDC_DELETE_SIZE));
    m_lstFormats.Attach(GetDlgItem(IDC_FORMAT_LIST));
    m_lstModuleIcons.Attach(GetDlgItem(IDC_MODULE_ICONS));
    m_stcIconPreview.Attach(GetDlgItem(IDC_ICON_PREVIEW));
    m_progress.Attach(GetDlgItem(IDC_PROGRESS));
    m_link.SetURL(GLYPHMINT_HOME_URL);
    m_link.SubclassDlgItem(IDC_HYPERLINK, this);

    CString aboutText;
    if (aboutText.LoadString(IDS_ABOUTBOX) && !aboutText.empty()) {
        if (HMENU sysMenu = GetSystemMenu(m_hWnd, FALSE)) {
            AppendMenuW(sysMenu, MF_SEPARATOR, 0, nullptr);
            AppendMenuW(sysMenu, MF_STRING, IDM_ABOUTBOX, aboutText.c_str());
        }
    }

    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hAppIcon.get()));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hAppIcon.get()));

    m_btnBitCount[4].SetCheck(BST_CHECKED);

    m_editCustomWidth.EnableWindow(FALSE);
    m_editCustomHeight.EnableWindow(FALSE);
    m_btnAddSize.EnableWindow(FALSE);
    m_btnDeleteSize.EnableWindow(FALSE);
    m_cmbCustomSizes.EnableWindow(FALSE);

    // The image list copies the icons, so ours go when this scope ends.
    m_imlFormatIcons.Create(16, 16, ILC_COLOR24 | ILC_MASK, 0, 1);
    m_imlFormatIcons.Add(LoadIconAt(IDR_MAINFRAME, 16).get());
    m_imlFormatIcons.Add(LoadIconAt(IDI_TICK, 16).get());
    m_lstFormats.SetImageList(m_imlFormatIcons, LVSIL_SMALL);
    m_lstFormats.SetExtendedStyle(m_lstFormats.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    m_lstFormats.InsertColumn(0, L"Icon Size", LVCFMT_LEFT, 160);
    m_lstFormats.InsertColumn(1, L"Icon Bit Color", LVCFMT_LEFT, 160);

    wchar_t exePath[MAX_PATH + 1] = {};
    GetModuleFileNameW(nullptr, exePath, MAX_PATH);
    std::wstring folder(exePath);
    size_t slash = folder.rfind(L'\\');
    folder = slash == std::wstring::npos ? std::wstring() : folder.substr(0, slash);
    m_editSavePath.SetWindowText(CString::Formatted(L"%s\\%s", folder.c_str(), L"Glyphmint.ico"));

    m_btnTransparent.SetCheck(BST_CHECKED);
    m_stcIconPreview.SetIcon(m_hAppIcon.get());
    ResetSelection();
    SetUpIconButtons();
    EnableSizeChecks(false);
    return TRUE;
}

void CGlyphmintDlg::SetUpIconButtons()
{
    const struct {
        CButtonST *button;
        UINT id;
        UINT icon;
    } buttons[] = {
        {&m_btnFromFile, IDC_FROM_FILE, IDI_PICTURE_FILE}, {&m_btnFromScreen, IDC_FROM_SCREEN, IDI_SCREEN},
        {&m_btnFromClipboard, IDC_FROM_CLIPBOARD, IDI_CLIPBOARD}, {&m_btnFromWeb, IDC_FROM_WEB, IDI_WEB},
        {&m_btnFromModule, IDC_FROM_MODULE, IDI_EXECUTABLE}, {&m_btnAbout, IDC_ABOUT, IDI_ABOUT},
        {&m_btnSave, IDC_SAVE_ICON, IDI_SAVE}, {&m_btnExit, IDCANCEL, IDI_EXIT},
    };
    for (const auto &b : buttons) {
        b.button->SubclassDlgItem(b.id, this);
        // The button owns both handles from here on and destroys them as icons.
        b.button->SetIcons(LoadIconAt(b.icon, 16).release(), LoadIconAt(b.icon, 16).release());
    }
    for (const auto &b : buttons) b.button->SetCaptionAlign(0);
    for (const auto &b : buttons) b.button->SetFlatLook(false);
}

bool CGlyphmintDlg::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT &result)
{
    switch (msg) {
    case WM_SYSCOMMAND: {
        UINT id = LOWORD(wp);
        // The system keeps the low four bits of a command id for itself.
        if (id >= IDM_ABOUTBOX && id <= IDM_ABOUTBOX + 15) {
            OnAbout();
            result = 0;
            return true;
        }
        break;
    }
    case WM_PAINT:
        OnPaint();
        result = 0;
        return true;
    case WM_QUERYDRAGICON:
        result = reinterpret_cast<LRESULT>(m_hAppIcon.get());
        return true;
    case WM_LBUTTONDOWN:
        OnLButtonDown({GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
        break;
    case WM_MOUSEMOVE:
        OnMouseMove({GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
        result = 0;
        return true;
    case WM_DESTROY:
        ResetSelection();
        break;
    }
    return CDialog::OnMessage(msg, wp, lp, result);
}

BOOL CGlyphmintDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT id = LOWORD(wParam);
    UINT code = HIWORD(wParam);
    switch (id) {
    case IDC_BITS_1: case IDC_BITS_4: case IDC_BITS_8:
    case IDC_BITS_16: case IDC_BITS_24: case IDC_BITS_32: {
        static const int bits[6] = {1, 4, 8, 16, 24, 32};
        if (code == BN_CLICKED) ShowSizesForBitCount(bits[id - IDC_BITS_1]);
        return TRUE;
    }
    case IDC_SIZE_16: case IDC_SIZE_20: case IDC_SIZE_24:
    case IDC_SIZE_32: case IDC_SIZE_64: case IDC_SIZE_128:
        if (code == BN_CLICKED) OnSizeCheck(id);
        return TRUE;
    case IDC_SIZE_CUSTOM:
        if (code == BN_CLICKED) OnCustomSizeCheck();
        return TRUE;
    case IDC_ADD_SIZE: OnAddSize(); return TRUE;
    case IDC_DELETE_SIZE: OnDeleteSize(); return TRUE;
    case IDC_FROM_FILE: OnFromPictureFile(); return TRUE;
    case IDC_FROM_MODULE: OnFromModule(); return TRUE;
    case IDC_MODULE_ICONS:
        if (code == LBN_SELCHANGE) OnModuleIconSelChange();
        return TRUE;
    case IDC_BUILD_ICON: BuildIconImages(); return TRUE;
    case IDC_SAVE_ICON: OnSaveIcon(); return TRUE;
    case IDC_ABOUT: OnAbout(); return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CGlyphmintDlg::OnAbout()
{
    CAboutDlg about(this);
    about.DoModal();
}

void CGlyphmintDlg::ResetSelection()
{
    for (CButton &box : m_btnSize) box.SetCheck(BST_UNCHECKED);
    m_cmbCustomSizes.ResetContent();
    m_chosenFormats.clear();
    ReleaseBuiltImages();
    for (int row = m_lstFormats.GetItemCount() - 1; row >= 0; --row) DeleteFormatRow(row);
    for (int i = m_lstModuleIcons.GetCount() - 1; i >= 0; --i) {
        // Entries hold either a small resource id or a heap copy of a resource name.
        DWORD_PTR data = m_lstModuleIcons.GetItemData(i);
        if (data > 0xFFFF) delete reinterpret_cast<CString *>(data);
        m_lstModuleIcons.DeleteString(i);
    }
}

void CGlyphmintDlg::ReleaseBuiltImages()
{
    m_builtImages.clear();
}

void CGlyphmintDlg::DeleteFormatRow(int row)
{
    std::unique_ptr<IconFormat> owned(reinterpret_cast<IconFormat *>(m_lstFormats.GetItemData(row)));
    m_lstFormats.DeleteItem(row);
}

void CGlyphmintDlg::EnableSizeChecks(bool enable)
{
    for (CButton &box : m_btnSize) box.EnableWindow(enable ? TRUE : FALSE);
}

void CGlyphmintDlg::ChangeSource(const std::function<void(CImage &)> &load)
{
    ResetSelection();
    EnableSizeChecks(true);
    m_imgSource.Destroy();
    load(m_imgSource);
    ::InvalidateRect(m_hWnd, &m_rcPreview, TRUE);
    UpdateIconPreview();
}

void CGlyphmintDlg::OnFromPictureFile()
{
    CFileDialog dlg(true, nullptr, nullptr, OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                    L"Picture Files(*.jpg, *.bmp, *.gif, *.png)|*.jpg; *.bmp; *.gif; *.png||", this);
    if (dlg.DoModal() != IDOK) return;
    CString path = dlg.GetPathName();
    // A file that does not decode leaves the holder empty; that is all.
    ChangeSource([&](CImage &image) { image.Load(path.c_str()); });
}

void CGlyphmintDlg::UpdateIconPreview()
{
    IconImage image(32, 32, 24);
    COLORREF transparent = m_btnTransparent.GetCheck() == BST_CHECKED ? m_clrTransparent : 0xFFFFFFFF;
    CFcmIcon engine;
    engine.MakeIconImage(m_imgSource.GetHandle(), transparent, image);

    gm::Icon icon = IconFromImage(image);
    // The static only borrows the icon; the old preview icon goes once it is replaced.
    m_stcIconPreview.SetIcon(icon.get());
    m_iconPreview = std::move(icon);
    image.ReleaseBytes();
}

RECT CGlyphmintDlg::ChildRectInClient(HWND child) const
{
    RECT rc = {};
    ::GetWindowRect(child, &rc);
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT *>(&rc), 2);
    return rc;
}

void CGlyphmintDlg::OnPaint()
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hWnd, &ps);
    if (IsIconic(m_hWnd)) {
        SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        RECT client;
        ::GetClientRect(m_hWnd, &client);
        int x = (client.right - client.left - GetSystemMetrics(SM_CXICON) + 1) / 2;
        int y = (client.bottom - client.top - GetSystemMetrics(SM_CYICON) + 1) / 2;
        DrawIcon(dc, x, y, m_hAppIcon.get());
    } else {
        RECT check = ChildRectInClient(m_btnTransparent.GetSafeHwnd());
        m_rcColorSwatch = {check.right + 4, check.top, check.right + 4 + (check.bottom - check.top), check.bottom};
        gm::Brush swatch(CreateSolidBrush(m_clrTransparent));
        FillRect(dc, &m_rcColorSwatch, swatch.get());

        m_rcPreview = ChildRectInClient(m_stcPreviewFrame.GetSafeHwnd());
        if (!m_imgSource.IsNull()) {
            RECT src = {0, 0, m_imgSource.GetWidth(), m_imgSource.GetHeight()};
            m_imgSource.Draw(dc, m_rcPreview, src);
        } else {
            gm::Bitmap placeholder(static_cast<HBITMAP>(
                LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDB_PLACEHOLDER), IMAGE_BITMAP, 0, 0, 0)));
            if (placeholder) {
                CImage picture;
                picture.Attach(placeholder.release());
                picture.Draw(dc, m_rcPreview, RECT{0, 0, 160, 160});
            }
        }
    }
    EndPaint(m_hWnd, &ps);
}

void CGlyphmintDlg::OnLButtonDown(POINT pt)
{
    if (!PtInRect(&m_rcColorSwatch, pt)) return;
    CColorDialog dlg(m_clrTransparent, CC_FULLOPEN, this);
    if (dlg.DoModal() == IDOK) {
        m_clrTransparent = dlg.GetColor();
        ::InvalidateRect(m_hWnd, &m_rcColorSwatch, TRUE);
    }
}

void CGlyphmintDlg::OnMouseMove(POINT pt)
{
    if (PtInRect(&m_rcColorSwatch, pt)) SetCursor(LoadCursorW(nullptr, IDC_HAND));
}
