// "From Web Image": asks for an address, downloads it with one HTTP GET into a
// file of the program's own folder and makes that file the source picture.
#include "gui/GlyphmintDlg.h"
#include "document/PictureSources.h"

#include "gui/WebUrlDlg.h"

void CGlyphmintDlg::OnFromWebImage() {
    CWebUrlDlg urlDlg(this);
    if (urlDlg.DoModal() != IDOK) return;
    DownloadProgress progress;
    progress.started = [this] { m_progress.ShowWindow(SW_SHOW); };
    progress.percent = [this](int percent) { m_progress.SetPos(percent); };
    const Fetched<WebDownload> file = DownloadWebPicture(urlDlg.m_strUrl, m_ownFolder, m_dwRequestFlags,
                                                         SchemeRule::AnyAsHttp, progress);
    m_progress.ShowWindow(SW_HIDE);
    if (!file.ok()) {
        ShowOutcome(file.failure);
        return;
    }
    // A body that is not a picture (an error or redirect page) leaves the
    // source empty; when the server's answer was no success, it says why.
    const Outcome loaded = DownloadedPictureOutcome(ChangeSourceToOwnFile(file.value.path), file.value, urlDlg.m_strUrl);
    if (loaded.problem == Problem::ServerRefused) ShowOutcome(loaded);
}
