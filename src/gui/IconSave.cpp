// Build Icon and Save Icon of the main dialog.
#include "gui/GlyphmintDlg.h"

#include "classlib/MessageBox.h"
#include "res/resource.h"

namespace {

// Nothing of the build is kept: says which format failed and why.
void ShowBuildFailure(HWND owner, const BuildOutcome &outcome)
{
    const IconFormat &failed = outcome.failedFormat;
    const bool tooLarge = outcome.failure == BuildFailure::TooLarge;
    ShowMessage(owner,
                CString::Formatted(L"The %dx%d image at %d bits could not be built: %s.\nNothing was saved.%s",
                                   failed.width, failed.height, failed.colorBits, BuildFailureText(outcome.failure),
                                   tooLarge ? L" Delete that format and try again." : L"").c_str(),
                L"Glyphmint", MB_OK | MB_ICONERROR);
}

} // namespace

bool CGlyphmintDlg::BuildIconImages()
{
    const BuildOutcome outcome = m_project.BuildRows();
    m_lstFormats.Show(m_project.Rows());
    if (!outcome.ok()) ShowBuildFailure(m_hWnd, outcome);
    return outcome.ok();
}

void CGlyphmintDlg::OnSaveIcon()
{
    CString path(m_editSavePath.GetWindowText());
    const SaveOutcome outcome = m_project.Save(path.c_str());
    m_lstFormats.Show(m_project.Rows());
    switch (outcome.step) {
    case SaveStep::NoPath:
    case SaveStep::NothingToWrite: return;
    case SaveStep::BuildFailed: ShowBuildFailure(m_hWnd, outcome.build); return;
    case SaveStep::Written:
    case SaveStep::NotWritten: break;
    }
    EnableSizeChecks(m_project.SizesOpen());
    if (outcome.step == SaveStep::NotWritten) {
        ShowMessage(m_hWnd,
                    CString::Formatted(L"The icon could not be saved to\n%s\n\n%s", path.c_str(),
                                       outcome.problem.c_str()).c_str(),
                    L"Glyphmint", MB_OK | MB_ICONERROR);
    }
}
