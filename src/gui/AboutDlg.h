// The modal About box: application icon, product name and version, web address.
#pragma once

#include "classlib/Dialog.h"

class CAboutDlg : public CDialog {
public:
    explicit CAboutDlg(CWnd *parent = nullptr);
};
