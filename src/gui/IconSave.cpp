// Build Icon and Save Icon of the main dialog.
#include "gui/GlyphmintDlg.h"

bool CGlyphmintDlg::BuildIconImages() {
    const Outcome outcome = m_project.BuildRows();
    ShowDocument();
    // Nothing of the build is kept: the message says which format failed and why.
    ShowOutcome(outcome);
    return outcome.ok();
}

void CGlyphmintDlg::OnSaveIcon() {
    const Outcome outcome = m_project.Save();
    ShowDocument();
    ShowOutcome(outcome);
}
