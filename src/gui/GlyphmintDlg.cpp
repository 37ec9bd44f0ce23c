#include "gui/GlyphmintDlg.h"

#include "classlib/CommonDialogs.h"
#include "classlib/DialogLayout.h"
#include "classlib/Dpi.h"
#include "classlib/MessageBox.h"
#include "document/SourceFileKind.h"
#include "gui/AboutDlg.h"
#include "res/resource.h"

#include <commctrl.h>
#include <commdlg.h>
#include <windowsx.h>

CGlyphmintDlg::CGlyphmintDlg(CWnd *parent) : CDialog(IDD_GLYPHMINT_DIALOG, parent) {}

CGlyphmintDlg::~CGlyphmintDlg() = default;

BOOL CGlyphmintDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The dialog manager made the dialog from its template at this dpi; a later
    // change of scale is laid out by OnDpiChanged alone.
    m_dpi = gm::WindowDpi(m_hWnd);
    gm::TakeOverDialogDpiChange(m_hWnd);
    m_hAppIcon = gm::LoadIconResource(IDR_MAINFRAME, gm::ScaleForDpi(32, m_dpi));
    Bind(m_editSavePath, IDC_SAVE_PATH);
    Bind(m_stcPreviewFrame, IDC_PREVIEW_FRAME);
    for (size_t i = 0; i < std::size(kBitCountControls); ++i) Bind(m_btnBitCount[i], kBitCountControls[i].id);
    for (size_t i = 0; i < std::size(kSizeControls); ++i) Bind(m_btnSize[i], kSizeControls[i].id);
    for (size_t i = 0; i < std::size(kChoiceControls); ++i) Bind(m_btnChoice[i], kChoiceControls[i].id);
    Bind(m_btnCustomSize, IDC_SIZE_CUSTOM);
    Bind(m_editCustomHeight, IDC_CUSTOM_HEIGHT);
    Bind(m_editCustomWidth, IDC_CUSTOM_WIDTH);
    Bind(m_btnTransparent, IDC_TRANSPARENT);
    Bind(m_cmbCustomSizes, IDC_CUSTOM_SIZES);
    Bind(m_btnAddSize, IDC_ADD_SIZE);
    Bind(m_btnDeleteSize, IDC_DELETE_SIZE);
    Bind(m_btnWindowsSizes, IDC_WINDOWS_SIZES);
    Bind(m_btnPictureForSize, IDC_PICTURE_FOR_SIZE);
    m_lstModuleIcons.Bind(*this, IDC_MODULE_ICONS);
    Bind(m_stcIconPreview, IDC_ICON_PREVIEW);
    Bind(m_progress, IDC_PROGRESS);
    m_link.SetURL(GLYPHMINT_HOME_URL);
    m_link.SubclassDlgItem(IDC_HYPERLINK, this);

    MeasureFixedAreas();

    CString aboutText;
    if (aboutText.LoadString(IDS_ABOUTBOX) && !aboutText.empty()) {
        if (HMENU sysMenu = GetSystemMenu(m_hWnd, FALSE)) {
            AppendMenuW(sysMenu, MF_SEPARATOR, 0, nullptr);
            AppendMenuW(sysMenu, MF_STRING, IDM_ABOUTBOX, aboutText.c_str());
        }
    }

    m_lstFormats.Bind(*this, IDC_FORMAT_LIST, m_dpi);

    std::wstring folder = ModuleFilePath(nullptr);
    size_t slash = folder.rfind(L'\\');
    folder = slash == std::wstring::npos ? std::wstring() : folder.substr(0, slash);
    m_project.SetSavePath(CString::Formatted(L"%s\\%s", folder.c_str(), L"Glyphmint.ico"));

    SetUpIconButtons();
    LoadIconsForDpi();
    ShowDocument();
    // Files dropped from Explorer (or the desktop, under Wine) come as WM_DROPFILES.
    DragAcceptFiles(m_hWnd, TRUE);
    // Once the window shows: a message about the file then has a window to stand on.
    if (!m_strStartFile.empty()) PostMessageW(m_hWnd, kOpenStartFile, 0, 0);
    return TRUE;
}

