// glyphmint-cli: arguments, the run on the window's loader and engine, and the
// program's output.
#include "app/Cli.h"

#include "app/IconProject.h"
#include "app/StageTimes.h"

#include "classlib/GdiplusRuntime.h"
#include "classlib/Image.h"
#include "classlib/String.h"
#include "icon/FcmIcon.h"
#include "icon/IconBuild.h"
#include "icon/IconLayout.h"

#include <cstdint>

namespace {

const wchar_t kProgramName[] = L"glyphmint-cli";

bool AllDigits(std::wstring_view text)
{
    if (text.empty()) return false;
    for (wchar_t c : text)
        if (c < L'0' || c > L'9') return false;
    return true;
}

// A whole number from 1 to INT32_MAX written with digits only; 0 for anything else.
int32_t PositiveNumber(std::wstring_view text)
{
    if (!AllDigits(text) || text.size() > 10) return 0;
    int64_t value = 0;
    for (wchar_t c : text) value = value * 10 + (c - L'0');
    return value >= 1 && value <= INT32_MAX ? static_cast<int32_t>(value) : 0;
}

// Why text is not a format (empty when it is one, then stored in format).
std::wstring FormatProblem(std::wstring_view text, IconFormat &format)
{
    const std::wstring quoted = L"\"" + std::wstring(text) + L"\"";
    const size_t x = text.find_first_of(L"xX");
    const size_t at = text.find(L'@');
    if (x == std::wstring_view::npos || at == std::wstring_view::npos || at < x)
        return L"bad format " + quoted + L": expected WxH@BITS, such as 32x32@24";
    const std::wstring_view w = text.substr(0, x), h = text.substr(x + 1, at - x - 1), bits = text.substr(at + 1);
    if (!AllDigits(w) || !AllDigits(h) || !AllDigits(bits))
        return L"bad format " + quoted + L": expected WxH@BITS, such as 32x32@24";
    const int32_t width = ReadCustomSize(w, true), height = ReadCustomSize(h, true);
    if (!width || !height)
        return L"bad format " + quoted + L": width and height must be whole numbers from 1 to 2147483647";
    const int32_t bitCount = bits.size() <= 2 ? PositiveNumber(bits) : 0;
    if (!iconlayout::IsIconBitCount(bitCount))
        return L"bad format " + quoted + L": bits must be 1, 4, 8, 16, 24 or 32";
    format.width = width;
    format.height = height;
    format.colorBits = bitCount;
    return {};
}

bool StartsWith(std::wstring_view text, std::wstring_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// Why text is not a group name (empty when it is one, then stored in name).
std::wstring GroupProblem(std::wstring_view text, std::wstring &name)
{
    const std::wstring quoted = L"\"" + std::wstring(text) + L"\"";
    std::wstring_view inner = text;
    if (StartsWith(inner, L"Icon [") && inner.size() >= 7 && inner.back() == L']')
        inner = inner.substr(6, inner.size() - 7);
    if (!inner.empty() && inner[0] == L'#') {
        inner.remove_prefix(1);
        if (!AllDigits(inner)) return L"bad group " + quoted + L": after # comes a number from 1 to 65535";
    }
    if (inner.empty()) return L"bad group " + quoted + L": give its number or name as --list shows it, such as 1";
    if (AllDigits(inner)) {
        const int32_t id = PositiveNumber(inner);
        if (id < 1 || id > 0xFFFF) return L"bad group " + quoted + L": a numbered group is 1 to 65535";
        // The platform's resource functions read "#N" as the number N.
        name = L"#" + std::to_wstring(id);
        return {};
    }
    name = std::wstring(inner);
    return {};
}

// A group name as the rows show it: 10 for "#10", MAINICON as it is.
std::wstring ShownGroupName(const std::wstring &name)
{
    return !name.empty() && name[0] == L'#' ? name.substr(1) : name;
}

// A console gets the text as it is; a pipe or file gets UTF-8, which scripts read.
void WriteText(DWORD stdHandle, const std::wstring &text)
{
    HANDLE out = GetStdHandle(stdHandle);
    if (!out || out == INVALID_HANDLE_VALUE || text.empty()) return;
    DWORD mode = 0, written = 0;
    if (GetConsoleMode(out, &mode)) {
        WriteConsoleW(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        return;
    }
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                          nullptr, nullptr);
    if (bytes <= 0) return;
    std::string utf8(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), bytes, nullptr, nullptr);
    WriteFile(out, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
}

const wchar_t *ValueExample(const std::wstring &option)
{
    if (option == L"--transparent") return L"FF00FF";
    if (option == L"--module") return L"shell32.dll";
    if (option == L"-g" || option == L"--group") return L"1";
    return L"32x32@24";
}

void WriteError(const std::wstring &line)
{
    WriteText(STD_ERROR_HANDLE, std::wstring(kProgramName) + L": " + line + L"\n");
}

} // namespace

std::optional<IconFormat> ParseCliFormat(std::wstring_view text)
{
    IconFormat format;
    if (!FormatProblem(text, format).empty()) return std::nullopt;
    return format;
}

std::optional<std::wstring> ParseCliGroup(std::wstring_view text)
{
    std::wstring name;
    if (!GroupProblem(text, name).empty()) return std::nullopt;
    return name;
}

std::optional<COLORREF> ParseCliColor(std::wstring_view text)
{
    if (!text.empty() && text[0] == L'#') text.remove_prefix(1);
    if (text.size() != 6) return std::nullopt;
    uint32_t rgb = 0;
    for (wchar_t c : text) {
        uint32_t digit;
        if (c >= L'0' && c <= L'9') digit = static_cast<uint32_t>(c - L'0');
        else if (c >= L'a' && c <= L'f') digit = static_cast<uint32_t>(c - L'a' + 10);
        else if (c >= L'A' && c <= L'F') digit = static_cast<uint32_t>(c - L'A' + 10);
        else return std::nullopt;
        rgb = rgb << 4 | digit;
    }
    // Written red first as people write colours; a COLORREF keeps red in its low byte.
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

CliParseResult ParseCliArguments(const std::vector<std::wstring> &args)
{
    CliParseResult result;
    CliOptions &options = result.options;

    for (const std::wstring &arg : args) {
        if (arg == L"--") break;
        if (arg == L"-h" || arg == L"--help" || arg == L"/?") {
            options.showHelp = true;
            return result;
        }
    }

    std::vector<std::wstring> paths;
    std::wstring transparencyOption; // the first one given, to refuse a second
    bool optionsEnded = false;
    bool moduleGiven = false;
    std::wstring choiceGiven; // the last build choice given, to refuse it with --module
    for (size_t i = 0; i < args.size(); ++i) {
        const std::wstring &arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != L'-') {
            paths.push_back(arg);
            continue;
        }
        if (arg == L"--") {
            optionsEnded = true;
            continue;
        }

        // The option's name and its value, attached with '=' or in the next argument.
        std::wstring name = arg, value;
        bool hasValue = false;
        const size_t eq = arg.find(L'=');
        if (StartsWith(arg, L"--") && eq != std::wstring::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            hasValue = true;
        }
        const bool takesValue = name == L"-f" || name == L"--format" || name == L"--transparent" ||
                                name == L"-g" || name == L"--group" || name == L"--module";
        const bool isChoice = name == L"--smooth" || name == L"--png-256";
        if (!takesValue && !isChoice && name != L"--no-transparent" && name != L"--list") {
            result.error = L"unknown option \"" + arg + L"\"";
            return result;
        }
        if (!takesValue && hasValue) {
            result.error = L"option " + name + L" takes no value";
            return result;
        }
        if (takesValue && !hasValue) {
            // Nothing valid starts with '-': a following option means the value was left out.
            if (i + 1 >= args.size() || (args[i + 1].size() > 1 && args[i + 1][0] == L'-')) {
                result.error = L"option " + name + L" needs a value, such as " + ValueExample(name);
                return result;
            }
            value = args[++i];
        }

        if (isChoice) {
            bool &choice = name == L"--smooth" ? options.choices.smoothScaling : options.choices.pngFor256;
            if (choice) {
                result.error = L"option " + name + L" is given twice";
                return result;
            }
            choice = true;
            choiceGiven = name;
            continue;
        }
        if (name == L"--list") {
            if (options.listGroups) {
                result.error = L"option --list is given twice";
                return result;
            }
            options.listGroups = true;
            continue;
        }
        if (name == L"--module") {
            if (moduleGiven) {
                result.error = L"option --module is given twice";
                return result;
            }
            if (value.empty()) {
                result.error = std::wstring(L"option --module needs a value, such as ") + ValueExample(name);
                return result;
            }
            moduleGiven = true;
            options.modulePath = value;
            continue;
        }
        if (name == L"-g" || name == L"--group") {
            std::wstring group;
            std::wstring problem = GroupProblem(value, group);
            if (!problem.empty()) {
                result.error = problem;
                return result;
            }
            // A group given twice is written twice, as choosing its row twice does.
            options.groups.push_back(group);
            continue;
        }

        if (name == L"-f" || name == L"--format") {
            IconFormat format;
            std::wstring problem = FormatProblem(value, format);
            if (!problem.empty()) {
                result.error = problem;
                return result;
            }
            for (const IconFormat &f : options.formats) {
                if (f.SameFormat(format)) {
                    result.error = L"format " + value + L" is given twice";
                    return result;
                }
            }
            options.formats.push_back(format);
            continue;
        }

        if (!transparencyOption.empty()) {
            result.error = transparencyOption == name ? L"option " + name + L" is given twice"
                                                      : std::wstring(L"--transparent and --no-transparent cannot be combined");
            return result;
        }
        transparencyOption = name;
        if (name == L"--no-transparent") {
            options.transparentColor = CLR_INVALID;
        } else if (auto color = ParseCliColor(value)) {
            options.transparentColor = *color;
        } else {
            result.error = L"bad colour \"" + value + L"\": expected RRGGBB in hex, such as FF00FF";
            return result;
        }
    }

    if (moduleGiven) {
        // A module's images are taken as they are: nothing is built.
        if (!options.formats.empty())
            result.error = L"-f cannot be used with --module: a module's images are taken as they are";
        else if (!transparencyOption.empty() || !choiceGiven.empty())
            result.error = (transparencyOption.empty() ? choiceGiven : transparencyOption) +
                           L" cannot be used with --module: a module's images are taken as they are";
        else if (options.listGroups && !options.groups.empty())
            result.error = L"--list and -g cannot be combined";
        else if (options.listGroups && !paths.empty())
            result.error = L"unexpected argument \"" + paths[0] + L"\": --list takes no output path";
        else if (!options.listGroups && paths.empty())
            result.error = L"missing the output path";
        else if (!options.listGroups && paths.size() > 1)
            result.error = L"unexpected argument \"" + paths[1] + L"\": give one output path";
        else if (!options.listGroups && options.groups.empty())
            result.error = L"no group given: add one or more -g NAME, such as -g 1 (--list shows the names)";
        else if (!options.listGroups)
            options.outputPath = paths[0];
        return result;
    }
    if (options.listGroups || !options.groups.empty()) {
        result.error = std::wstring(options.listGroups ? L"--list" : L"-g") + L" needs --module, such as --module shell32.dll";
        return result;
    }
    if (paths.empty()) {
        result.error = L"missing the picture and the output path";
        return result;
    }
    if (paths.size() == 1) {
        result.error = L"missing the output path";
        return result;
    }
    if (paths.size() > 2) {
        result.error = L"unexpected argument \"" + paths[2] + L"\": give one picture and one output path";
        return result;
    }
    if (options.formats.empty()) {
        result.error = L"no format given: add one or more -f WxH@BITS, such as -f 32x32@24";
        return result;
    }
    options.picturePath = paths[0];
    options.outputPath = paths[1];
    for (IconFormat &format : options.formats) format.transparentColor = options.transparentColor;
    return result;
}

const wchar_t *CliUsageText()
{
    return L"Usage: glyphmint-cli <picture> <output.ico> -f WxH@BITS [-f WxH@BITS ...]\n"
           L"                     [--transparent RRGGBB | --no-transparent] [--smooth] [--png-256]\n"
           L"       glyphmint-cli --module <module> --list\n"
           L"       glyphmint-cli --module <module> <output.ico> -g NAME [-g NAME ...]\n"
           L"\n"
           L"Turns a picture (jpg, bmp, gif or png) into a Windows icon file, as Glyphmint's\n"
           L"Save Icon does: the same picture and formats give the same file. Or takes the\n"
           L"icon groups of an exe, dll or ocx module as they are, as choosing them in\n"
           L"Glyphmint's module icon list does. The module is read as data, never run.\n"
           L"\n"
           L"  -f, --format WxH@BITS   one image of W by H pixels at BITS bits per pixel\n"
           L"                          (1, 4, 8, 16, 24 or 32); repeat for more images.\n"
           L"                          The file holds them in the order given.\n"
           L"  --transparent RRGGBB    the colour that becomes transparent, in hex\n"
           L"                          (default FF00FF, magenta)\n"
           L"  --no-transparent        no colour becomes transparent\n"
           L"  --smooth                smooth scaling: each pixel averages the area it\n"
           L"                          covers, and 1- to 16-bit colours are dithered\n"
           L"  --png-256               store 256x256 images at 32 bits as PNG\n"
           L"  --module PATH           take icon groups from this module instead of a picture\n"
           L"  --list                  print the module's groups, one row a line, as\n"
           L"                          Glyphmint lists them: Icon [1], Icon [MAINICON]\n"
           L"  -g, --group NAME        every image of one group, NAME as in its row (1,\n"
           L"                          MAINICON); repeat for more groups, written in the\n"
           L"                          order given\n"
           L"  -h, --help              show this help\n"
           L"  --                      what follows are paths, even when they start with -\n"
           L"\n"
           L"Examples: glyphmint-cli logo.png logo.ico -f 32x32@32 -f 16x16@24\n"
           L"          glyphmint-cli --module app.exe app.ico -g MAINICON\n"
           L"\n"
           L"Exit codes: 0 done; 1 GDI+ could not start; 2 bad arguments; 3 the picture\n"
           L"could not be read; 4 an image could not be built (nothing is written); 5 the\n"
           L"file could not be written (a file already there is left as it was); 6 the\n"
           L"module could not be read; 7 a group is not in the module, cannot be read or\n"
           L"holds no image (nothing is written).\n";
}

namespace {

// Why the path cannot be read as a file (empty when it can); what names the file.
std::wstring UnreadableFile(const wchar_t *path, const wchar_t *what)
{
    const DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return CString::Formatted(L"cannot read the %s \"%s\": %s", what, path, SystemErrorText(GetLastError()).c_str());
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return CString::Formatted(L"cannot read the %s \"%s\": it is a folder", what, path);
    return {};
}

// Writes what waits in the document, as Save Icon does.
int WriteIcon(const std::wstring &outputPath, IconProject &project, std::wstring &error)
{
    const std::wstring problem = project.WriteWaitingImages(outputPath.c_str());
    if (problem.empty()) return kCliOk;
    error = CString::Formatted(L"cannot write \"%s\": %s", outputPath.c_str(), problem.c_str());
    return kCliNotWritten;
}

int RunPicture(const CliOptions &options, std::wstring &error, StageTimes *times)
{
    StageTimes off(false);
    StageTimes &stages = times ? *times : off;
    const wchar_t *picturePath = options.picturePath.c_str();
    error = UnreadableFile(picturePath, L"picture");
    if (!error.empty()) return kCliBadPicture;
    CImage picture;
    PictureSize size{};
    const HRESULT loaded = picture.Load(picturePath, &size);
    if (loaded == kPictureTooLarge) {
        error = CString::Formatted(L"cannot read the picture \"%s\": %s", picturePath, DescribePictureTooLarge(size).c_str());
        return kCliBadPicture;
    }
    if (FAILED(loaded) || picture.IsNull()) {
        error = CString::Formatted(L"cannot read the picture \"%s\": %s", picturePath,
                                   loaded == E_OUTOFMEMORY ? L"there is not enough memory to hold it"
                                                           : L"it is not a jpg, bmp, gif or png picture that can be decoded");
        return kCliBadPicture;
    }
    stages.Mark(L"decode");

    // The window's document with the formats as rows in file order (the window
    // puts its newest choice on top, and builds from the top).
    IconProject project;
    if (options.transparentColor == CLR_INVALID)
        project.SetTransparentOn(false);
    else
        project.SetTransparentColor(options.transparentColor);
    project.SetChoices(options.choices);
    for (size_t i = 0; i < options.formats.size(); ++i) project.AddFormat(options.formats[i], i);

    // Every image is built before the file is touched: a failure writes nothing.
    // Read once for every image.
    const IconSource source = CFcmIcon().ReadSource(picture.GetHandle());
    stages.Mark(L"read");
    const BuildOutcome built = project.BuildRows(source, [&](size_t i) {
        const IconFormat &format = options.formats[i];
        stages.Mark(CString::Formatted(L"%dx%d@%d", format.width, format.height, format.colorBits));
    });
    if (!built.ok()) {
        const IconFormat &failed = built.failedFormat;
        error = CString::Formatted(L"cannot build the %dx%d image at %d bits: %s; nothing was written", failed.width,
                                   failed.height, failed.colorBits, BuildFailureText(built.failure));
        return kCliFormatNotBuilt;
    }
    const int written = WriteIcon(options.outputPath, project, error);
    stages.Mark(L"write");
    return written;
}

// Lists the module's groups or writes the groups given, each group's images as
// the module holds them, in the order given.
int RunModule(const CliOptions &options, std::wstring &output, std::wstring &error)
{
    const wchar_t *modulePath = options.modulePath.c_str();
    error = UnreadableFile(modulePath, L"module");
    if (!error.empty()) return kCliBadModule;

    IconProject project;
    const DWORD reason = project.OpenModule(options.modulePath);
    if (reason) {
        // A module without icon groups lists nothing, as the window's list stays empty.
        if (reason != ERROR_RESOURCE_TYPE_NOT_FOUND && reason != ERROR_RESOURCE_DATA_NOT_FOUND) {
            error = CString::Formatted(L"cannot read the module \"%s\": it is not an exe, dll or ocx module that can be read",
                                       modulePath);
            return kCliBadModule;
        }
    }
    if (options.listGroups) {
        for (const ModuleGroupRow &row : project.ModuleRows()) output += row.text + L"\n";
        return kCliOk;
    }

    for (const std::wstring &name : options.groups) {
        const std::wstring shown = ShownGroupName(name);
        const int row = project.FindModuleRow(name);
        if (row < 0) {
            error = CString::Formatted(L"the module \"%s\" has no group \"%s\" (--list shows its groups); nothing was written",
                                       modulePath, shown.c_str());
            return kCliBadGroup;
        }
        if (!project.TakeModuleGroup(static_cast<size_t>(row))) {
            error = CString::Formatted(L"cannot read the group \"%s\" of \"%s\": it or one of its images is damaged; "
                                       L"nothing was written",
                                       shown.c_str(), modulePath);
            return kCliBadGroup;
        }
    }
    if (project.WaitingImages().empty()) {
        error = L"the groups given hold no image; nothing was written";
        return kCliBadGroup;
    }
    return WriteIcon(options.outputPath, project, error);
}

} // namespace

int RunCli(const CliOptions &options, std::wstring &output, std::wstring &error, StageTimes *times)
{
    return options.modulePath.empty() ? RunPicture(options, error, times) : RunModule(options, output, error);
}

int CliMain(int argc, wchar_t **argv)
{
    StageTimes times;
    // A script must never be stopped by a system dialog (a drive that is not ready).
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);

    std::vector<std::wstring> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : L"");
    const CliParseResult parsed = ParseCliArguments(args);
    if (!parsed.ok()) {
        WriteError(parsed.error + L" (see " + kProgramName + L" --help)");
        return kCliBadArguments;
    }
    if (parsed.options.showHelp) {
        WriteText(STD_OUTPUT_HANDLE, CliUsageText());
        return kCliOk;
    }

    GdiplusRuntime gdiplus;
    if (!gdiplus.ok()) {
        WriteError(L"GDI+ could not be started");
        return kCliNoGdiplus;
    }
    times.Mark(L"GDI+");
    std::wstring output, error;
    const int code = RunCli(parsed.options, output, error, &times);
    WriteText(STD_OUTPUT_HANDLE, output);
    if (code != kCliOk) WriteError(error);
    if (times.enabled()) WriteError(times.Line());
    return code;
}
