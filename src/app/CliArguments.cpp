// glyphmint-cli's arguments: the options it knows, the usage text that
// describes them, and the reading of a command line into CliOptions.
#include "app/CliArguments.h"

#include "app/IconProject.h"
#include "icon/IconLayout.h"

#include <cstdint>

namespace {

bool AllDigits(std::wstring_view text)
{
    if (text.empty()) return false;
    for (wchar_t c : text)
        if (c < L'0' || c > L'9') return false;
    return true;
}

// A whole number from 1 to INT32_MAX written with digits only; 0 for anything
// else. The document's reading of a size as a whole text.
int32_t PositiveNumber(std::wstring_view text) { return ReadCustomSize(text, true); }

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

enum class CliOptionKind { Help, Format, Transparent, NoTransparent, Smooth, Png256, Module, List, Group };

// The options glyphmint-cli knows; the usage text below describes each. An
// option with a value example takes a value, attached with '=' (long names
// only) or in the next argument; the example completes "needs a value" errors.
struct CliOption {
    const wchar_t *shortName; // nullptr for none
    const wchar_t *longName;
    CliOptionKind kind;
    const wchar_t *valueExample; // nullptr: takes no value
};

const CliOption kCliOptions[] = {
    {L"-h", L"--help", CliOptionKind::Help, nullptr},
    {L"-f", L"--format", CliOptionKind::Format, L"32x32@24"},
    {nullptr, L"--transparent", CliOptionKind::Transparent, L"FF00FF"},
    {nullptr, L"--no-transparent", CliOptionKind::NoTransparent, nullptr},
    {nullptr, L"--smooth", CliOptionKind::Smooth, nullptr},
    {nullptr, L"--png-256", CliOptionKind::Png256, nullptr},
    {nullptr, L"--module", CliOptionKind::Module, L"shell32.dll"},
    {nullptr, L"--list", CliOptionKind::List, nullptr},
    {L"-g", L"--group", CliOptionKind::Group, L"1"},
};
const CliOption &kHelpOption = kCliOptions[0];

const CliOption *FindOption(std::wstring_view name)
{
    // "/?" is help as Windows programs take it.
    if (name == L"/?") return &kHelpOption;
    for (const CliOption &option : kCliOptions)
        if ((option.shortName && name == option.shortName) || name == option.longName) return &option;
    return nullptr;
}

} // namespace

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
        if (FindOption(arg) == &kHelpOption) {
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
        const CliOption *option = FindOption(name);
        if (!option || option == &kHelpOption) {
            result.error = L"unknown option \"" + arg + L"\"";
            return result;
        }
        const bool takesValue = option->valueExample != nullptr;
        const bool isChoice = option->kind == CliOptionKind::Smooth || option->kind == CliOptionKind::Png256;
        if (!takesValue && hasValue) {
            result.error = L"option " + name + L" takes no value";
            return result;
        }
        if (takesValue && !hasValue) {
            // Nothing valid starts with '-': a following option means the value was left out.
            if (i + 1 >= args.size() || (args[i + 1].size() > 1 && args[i + 1][0] == L'-')) {
                result.error = L"option " + name + L" needs a value, such as " + option->valueExample;
                return result;
            }
            value = args[++i];
        }

        if (isChoice) {
            bool &choice = option->kind == CliOptionKind::Smooth ? options.choices.smoothScaling : options.choices.pngFor256;
            if (choice) {
                result.error = L"option " + name + L" is given twice";
                return result;
            }
            choice = true;
            choiceGiven = name;
            continue;
        }
        if (option->kind == CliOptionKind::List) {
            if (options.listGroups) {
                result.error = L"option --list is given twice";
                return result;
            }
            options.listGroups = true;
            continue;
        }
        if (option->kind == CliOptionKind::Module) {
            if (moduleGiven) {
                result.error = L"option --module is given twice";
                return result;
            }
            if (value.empty()) {
                result.error = std::wstring(L"option --module needs a value, such as ") + option->valueExample;
                return result;
            }
            moduleGiven = true;
            options.modulePath = value;
            continue;
        }
        if (option->kind == CliOptionKind::Group) {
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

        if (option->kind == CliOptionKind::Format) {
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
        if (option->kind == CliOptionKind::NoTransparent) {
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