std::array<CGlyphmintDlg::IconButton, 8> CGlyphmintDlg::IconButtons() {
    return {{
        {&m_btnFromFile, IDC_FROM_FILE, IDI_PICTURE_FILE},
        {&m_btnFromScreen, IDC_FROM_SCREEN, IDI_SCREEN},
        {&m_btnFromClipboard, IDC_FROM_CLIPBOARD, IDI_CLIPBOARD},
        {&m_btnFromWeb, IDC_FROM_WEB, IDI_WEB},
        {&m_btnFromModule, IDC_FROM_MODULE, IDI_EXECUTABLE},
        {&m_btnAbout, IDC_ABOUT, IDI_ABOUT},
        {&m_btnSave, IDC_SAVE_ICON, IDI_SAVE},
        {&m_btnExit, IDCANCEL, IDI_EXIT},
    }};
}

void CGlyphmintDlg::SetUpIconButtons() {
    const auto buttons = IconButtons();
    for (const auto &b : buttons) b.button->SubclassDlgItem(b.id, this);
    for (const auto &b : buttons) b.button->SetCaptionAlign(0);
    for (const auto &b : buttons) b.button->SetFlatLook(false);
}

void CGlyphmintDlg::LoadIconsForDpi() {
    // The art holds every size a scale asks of a 16-pixel slot: nothing is stretched.
    const int side = gm::ScaleForDpi(16, m_dpi);
    for (const auto &b : IconButtons()) {
        b.button->SetIconMargins(gm::ScaleForDpi(CButtonST::kIconMarginAt96, m_dpi),
                                 gm::ScaleForDpi(CButtonST::kCaptionIndentAt96, m_dpi));
        b.button->SetIcons(gm::LoadIconResource(b.icon, side), gm::LoadIconResource(b.icon, side));
    }
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hAppIcon.get()));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hAppIcon.get()));
    // The list view is handed the new images before the old list goes; the
    // image list copies the icons, so ours go when this scope ends.
    CImageList images;
    images.Create(side, side, ILC_COLOR24 | ILC_MASK, 0, 1);
    images.Add(gm::LoadIconResource(IDR_MAINFRAME, side).get());
    images.Add(gm::LoadIconResource(IDI_TICK, side).get());
    m_lstFormats.SetImages(images);
    m_imlFormatIcons = std::move(images);
}

void CGlyphmintDlg::MeasureFixedAreas() {
    // The dialog cannot be resized: the swatch (a square as high as the check
    // box, 4 pixels at 96 dpi right of it) and the preview area stay where
    // they are until the scale changes.
    const RECT check = ChildRectInParent(m_btnTransparent.GetSafeHwnd());
    const int gap = gm::ScaleForDpi(4, m_dpi);
    m_rcColorSwatch = {check.right + gap, check.top, check.right + gap + (check.bottom - check.top), check.bottom};
    m_rcPreview = ChildRectInParent(m_stcPreviewFrame.GetSafeHwnd());
}

