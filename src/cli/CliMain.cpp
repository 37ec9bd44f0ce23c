// Console entry of glyphmint-cli; the program itself is in Cli.cpp.
#include "cli/Cli.h"

int wmain(int argc, wchar_t **argv) { return CliMain(argc, argv); }
