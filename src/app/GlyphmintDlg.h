// The main dialog: picture source and preview, format options, build and save.
//
// It owns the source picture, the format rows (each row's item data is a heap
// IconFormat the row owns), the list of chosen formats, the images waiting to be
// written and the module icon list entries. ResetSelection releases all of it
// but the picture.
#pragma once

#include "app/IconFormat.h"
#include "classlib/Controls.h"
#include "classlib/Dialog.h"
#include "classlib/Handles.h"
#include "classlib/Image.h"
#include "classlib/String.h"
#include "controls/ButtonST.h"
#include "controls/HyperLink.h"
#include "icon/IconImage.h"

#include <functional>
#include <list>
#include <memory>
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
    void UpdateIconPreview();

    // Format options.
    int GetCheckedBitCount();
    void CheckBitCountRadio(int bits);
    void ShowSizesForBitCount(int bits);
    void ToggleFormat(const IconFormat &format, bool remove);
    void UpdateFormatRows(const IconFormat &format, bool remove);

    // Building and saving.
    // False when a format could not be built; then nothing is added and a message was shown.
    bool BuildIconImages();
    void OnSaveIcon();

    // Read by tests and by the paint code.
    const CImage &SourceImage() const { return m_imgSource; }
    COLORREF TransparentColor() const { return m_clrTransparent; }
    const std::list<IconFormat> &ChosenFormats() const { return m_chosenFormats; }
    size_t BuiltImageCount() const { return m_builtImages.size(); }
    HICON AppIcon() const { return m_hAppIcon.get(); }
    HICON PreviewIcon() const { return m_iconPreview.get(); }

protected:
    // WM_INITDIALOG: binds the controls and sets the start-up defaults.
    BOOL OnInitDialog() override;
    // WM_COMMAND from the dialog's controls.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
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
    void OnModuleIconSelChange();
    void OnAbout();
    void OnSizeCheck(UINT id);
    void OnCustomSizeCheck();
    void OnAddSize();
    void OnDeleteSize();
    void ReleaseBuiltImages();
    void DeleteFormatRow(int row);
    RECT ChildRectInClient(HWND child) const;

    gm::Icon m_hAppIcon;
    RECT m_rcPreview = {};
    CEdit m_editSavePath;
    CImage m_imgSource;
    CStatic m_stcPreviewFrame;
    CImageList m_imlFormatIcons;
    CButton m_btnBitCount[6];
    CButton m_btnSize[7];
    CEdit m_editCustomHeight;
    CEdit m_editCustomWidth;
    RECT m_rcColorSwatch = {};
    COLORREF m_clrTransparent = RGB(255, 0, 255);
    CButton m_btnTransparent;
    CComboBox m_cmbCustomSizes;
    CButton m_btnAddSize, m_btnDeleteSize;
    CListCtrl m_lstFormats;
    CString m_strModulePath;
    std::vector<std::unique_ptr<IconImage>> m_builtImages;
    CListBox m_lstModuleIcons;
    CButtonST m_btnFromFile, m_btnFromScreen, m_btnFromClipboard, m_btnFromWeb, m_btnFromModule,
        m_btnAbout, m_btnSave, m_btnExit;
    CStatic m_stcIconPreview;
    CProgressCtrl m_progress;
    CHyperLink m_link;
    std::list<IconFormat> m_chosenFormats;
    DWORD m_dwRequestFlags = 0x20200010;
    // The icon shown by the preview static; the static only borrows it.
    gm::Icon m_iconPreview;
};
