// Names in src/gui, the window (the icon document it shows is in src/document):
//   CGlyphmintApp    the application object (GlyphmintApp.h)
//   CGlyphmintDlg    the main dialog, template 102 (this header); its routines
//                    are spread by feature: FormatOptions.cpp (depth radios,
//                    sizes, build choices: the parts of ShowDocument), IconSave.cpp (BuildIconImages, OnSaveIcon),
//                    ModuleSource.cpp (From Exe,Dll,Ocx), ClipboardSource.cpp,
//                    WebSource.cpp, ScreenSource.cpp (the capture window), FileDrop.cpp,
//                    DpiLayout.cpp (the layout at a new display scale)
//   CFormatRows      draws format list view 1050; CModuleIconList list box 1054
//   CWebUrlDlg       the web address dialog; CAboutDlg the About box
//
// The main dialog: picture source and preview, format options, build and save.
//
// It owns the icon document (IconProject: the source picture, the chosen
// formats, the images waiting to be written, the module icon rows, the
// transparency and the build choices) and hands it what the user does; after
// every document call one pass, ShowDocument, makes every control show what
// the document holds. No control is the only place a fact lives. CFormatRows
// and CModuleIconList only draw the document's rows.
#pragma once

#include "classlib/Controls.h"
#include "classlib/Dialog.h"
#include "classlib/Handles.h"
#include "classlib/String.h"
#include "controls/ButtonST.h"
#include "controls/HyperLink.h"
#include "document/IconProject.h"
#include "document/OwnFiles.h"
#include "document/PictureSources.h"
#include "gui/FormatRows.h"
#include "gui/ModuleIconList.h"
#include "icon/IconBuild.h"
#include "icon/IconFormat.h"
#include "icon/IconImage.h"
#include "picture/Image.h"

#include <shellapi.h>

#include <array>
#include <functional>
#include <iterator>
#include <list>
#include <optional>
#include <vector>

class CGlyphmintDlg : public CDialog {
public:
    // Posted by WM_INITDIALOG when a file was named on the command line.
    static constexpr UINT kOpenStartFile = WM_APP + 1;

    explicit CGlyphmintDlg(CWnd *parent = nullptr);
    ~CGlyphmintDlg() override;

    // Shared by every source command.
    // The source-change sequence: load puts the new picture into the holder.
    void ChangeSource(const std::function<void(CImage &)> &load);
    // The source-change sequence with a picture file; a picture too large to open is reported.
    void ChangeSourceToFile(const CString &path);
    // The same with a file of the program's own folder (a capture, a download),
    // which is deleted when the source changes again or the window closes.
    Outcome ChangeSourceToOwnFile(const CString &path);
    // A file dropped on the window or named on the command line: the same
    // sequence as choosing it in the open dialog of its kind.
    void OpenSourceFile(const CString &path);
    // The command line's file, opened once the dialog shows (kOpenStartFile).
    void OpenAtStart(const CString &path) { m_strStartFile = path; }
    // From Clipboard once the clipboard has lent its bitmap: a copy becomes the source.
    void UseClipboardBitmap(HBITMAP shared);
    // The clipboard's copy becomes the source, or why there is none is told.
    void UseClipboardCopy(Fetched<gm::Bitmap> copy);

    // Building and saving.
    // False when a format could not be built; then nothing is added and a message was shown.
    bool BuildIconImages();
    void OnSaveIcon();

    // Read by tests and by the paint code.
    const CImage &SourceImage() const { return m_project.Picture(); }
    const IconProject &Project() const { return m_project; }
    COLORREF TransparentColor() const { return m_project.TransparentColor(); }
    const std::list<IconFormat> &ChosenFormats() const { return m_project.ChosenFormats(); }
    size_t BuiltImageCount() const { return m_project.WaitingImages().size(); }
    HICON PreviewIcon() const { return m_iconPreview.get(); }
    // The display scale the window is laid out for, in dpi.
    UINT Dpi() const { return m_dpi; }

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
    // The buttons that show an icon left of their caption.
    struct IconButton {
        CButtonST *button;
        UINT id;
        UINT icon;
    };
    std::array<IconButton, 8> IconButtons();
    void SetUpIconButtons();
    // The buttons' icons, the window's and the format list's images at m_dpi.
    void LoadIconsForDpi();
    // The swatch and the preview area, from the controls where they stand now.
    void MeasureFixedAreas();
    // WM_DPICHANGED (DpiLayout.cpp): the dialog laid out from its template at
    // the new dpi, its fonts, icons and metrics made for it, the window at the
    // suggested place.
    void OnDpiChanged(UINT dpi, const RECT &suggested);
    // The window's size at dpi as its template gives it (and its client
    // area's); false when the template cannot be read.
    bool WindowSizeAtDpi(UINT dpi, SIZE *size, SIZE *clientSize = nullptr) const;
    void OnPaint();
    void OnLButtonDown(POINT pt);
    void OnMouseMove(POINT pt);
    void OnFromPictureFile();
    // The source-change sequences: change replaces the document's picture;
    // ownFile is the program's own file the new picture comes from (or none).
    void ReplaceSource(const std::function<void()> &change, std::wstring ownFile);
    Outcome ReplaceSourceWithFile(const CString &path, std::wstring ownFile);
    // Icons from executables (ModuleSource.cpp).
    void OnFromModule();
    Outcome OpenModule(const CString &path);
    // WM_DROPFILES (FileDrop.cpp).
    void OnDropFiles(HDROP drop);
    void OnModuleIconSelChange();
    void OnFromScreen();
    void OnFromClipboard();
    void OnFromWebImage();
    void OnAbout();
    void OnBitCountRadio(int32_t bits);
    void OnSizeCheck(size_t box);
    void OnCustomSizeCheck();
    void OnAddSize();
    void OnDeleteSize();
    // "Windows Sizes": the document chooses them.
    void OnWindowsSizes();

