// The modal About box: application icon, product name and version, web address.
#pragma once

#include "classlib/Dialog.h"
#include "classlib/Handles.h"

class CAboutDlg : public CDialog {
public:
    explicit CAboutDlg(CWnd *parent = nullptr);

protected:
    // The application icon at 32 pixels scaled to the box's dpi.
    BOOL OnInitDialog() override;

private:
    // Shown by the icon static, which only borrows it.
    gm::Icon m_icon;
};
