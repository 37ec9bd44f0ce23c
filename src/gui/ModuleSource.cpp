// "From Exe,Dll,Ocx" of the main dialog: a module's icon groups listed in list
// box 1054, and a chosen group's images taken unchanged into the images
// waiting to be written, with ticked format rows and the preview.
#include "gui/GlyphmintDlg.h"
#include "document/SourceFileKind.h"

#include "classlib/CommonDialogs.h"

void CGlyphmintDlg::OnFromModule() {
    CFileDialog dlg(true, nullptr, nullptr, OFN_EXPLORER | OFN_FILEMUSTEXIST, kModuleFilter, this);
    if (dlg.DoModal() != IDOK) return;
    OpenModule(dlg.GetPathName());
}

Outcome CGlyphmintDlg::OpenModule(const CString &path) {
    // The source picture stays; only what was chosen for it goes. A file that
    // is no module, or has no icon group, simply lists nothing.
    const Outcome opened = m_project.OpenModule(path);
    ShowDocument();
    ShowOutcome(opened);
    return opened;
}

void CGlyphmintDlg::OnModuleIconSelChange() {
    const int row = m_lstModuleIcons.GetCurSel();
    if (row < 0) return;
    // A group or image that cannot be read changes nothing.
    const Outcome taken = m_project.TakeModuleGroup(static_cast<size_t>(m_lstModuleIcons.ProjectRow(row)));
    if (taken.ok()) ClearCustomSizeEdits();
    ShowDocument();
    ShowOutcome(taken);
}
