// glyphmint-cli's arguments: what a command line asks for (CliOptions), the
// reading of one, and the usage text, both from one table of options (CLI11).
// The run is in cli/Cli.h.
#pragma once

#include "document/IconProject.h"
#include "icon/IconBuild.h"
#include "icon/IconFormat.h"

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct CliOptions {
    // --help or --version: that is all the run does.
    bool showHelp = false;
    bool showVersion = false;
    // --timings: each stage's time on standard error, in either mode.
    bool timings = false;
    std::wstring picturePath;
    // --url: the picture is downloaded from this address instead (picturePath empty).
    std::wstring pictureUrl;
    // --clipboard: the picture is the clipboard's bitmap instead (picturePath empty).
    bool pictureFromClipboard = false;
    std::wstring outputPath;
    // "-" as the output path: the icon goes to standard output, nowhere else.
    bool ToStandardOutput() const { return outputPath == L"-"; }
    // In file order; transparentColor of each is transparency.Chosen().
    std::vector<IconFormat> formats;
    // One for each format: the picture of its own it is built from (-f FORMAT=PICTURE), or empty for the picture's.
    std::vector<std::wstring> formatPictures;
    // --windows-sizes: the window's "Windows Sizes" after the formats above are
    // chosen, so its sizes not among them come first in the file, 16 to 256.
    bool windowsSizes = false;
    // --transparent's colour (magenta when not given), off with --no-transparent.
    TransparentChoice transparency;
    // --smooth, --png-256 and --keep-proportions, as the window's "Smooth
    // scaling", "PNG for 256×256" and "Keep proportions".
    BuildChoices choices;

    // -o OUTDIR: a batch. Every path given is a picture (batchPictures, in the
    // order given), each made into OUTDIR\NAME.ico as a single run would make
    // it; picturePath and outputPath stay empty. --force replaces icons
    // already there, which a batch otherwise leaves alone.
    std::wstring outputFolder;
    std::vector<std::wstring> batchPictures;
    bool replaceExisting = false;
    bool IsBatch() const { return !outputFolder.empty(); }

    // The module source (--module): its groups listed (--list) or written, in
    // the order given, to outputPath.
    std::wstring modulePath;
    bool listGroups = false;
    std::vector<std::wstring> groups; // resource names: "#10", "MAINICON"
};

struct CliParseResult {
    CliOptions options;
    std::wstring error; // one line without the program's name; empty when the arguments are good
    bool ok() const { return error.empty(); }
};

// What -f takes, the formats in the order written: "WxH@BITS" (x or X), W and H
// whole numbers from 1, BITS one of the icon depths; or a list of sizes sharing
// one depth, each WxH or N for NxN: "16,24,48x32@32".
std::optional<std::vector<IconFormat>> ParseCliFormats(std::wstring_view text);
// "RRGGBB" in hex, optionally after '#', as a COLORREF.
std::optional<COLORREF> ParseCliColor(std::wstring_view text);
// A group as -g names it: its name inside a row text (10, MAINICON) or the whole
// row text (Icon [10]); "#N" is also the number N (1 to 65535). The result is
// the name as the platform's resource functions take it: "#10" or "MAINICON".
std::optional<std::wstring> ParseCliGroup(std::wstring_view text);
// The arguments after the program's name. --help and --version win over
// everything else; of the two, the one given first.
CliParseResult ParseCliArguments(const std::vector<std::wstring> &args);

// --help's text, made from the table of options.
std::wstring CliUsageText();
// --version's text: "glyphmint-cli 1.2.3.4" and a new line.
std::wstring CliVersionText();
