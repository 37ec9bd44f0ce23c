// The URL dialog of "From Web Image": one edit for the address of the image,
// filled with the sample image's address; OK hands the text back in m_strUrl.
#pragma once

#include "classlib/Controls.h"
#include "classlib/Dialog.h"
#include "classlib/String.h"

class CWebUrlDlg : public CDialog {
public:
    explicit CWebUrlDlg(CWnd *parent = nullptr);

    CEdit m_editUrl;
    // The edit's text once the user confirmed; empty otherwise.
    CString m_strUrl;

protected:
    // WM_INITDIALOG: binds the edit and puts the default address in it.
    BOOL OnInitDialog() override;
    // OK (button or Enter): takes the address, then closes.
    void OnOK() override;
};
