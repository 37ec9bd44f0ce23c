#include "gui/AboutDlg.h"

#include "res/resource.h"

CAboutDlg::CAboutDlg(CWnd *parent) : CDialog(IDD_ABOUTBOX, parent) {}
