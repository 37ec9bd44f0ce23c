// Names in src/cli, glyphmint-cli: RunCli and CliMain (this header); its
// options and usage text (CliArguments.h); its stage timings (StageTimes.h).
//
// glyphmint-cli: the command-line twin of Save Icon, for scripts and batch work.
// It loads the picture with the window's loader and runs on the window's own
// icon document (IconProject: sizes, module rows and their order, build and
// save), so the same picture and formats in the same order give the same .ico
// file byte for byte.
//
//   glyphmint-cli <picture> <output.ico> -f WxH@BITS [-f ...] [--windows-sizes]
//                 [--transparent RRGGBB | --no-transparent] [--smooth] [--png-256]
//   glyphmint-cli (--url URL | --clipboard) <output.ico> -f WxH@BITS [...]
//   glyphmint-cli -o <outdir> [--force] <picture> [<picture> ...] -f WxH@BITS [...]
//   glyphmint-cli --module <module> --list
//   glyphmint-cli --module <module> <output.ico> -g NAME [-g NAME ...]
//   glyphmint-cli --help | --version
//
// --url downloads the picture as the window's From Web Image does, into the
// program's own folder for the run; --clipboard takes the clipboard's bitmap
// as its From Clipboard does. The module source takes the images of icon
// groups unchanged, as choosing their rows in the window's module icon list
// does, and lists the rows as that list shows them. "-" as <output.ico> sends
// the icon to standard output. -o makes each picture given into
// <outdir>\NAME.ico (BatchPlan.h), the same file a single run makes of it.
#pragma once

#include "cli/CliArguments.h"

#include <windows.h>

#include <functional>
#include <string>

// Exit codes; each kind of failure has its own so scripts can tell them apart.
enum CliExitCode : int {
    kCliOk = 0,
    kCliNoGdiplus = 1, // GDI+ could not be started
    kCliBadArguments = 2,
    kCliBadPicture = 3,     // the picture could not be read or decoded
    kCliFormatNotBuilt = 4, // an image could not be built; nothing was written
    kCliNotWritten = 5,     // the .ico file could not be written, or standard output did not take it
    kCliBadModule = 6,      // the module could not be read as a module
    kCliBadGroup = 7,       // a group is not in the module, cannot be read, or none holds an image
    kCliMixedFailures = 8,  // a batch's pictures not converted do not share one code
};

class StageTimes;

// Loads, builds and writes, or lists, as the options say. output is what goes
// to standard output (the listing); an icon for "-" is written there by the
// run itself, whole or not at all. On failure error holds the one-line reason
// (without the program's name). GDI+ must be running. times, when given, gets a
// mark at the end of each stage.
int RunCli(const CliOptions &options, std::wstring &output, std::wstring &error, StageTimes *times = nullptr);

// A batch (-o): each picture converted as a single run with that picture would
// convert it, on a document of its own, as many at once as the machine has
// cores and one picture in memory for each. An icon already in the folder is
// left alone without --force. report gets a line (without the program's name)
// for each picture not converted, in the order given, as soon as that picture
// and the ones before it are done; it is called on this thread only. Returns
// the batch's exit code (BatchExitCode). GDI+ must be running. times, when
// given, gets the workers and when each picture ran, and on which.
int RunBatch(const CliOptions &options, const std::function<void(const std::wstring &)> &report,
             StageTimes *times = nullptr);
// For tests: hook is called on a batch's worker with each icon's path between
// the check that no icon is there (or --force) and the picture's conversion
// and write, where a file made by someone else must still be kept. The
// programs never set it; empty removes it.
void SetBatchCheckedHook(std::function<void(const std::wstring &icon)> hook);

// The whole program: parses, starts GDI+, runs, prints the help on standard
// output and errors on standard error; the exit code.
int CliMain(int argc, wchar_t **argv);
