// The application object: runs the main dialog modally and ends the process
// when it closes.
#pragma once

#include "classlib/WinApp.h"

class CGlyphmintApp : public CWinApp {
public:
    // Called once by RunApp at start-up; returning FALSE ends the process.
    BOOL InitInstance() override;
};
