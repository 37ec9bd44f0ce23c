// The main dialog: picture source and preview, format options, build and save.
//
// It owns the source picture, the format rows with the chosen formats
// (CFormatRows), the images waiting to be written and the module icon rows
// (CModuleIconList). ResetSelection releases all of it but the picture.
#pragma once

#include "app/FormatRows.h"
#include "app/ModuleIconList.h"
#include "classlib/Controls.h"
#include "classlib/Dialog.h"
#include "classlib/Handles.h"
#include "classlib/Image.h"
#include "classlib/Internet.h"
#include "classlib/String.h"
#include "controls/ButtonST.h"
#include "controls/HyperLink.h"
#include "icon/IconBuild.h"
#include "icon/IconFormat.h"
#include "icon/IconImage.h"

#include <shellapi.h>

#include <functional>
#include <iterator>
#include <list>
#include <vector>

class CGlyphmintDlg : public CDialog {
public:
    explicit CGlyphmintDlg(CWnd *parent = nullptr);
    ~CGlyphmintDlg() override;

    // Shared by every source command.
    void ResetSelection();
    void EnableSizeChecks(bool enable);
    // The source-change sequence: load puts the new picture into the holder.
    void ChangeSource(const std::function<void(CImage &)> &load);
    // The source-change sequence with a picture file; a picture too large to open is reported.
    void ChangeSourceToFile(const CString &path);
    void UpdateIconPreview();
    // A file dropped on the window or named on the command line: the same
    // sequence as choosing it in the open dialog of its kind.
    void OpenSourceFile(const CString &path);
    // The command line's file, opened once the dialog is set up.
    void OpenAtStart(const CString &path) { m_strStartFile = path; }
    // From Clipboard once the clipboard has lent its bitmap: a copy becomes the source.
    void UseClipboardBitmap(HBITMAP shared);

    // Format options.
    int GetCheckedBitCount();
    void CheckBitCountRadio(int bits);
    void ShowSizesForBitCount(int bits);

    // Building and saving.
    // False when a format could not be built; then nothing is added and a message was shown.
    bool BuildIconImages();
    void OnSaveIcon();

    // Read by tests and by the paint code.
    const CImage &SourceImage() const { return m_imgSource; }
    COLORREF TransparentColor() const { return m_clrTransparent; }
    const std::list<IconFormat> &ChosenFormats() const { return m_lstFormats.Chosen(); }
    size_t BuiltImageCount() const { return m_builtImages.size(); }
    HICON AppIcon() const { return m_hAppIcon.get(); }
    HICON PreviewIcon() const { return m_iconPreview.get(); }

protected:
    // WM_INITDIALOG: binds the controls and sets the start-up defaults.
    BOOL OnInitDialog() override;
    // Notifications other than clicks: the module icon list's selection change.
    bool OnCommand(UINT code, UINT id, LPARAM lp) override;
    // Clicks of the dialog's buttons, radios and check boxes.
    bool OnButtonClicked(UINT id) override;
    // Every message of the dialog; what this dialog does not handle goes to CDialog.
    bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT &result) override;

private:
    void SetUpIconButtons();
    void OnPaint();
    void OnLButtonDown(POINT pt);
    void OnMouseMove(POINT pt);
    void OnFromPictureFile();
    // Icons from executables (ModuleSource.cpp).
    void OnFromModule();
    void OpenModule(const CString &path);
    // WM_DROPFILES (FileDrop.cpp).
    void OnDropFiles(HDROP drop);
    void OnModuleIconSelChange();
    void OnFromScreen();
    void OnFromClipboard();
    void OnFromWebImage();
    void DownloadWebImage(const CString &url, const ParsedUrl &parsed, const CString &fileName);
    void ShowWebError(const CString &text);
    void OnAbout();
    void OnSizeCheck(size_t box);
    void OnCustomSizeCheck();
    void OnAddSize();
    void OnDeleteSize();
    // m_clrTransparent while "Transparent Color" is checked, otherwise none (CLR_INVALID).
    COLORREF ChosenTransparentColor() const;
    // "Smooth scaling" and "PNG for 256×256" as they are checked.
    BuildChoices ChosenBuildChoices() const;

    gm::Icon m_hAppIcon;
    // Where the picture and the swatch are painted and clicked; fixed when the dialog starts.
    RECT m_rcPreview = {};
    CEdit m_editSavePath;
    CImage m_imgSource;
    CStatic m_stcPreviewFrame;
    CImageList m_imlFormatIcons;
    // In the order of kBitCountControls and kSizeControls.
    CButton m_btnBitCount[std::size(kBitCountControls)];
    CButton m_btnSize[std::size(kSizeControls)];
    CButton m_btnCustomSize;
    CEdit m_editCustomHeight;
    CEdit m_editCustomWidth;
    RECT m_rcColorSwatch = {};
    COLORREF m_clrTransparent = RGB(255, 0, 255);
    CButton m_btnTransparent;
    CButton m_btnSmoothScaling, m_btnPng256;
    CComboBox m_cmbCustomSizes;
    CButton m_btnAddSize, m_btnDeleteSize;
    CFormatRows m_lstFormats;
    CString m_strModulePath;
    // Images waiting to be written, in the order they were added.
    std::vector<IconImage> m_builtImages;
    CModuleIconList m_lstModuleIcons;
    CButtonST m_btnFromFile, m_btnFromScreen, m_btnFromClipboard, m_btnFromWeb, m_btnFromModule,
        m_btnAbout, m_btnSave, m_btnExit;
    CStatic m_stcIconPreview;
    CProgressCtrl m_progress;
    CHyperLink m_link;
    DWORD m_dwRequestFlags = 0x20200010;
    // Only while a web download runs.
    std::unique_ptr<CInternetSession> m_pSession;
    std::unique_ptr<CHttpConnection> m_pConnection;
    // The icon shown by the preview static; the static only borrows it.
    gm::Icon m_iconPreview;
    CString m_strStartFile;
};
