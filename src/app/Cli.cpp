// glyphmint-cli: arguments, the run on the window's loader and engine, and the
// program's output.
#include "app/Cli.h"

#include "app/StageTimes.h"

#include "classlib/GdiplusRuntime.h"
#include "classlib/Image.h"
#include "classlib/String.h"
#include "icon/IconBuild.h"
#include "icon/IconLayout.h"

#include <cstdint>

namespace {

const wchar_t kProgramName[] = L"glyphmint-cli";

// A whole number from 1 to INT32_MAX written with digits only; 0 for anything else.
int32_t PositiveNumber(std::wstring_view text)
{
    if (text.empty() || text.size() > 10) return 0;
    int64_t value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') return 0;
        value = value * 10 + (c - L'0');
    }
    return value >= 1 && value <= INT32_MAX ? static_cast<int32_t>(value) : 0;
}

bool AllDigits(std::wstring_view text)
{
    if (text.empty()) return false;
    for (wchar_t c : text)
        if (c < L'0' || c > L'9') return false;
    return true;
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
    const int32_t width = PositiveNumber(w), height = PositiveNumber(h);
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
        const bool takesValue = name == L"-f" || name == L"--format" || name == L"--transparent";
        if (!takesValue && name != L"--no-transparent") {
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
                result.error = L"option " + name + L" needs a value, such as " +
                               (name == L"--transparent" ? L"FF00FF" : L"32x32@24");
                return result;
            }
            value = args[++i];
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
           L"                     [--transparent RRGGBB | --no-transparent]\n"
           L"\n"
           L"Turns a picture (jpg, bmp, gif or png) into a Windows icon file, as Glyphmint's\n"
           L"Save Icon does: the same picture and formats give the same file.\n"
           L"\n"
           L"  -f, --format WxH@BITS   one image of W by H pixels at BITS bits per pixel\n"
           L"                          (1, 4, 8, 16, 24 or 32); repeat for more images.\n"
           L"                          The file holds them in the order given.\n"
           L"  --transparent RRGGBB    the colour that becomes transparent, in hex\n"
           L"                          (default FF00FF, magenta)\n"
           L"  --no-transparent        no colour becomes transparent\n"
           L"  -h, --help              show this help\n"
           L"  --                      what follows are paths, even when they start with -\n"
           L"\n"
           L"Example: glyphmint-cli logo.png logo.ico -f 32x32@32 -f 16x16@24\n"
           L"\n"
           L"Exit codes: 0 written; 1 GDI+ could not start; 2 bad arguments; 3 the picture\n"
           L"could not be read; 4 an image could not be built (nothing is written); 5 the\n"
           L"file could not be written (a file already there is left as it was).\n";
}

int RunCli(const CliOptions &options, std::wstring &error, StageTimes *times)
{
    StageTimes off(false);
    StageTimes &stages = times ? *times : off;
    const wchar_t *picturePath = options.picturePath.c_str();
    const DWORD attributes = GetFileAttributesW(picturePath);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        error = CString::Formatted(L"cannot read the picture \"%s\": %s", picturePath, SystemErrorText(GetLastError()).c_str());
        return kCliBadPicture;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        error = CString::Formatted(L"cannot read the picture \"%s\": it is a folder", picturePath);
        return kCliBadPicture;
    }
    CImage picture;
    const HRESULT loaded = picture.Load(picturePath);
    if (FAILED(loaded) || picture.IsNull()) {
        error = CString::Formatted(L"cannot read the picture \"%s\": %s", picturePath,
                                   loaded == E_OUTOFMEMORY ? L"there is not enough memory to hold it"
                                                           : L"it is not a jpg, bmp, gif or png picture that can be decoded");
        return kCliBadPicture;
    }
    stages.Mark(L"decode");

    // Every image is built before the file is touched: a failure writes nothing.
    // Read once for every image.
    const IconSource source = CFcmIcon().ReadSource(picture.GetHandle());
    stages.Mark(L"read");
    const BuiltImages built =
        BuildImages(source, options.formats, options.transparentColor, [&](size_t i) {
            const IconFormat &format = options.formats[i];
            stages.Mark(CString::Formatted(L"%dx%d@%d", format.width, format.height, format.colorBits));
        });
    if (!built.ok()) {
        const IconFormat &failed = options.formats[built.failedFormat];
        error = CString::Formatted(L"cannot build the %dx%d image at %d bits: %s; nothing was written", failed.width,
                                   failed.height, failed.colorBits, BuildFailureText(built.failure));
        return kCliFormatNotBuilt;
    }
    const std::wstring problem = WriteIconFile(options.outputPath.c_str(), built.images);
    if (!problem.empty()) {
        error = CString::Formatted(L"cannot write \"%s\": %s", options.outputPath.c_str(), problem.c_str());
        return kCliNotWritten;
    }
    stages.Mark(L"write");
    return kCliOk;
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
    std::wstring error;
    const int code = RunCli(parsed.options, error, &times);
    if (code != kCliOk) WriteError(error);
    if (times.enabled()) WriteError(times.Line());
    return code;
}