    // The one pass after every document change: each control shows what the
    // document holds. Whatever else shows the document follows it from here.
    void ShowDocument();
    // Its parts (FormatOptions.cpp): the radio of the document's depth; the
    // size boxes, "Custom Size" and the custom size list at the depth the
    // document shows, each enabled as the document says; the build choices'
    // boxes and the swatch.
    void ShowBitCount();
    void ShowSizes();
    void ShowCustomSizes(std::vector<IconFormat> sizes);
    void ShowChoices();
    // The format list from the document, and the row picture button for its selection.
    void ShowRows();
    void ShowPictureForSize();
    // The icon static: the program's icon until the document has a preview,
    // then the document's preview icon at the window's scale.
    void ShowPreviewIcon();
    // The custom size entry of a format selected; false when none lists it.
    bool SelectCustomSize(const IconFormat &format);
    // A depth shown anew (a radio, "Windows Sizes", a module group) starts
    // with empty custom size edits.
    void ClearCustomSizeEdits();
    // "Picture for Size...": a picture of its own for the selected row, or the
    // source picture again for a row that has one.
    void OnPictureForSize();
    void SetRowPicture(int row, const std::wstring &path);
    // "Transparent Color" and the build choices' boxes (kChoiceControls) as
    // each is checked, into the document.
    void OnTransparentCheck();
    void OnChoiceCheck(size_t box);
    // Shows what an action came to, when the window tells of it.
    void ShowOutcome(const Outcome &outcome);

    gm::Icon m_hAppIcon;
    // The display scale the controls are laid out, and their icons loaded, for.
    UINT m_dpi = 96;
    // The dialog font made for m_dpi by a re-layout; before one, the dialog
    // manager's own.
    gm::Font m_dialogFont;
    // The document's change counts as the controls last showed them; none
    // before the first pass.
    std::optional<IconProject::ChangeCounts> m_shownChanges;
    // The colour the swatch was last painted in.
    COLORREF m_swatchShown = CLR_INVALID;
    // Where the picture and the swatch are painted and clicked; fixed when the dialog starts.
    RECT m_rcPreview = {};
    CEdit m_editSavePath;
    CStatic m_stcPreviewFrame;
    CImageList m_imlFormatIcons;
    // In the order of kBitCountControls and kSizeControls.
    CButton m_btnBitCount[std::size(kBitCountControls)];
    CButton m_btnSize[std::size(kSizeControls)];
    CButton m_btnChoice[std::size(kChoiceControls)];
    CButton m_btnCustomSize;
    CEdit m_editCustomHeight;
    CEdit m_editCustomWidth;
    RECT m_rcColorSwatch = {};
    CButton m_btnTransparent;
    CComboBox m_cmbCustomSizes;
    // The custom sizes the combo lists, as the document gave them: an entry's
    // item data is its index here.
    std::vector<IconFormat> m_customSizes;
    CButton m_btnAddSize, m_btnDeleteSize;
    CButton m_btnWindowsSizes;
    CButton m_btnPictureForSize;
    CFormatRows m_lstFormats;
    CModuleIconList m_lstModuleIcons;
    CButtonST m_btnFromFile, m_btnFromScreen, m_btnFromClipboard, m_btnFromWeb, m_btnFromModule, m_btnAbout, m_btnSave,
        m_btnExit;
    CStatic m_stcIconPreview;
    CProgressCtrl m_progress;
    CHyperLink m_link;
    DWORD m_dwRequestFlags = kWebRequestFlags;
    // The icon shown by the preview static; the static only borrows it.
    gm::Icon m_iconPreview;
    CString m_strStartFile;
    // The icon document the controls show.
    IconProject m_project;
    // Where captures and downloads go, and the file of the source picture when
    // it is one of them: this goes before the folder, which takes the rest along.
    OwnFolder m_ownFolder;
    OwnFile m_sourceFile;
};
