// "From Web Image": asks for an address, downloads it with one HTTP GET into a
// file of the program's own folder and makes that file the source picture.
#include "gui/GlyphmintDlg.h"
#include "document/PictureSources.h"

#include "classlib/MessageBox.h"
#include "gui/WebUrlDlg.h"

void CGlyphmintDlg::OnFromWebImage() {
    CWebUrlDlg urlDlg(this);
    if (urlDlg.DoModal() != IDOK) return;
    DownloadProgress progress;
    progress.started = [this] { m_progress.ShowWindow(SW_SHOW); };
    progress.percent = [this](int percent) { m_progress.SetPos(percent); };
    const Fetched<CString> file = DownloadWebPicture(urlDlg.m_strUrl, m_ownFolder, m_dwRequestFlags, progress);
    m_progress.ShowWindow(SW_HIDE);
    if (!file.ok()) {
        ShowWebError(file.reason);
        return;
    }
    // A body that is not a picture (an error or redirect page) leaves the source empty.
    ChangeSourceToOwnFile(file.value);
}

void CGlyphmintDlg::ShowWebError(const CString &text) {
    ShowMessage(m_hWnd, text.c_str(), L"Glyphmint", MB_OK | MB_ICONERROR);
}
