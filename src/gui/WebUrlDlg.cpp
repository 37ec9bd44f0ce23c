#include "gui/WebUrlDlg.h"

#include "res/resource.h"

CWebUrlDlg::CWebUrlDlg(CWnd *parent) : CDialog(IDD_WEB_URL, parent) {}

BOOL CWebUrlDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    Bind(m_editUrl, IDC_URL);
    m_editUrl.SetWindowText(GLYPHMINT_SAMPLE_IMAGE_URL);
    return TRUE;
}

void CWebUrlDlg::OnOK() {
    m_strUrl = m_editUrl.GetWindowText();
    CDialog::OnOK();
}