bool CGlyphmintDlg::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT &result) {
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
    case WM_QUERYDRAGICON: result = reinterpret_cast<LRESULT>(m_hAppIcon.get()); return true;
    case WM_DPICHANGED:
        // The new dpi in both words of wParam; the place Windows suggests in lParam.
        if (!lp) break;
        OnDpiChanged(HIWORD(wp), *reinterpret_cast<const RECT *>(lp));
        result = 0;
        return true;
    case gm::kGetDpiScaledSize: {
        // Windows asks the size at the new dpi before it suggests a place: the
        // template's, not the old size scaled.
        SIZE size{};
        if (!WindowSizeAtDpi(static_cast<UINT>(wp), &size)) break;
        *reinterpret_cast<SIZE *>(lp) = size;
        result = TRUE;
        return true;
    }
    case WM_LBUTTONDOWN: OnLButtonDown({GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}); break;
    case WM_MOUSEMOVE:
        OnMouseMove({GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
        result = 0;
        return true;
    case WM_NOTIFY: {
        const auto *header = reinterpret_cast<const NMHDR *>(lp);
        if (header && header->idFrom == IDC_FORMAT_LIST && header->code == LVN_ITEMCHANGED) ShowPictureForSize();
        break;
    }
    case kOpenStartFile:
        OpenSourceFile(m_strStartFile);
        result = 0;
        return true;
    case WM_DROPFILES:
        OnDropFiles(reinterpret_cast<HDROP>(wp));
        result = 0;
        return true;
    case WM_DESTROY:
        m_project.ResetSelection();
        // The window is the program: its own files go with it.
        m_sourceFile.reset();
        m_ownFolder.Remove();
        break;
    }
    return CDialog::OnMessage(msg, wp, lp, result);
}

bool CGlyphmintDlg::OnCommand(UINT code, UINT id, LPARAM lp) {
    if (id == IDC_MODULE_ICONS && code == LBN_SELCHANGE) {
        OnModuleIconSelChange();
        return true;
    }
    // The path as typed goes to the document at once; Save writes there.
    if (id == IDC_SAVE_PATH && code == EN_CHANGE) {
        m_project.SetSavePath(m_editSavePath.GetWindowText());
        ShowDocument();
        return true;
    }
    return CDialog::OnCommand(code, id, lp);
}

bool CGlyphmintDlg::OnButtonClicked(UINT id) {
    for (const BitCountControl &radio : kBitCountControls) {
        if (static_cast<UINT>(radio.id) == id) {
            OnBitCountRadio(radio.bits);
            return true;
        }
    }
    for (size_t box = 0; box < std::size(kSizeControls); ++box) {
        if (static_cast<UINT>(kSizeControls[box].id) == id) {
            OnSizeCheck(box);
            return true;
        }
    }
    for (size_t box = 0; box < std::size(kChoiceControls); ++box) {
        if (static_cast<UINT>(kChoiceControls[box].id) == id) {
            OnChoiceCheck(box);
            return true;
        }
    }
    switch (id) {
    case IDC_SIZE_CUSTOM: OnCustomSizeCheck(); return true;
    case IDC_ADD_SIZE: OnAddSize(); return true;
    case IDC_DELETE_SIZE: OnDeleteSize(); return true;
    case IDC_WINDOWS_SIZES: OnWindowsSizes(); return true;
    case IDC_PICTURE_FOR_SIZE: OnPictureForSize(); return true;
    case IDC_FROM_FILE: OnFromPictureFile(); return true;
    case IDC_FROM_MODULE: OnFromModule(); return true;
    case IDC_FROM_SCREEN: OnFromScreen(); return true;
    case IDC_FROM_CLIPBOARD: OnFromClipboard(); return true;
    case IDC_FROM_WEB: OnFromWebImage(); return true;
    case IDC_BUILD_ICON: BuildIconImages(); return true;
    case IDC_SAVE_ICON: OnSaveIcon(); return true;
    case IDC_ABOUT: OnAbout(); return true;
    case IDC_TRANSPARENT: OnTransparentCheck(); return true;
    }
    return CDialog::OnButtonClicked(id);
}

void CGlyphmintDlg::OnAbout() {
    CAboutDlg about(this);
    about.DoModal();
}

void CGlyphmintDlg::ShowDocument() {
    const IconProject::ChangeCounts &changes = m_project.Changes();
    const bool first = !m_shownChanges;
    // Setting the edit's text tells of a change (EN_CHANGE), which comes back here first.
    if (m_editSavePath.GetWindowText() != m_project.SavePath()) m_editSavePath.SetWindowText(m_project.SavePath().c_str());
    ShowBitCount();
    ShowSizes();
    ShowChoices();
    ShowRows();
    if (first || m_shownChanges->moduleRows != changes.moduleRows) m_lstModuleIcons.Show(m_project.ModuleRows());
    if (first || m_shownChanges->picture != changes.picture) ::InvalidateRect(m_hWnd, &m_rcPreview, TRUE);
    if (first || m_shownChanges->preview != changes.preview) ShowPreviewIcon();
    m_shownChanges = changes;
}

void CGlyphmintDlg::ChangeSource(const std::function<void(CImage &)> &load) {
    ReplaceSource([&] { m_project.ChangeSource(load); }, {});
}

void CGlyphmintDlg::ReplaceSource(const std::function<void()> &change, std::wstring ownFile) {
    change();
    // The picture is read: the program's own file the previous one came from
    // goes, unless the new one was just written over it.
    m_sourceFile.reset(std::move(ownFile));
    ShowDocument();
}

void CGlyphmintDlg::OnFromPictureFile() {
    CFileDialog dlg(true, nullptr, nullptr, OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, kPictureFilter, this);
    if (dlg.DoModal() != IDOK) return;
    ChangeSourceToFile(dlg.GetPathName());
}

void CGlyphmintDlg::ChangeSourceToFile(const CString &path) { ReplaceSourceWithFile(path, {}); }

Outcome CGlyphmintDlg::ChangeSourceToOwnFile(const CString &path) { return ReplaceSourceWithFile(path, path); }

Outcome CGlyphmintDlg::ReplaceSourceWithFile(const CString &path, std::wstring ownFile) {
    Outcome loaded;
    ReplaceSource([&] { loaded = m_project.ChangeSourceToFile(path); }, std::move(ownFile));
    // A file that does not decode leaves the holder empty; that is all. One too
    // large to decode is refused before it can hold the window up, and says so.
    ShowOutcome(loaded);
    return loaded;
}

void CGlyphmintDlg::ShowOutcome(const Outcome &outcome) {
    const std::wstring text = OutcomeText(outcome, OutcomeReader::Window);
    // An empty clipboard is news, not a failure.
    const UINT icon = outcome.problem == Problem::ClipboardEmpty ? MB_ICONINFORMATION : MB_ICONERROR;
    if (!text.empty()) ShowMessage(m_hWnd, text.c_str(), L"Glyphmint", MB_OK | icon);
}

void CGlyphmintDlg::OnTransparentCheck() {
    m_project.SetTransparentOn(m_btnTransparent.GetCheck() == BST_CHECKED);
    ShowDocument();
}

void CGlyphmintDlg::OnChoiceCheck(size_t box) {
    BuildChoices choices = m_project.Choices();
    choices.*kChoiceControls[box].flag = m_btnChoice[box].GetCheck() == BST_CHECKED;
    m_project.SetChoices(choices);
    ShowDocument();
}

void CGlyphmintDlg::ShowPreviewIcon() {
    // The static only borrows the icon; the old preview icon goes once it is replaced.
    if (m_project.Changes().preview == 0) {
        m_stcIconPreview.SetIcon(m_hAppIcon.get());
        m_iconPreview.reset();
        return;
    }
    // A 32-pixel slot at the window's scale.
    gm::Icon icon = m_project.PreviewIcon(gm::ScaleForDpi(IconProject::kPreviewSide, m_dpi));
    m_stcIconPreview.SetIcon(icon.get());
    m_iconPreview = std::move(icon);
}

void CGlyphmintDlg::OnPaint() {
    gm::PaintDC dc(m_hWnd);
    if (IsIconic(m_hWnd)) {
        SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.get()), 0);
        RECT client;
        GetClientRect(&client);
        int x = (client.right - client.left - gm::SystemMetricForDpi(SM_CXICON, m_dpi) + 1) / 2;
        int y = (client.bottom - client.top - gm::SystemMetricForDpi(SM_CYICON, m_dpi) + 1) / 2;
        DrawIcon(dc.get(), x, y, m_hAppIcon.get());
        return;
    }
    m_swatchShown = m_project.TransparentColor();
    gm::Brush swatch(CreateSolidBrush(m_swatchShown));
    FillRect(dc.get(), &m_rcColorSwatch, swatch.get());

    const CImage &picture = m_project.Picture();
    if (!picture.IsNull()) {
        RECT src = {0, 0, picture.GetWidth(), picture.GetHeight()};
        picture.Draw(dc.get(), m_rcPreview, src);
    } else {
        CImage placeholder;
        placeholder.Attach(gm::Bitmap(static_cast<HBITMAP>(
            LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDB_PLACEHOLDER), IMAGE_BITMAP, 0, 0, 0))));
        if (!placeholder.IsNull()) placeholder.Draw(dc.get(), m_rcPreview, RECT{0, 0, 160, 160});
    }
}

void CGlyphmintDlg::OnLButtonDown(POINT pt) {
    if (!PtInRect(&m_rcColorSwatch, pt)) return;
    CColorDialog dlg(m_project.TransparentColor(), CC_FULLOPEN, this);
    if (dlg.DoModal() != IDOK) return;
    m_project.SetTransparentColor(dlg.GetColor());
    ShowDocument();
}

void CGlyphmintDlg::OnMouseMove(POINT pt) {
    if (PtInRect(&m_rcColorSwatch, pt)) SetCursor(LoadCursorW(nullptr, IDC_HAND));
}
