// Resource and control ids. The numbers are part of the program's interface:
// tests and the dialog templates address controls by them.
#pragma once

// Dialog templates
#define IDD_ABOUTBOX              100
#define IDD_GLYPHMINT_DIALOG      102
#define IDD_CAPTURE_TOOLBAR       103
#define IDD_WEB_URL               140
// Dialog templates and controls are numbered apart, so 1003 can be this template and also the
// control IDC_FROM_SCREEN.
#define IDD_CAPTURE               1003
#define IDD_CAPTURE_SURFACE       1007

// Icons
#define IDR_MAINFRAME             128
#define IDI_SCREEN                134
#define IDI_PICTURE_FILE          136
#define IDI_WEB                   137
#define IDI_CLIPBOARD             138
#define IDI_EXECUTABLE            139
#define IDI_EXIT                  143
#define IDI_ABOUT                 144
#define IDI_SAVE                  145
#define IDI_PENCIL                1010
#define IDI_CIRCLE                1011
#define IDI_SQUARE                1012
#define IDI_PREVIEW_INITIAL       1013
#define IDI_CROSS                 1014
#define IDI_TICK                  1015
#define IDI_UNDO                  1016

// Bitmaps, cursors, strings
#define IDB_PLACEHOLDER           132
#define IDC_CAPTURE_CURSOR        1005
#define IDS_ABOUTBOX              130

// System menu command of the About item
#define IDM_ABOUTBOX              0x0010

// Main dialog controls
#define IDC_FROM_FILE             1000
#define IDC_ABOUT                 1001
// ModuleSourceTest presses this button by packing the id with BN_CLICKED into the wParam of
// WM_COMMAND. Only the low 16 bits carry the id, so a control id must stay below 65536.
#define IDC_FROM_MODULE           1002
#define IDC_FROM_SCREEN           1003
#define IDC_FROM_CLIPBOARD        1005
#define IDC_FROM_WEB              1006
#define IDC_SAVE_PATH             1011
#define IDC_TRANSPARENT           1012
// The six depths run from 1013 to 1018 in rising order without a gap, so a call that takes a first
// and a last id, such as CheckRadioButton, can cover exactly these.
#define IDC_BITS_1                1013
#define IDC_BITS_4                1014
#define IDC_BITS_8                1015
#define IDC_BITS_16               1016
#define IDC_BITS_24               1017
#define IDC_BITS_32               1018
#define IDC_BUILD_ICON            1021
#define IDC_SAVE_ICON             1022
// ProgramTest captures the screen inside this control's window rectangle to see the preview.
#define IDC_PREVIEW_FRAME         1031
#define IDC_CUSTOM_WIDTH          1032
#define IDC_CUSTOM_HEIGHT         1033
// The sizes too are one unbroken run, 1043 to 1049, with the custom choice last.
#define IDC_SIZE_16               1043
#define IDC_SIZE_20               1044
#define IDC_SIZE_24               1045
#define IDC_SIZE_32               1046
#define IDC_SIZE_64               1047
#define IDC_SIZE_128              1048
#define IDC_SIZE_CUSTOM           1049
// A list view: the tests read the size from column 0, the bit depth from column 1, and each item's
// image index.
#define IDC_FORMAT_LIST           1050
#define IDC_CUSTOM_SIZES          1051
#define IDC_ADD_SIZE              1052
#define IDC_DELETE_SIZE           1053
#define IDC_MODULE_ICONS          1054
#define IDC_ICON_PREVIEW          1055
#define IDC_PROGRESS              1056
#define IDC_URL                   1057
#define IDC_HYPERLINK             1058
#define IDC_SMOOTH_SCALING        1059
#define IDC_PNG_256               1060
#define IDC_WINDOWS_SIZES         1061
#define IDC_PICTURE_FOR_SIZE      1062
#define IDC_KEEP_PROPORTIONS      1063

// About box controls
#define IDC_ABOUT_ICON            1064

// Capture toolbar buttons (dialog IDD_CAPTURE_TOOLBAR)
#define IDC_TOOL_PEN              1006
// These ids overlap the main dialog's: 1007 is also IDD_CAPTURE_SURFACE, and 1011 below is both
// IDC_TOOL_ACCEPT and IDC_SAVE_PATH. GetDlgItem searches the children of the one window it is
// given, so the dialog handle decides which control is meant.
#define IDC_TOOL_ELLIPSE          1007
#define IDC_TOOL_RECTANGLE        1008
#define IDC_TOOL_UNDO             1009
#define IDC_TOOL_CANCEL           1010
#define IDC_TOOL_ACCEPT           1011
