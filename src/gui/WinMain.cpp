#include "gui/GlyphmintApp.h"

static CGlyphmintApp theApp;

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return RunApp(theApp); }
