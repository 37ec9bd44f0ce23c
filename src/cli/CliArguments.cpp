// glyphmint-cli's arguments: one table of options (CLI11) from which both the
// reading of a command line and the usage text come, and the rules for each
// kind of value.
#include "cli/CliArguments.h"

#include "document/IconProject.h"
#include "icon/IconLayout.h"
#include "res/version.h"

// CLI11's file validators are not used: without <filesystem> they cost less.
#define CLI11_HAS_FILESYSTEM 0
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdint>
#include <map>
#include <sstream>

namespace {

bool AllDigits(std::wstring_view text) {
    if (text.empty()) return false;
    for (wchar_t c : text)
        if (c < L'0' || c > L'9') return false;
    return true;
}

// A whole number from 1 to INT32_MAX written with digits only; 0 for anything
// else. The document's reading of a size as a whole text.
int32_t PositiveNumber(std::wstring_view text) { return ReadCustomSize(text, SizeTextRule::WholeText); }

// One format of a -f value and how it was written there: "16@32", "32x24@8".
struct GivenFormat {
    IconFormat format;
    std::wstring text;
};

// Why text is not a -f value (empty when it is one, then its formats are stored
// in formats, in order): SIZE[,SIZE...]@BITS, each SIZE WxH, or N for NxN.
// A value without commas is told of as the one format it was before lists.
std::wstring FormatProblem(std::wstring_view text, std::vector<GivenFormat> &formats) {
    const std::wstring bad = L"bad format \"" + std::wstring(text) + L"\": ";
    const bool list = text.find(L',') != std::wstring_view::npos;
    const std::wstring shape = bad + (list ? L"expected SIZE,SIZE...@BITS, such as 16,24,48x32@32"
                                           : L"expected WxH@BITS, such as 32x32@24");
    const size_t at = text.find(L'@');
    if (at == std::wstring_view::npos) return shape;
    const std::wstring_view bits = text.substr(at + 1);
    struct Size {
        std::wstring_view text, width, height;
    };
    std::vector<Size> sizes;
    for (std::wstring_view rest = text.substr(0, at);;) {
        const size_t comma = rest.find(L',');
        const std::wstring_view size = rest.substr(0, comma);
        const size_t x = size.find_first_of(L"xX");
        const std::wstring_view width = size.substr(0, x);
        const std::wstring_view height = x == std::wstring_view::npos ? size : size.substr(x + 1);
        if (!AllDigits(width) || !AllDigits(height)) {
            if (!list) return shape;
            if (size.empty()) return bad + L"one of its sizes is empty";
            return bad + L"\"" + std::wstring(size) + L"\" is not a size: give N or WxH, such as 48 or 48x32";
        }
        sizes.push_back({size, width, height});
        if (comma == std::wstring_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    if (!AllDigits(bits)) return shape;
    for (const Size &size : sizes)
        if (!PositiveNumber(size.width) || !PositiveNumber(size.height))
            return bad + L"width and height must be whole numbers from 1 to 2147483647";
    const int32_t bitCount = bits.size() <= 2 ? PositiveNumber(bits) : 0;
    if (!iconlayout::IsIconBitCount(bitCount)) return bad + L"bits must be 1, 4, 8, 16, 24 or 32";
    for (const Size &size : sizes) {
        GivenFormat given;
        given.format.width = PositiveNumber(size.width);
        given.format.height = PositiveNumber(size.height);
        given.format.colorBits = bitCount;
        given.text = std::wstring(size.text) + L"@" + std::wstring(bits);
        formats.push_back(std::move(given));
    }
    return {};
}

bool StartsWith(std::wstring_view text, std::wstring_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Why text is not a group name (empty when it is one, then stored in name).
std::wstring GroupProblem(std::wstring_view text, std::wstring &name) {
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

// Option names reach CLI11 as UTF-8. A lone surrogate (a Windows argument may
// hold one, UTF-8 cannot) gives nullopt rather than a different text.
std::optional<std::string> Utf8(std::wstring_view text) {
    if (text.empty()) return std::string();
    const int length = static_cast<int>(text.size());
    const int bytes = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), length, nullptr, 0, nullptr,
                                          nullptr);
    if (bytes <= 0) return std::nullopt;
    std::string utf8(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), length, utf8.data(), bytes, nullptr, nullptr);
    return utf8;
}

std::wstring Wide(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int length = static_cast<int>(utf8.size());
    const int chars = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
    if (chars <= 0) return {};
    std::wstring text(static_cast<size_t>(chars), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, text.data(), chars);
    return text;
}

// What the shell hands over as one argument and that is no path: "-f", "--x=1".
bool LooksLikeOption(std::wstring_view arg) { return arg.size() > 1 && arg[0] == L'-'; }

// An option as the help and the messages name it: its short name when it has one.
std::string ShownName(const CLI::Option *option) {
    const std::vector<std::string> &shortNames = option->get_snames();
    return shortNames.empty() ? "--" + option->get_lnames().front() : "-" + shortNames.front();
}

// An option as the synopsis shows it: "-f WxH@BITS", "--smooth"; value in place
// of the value's name when given.
std::string Usage(const CLI::Option *option, std::string value = {}) {
    if (value.empty() && option->get_type_size() != 0) value = option->get_type_name();
    return value.empty() ? ShownName(option) : ShownName(option) + " " + value;
}

// The usage text: the synopsis, the description, one row per option of the
// table (names and value name, the description from column 26), the footer.
// The rows are the table's options in its order: the help cannot miss one.
class HelpLayout : public CLI::Formatter {
public:
    // A synopsis line either starts a command or continues the one above.
    struct SynopsisLine {
        bool continues;
        std::string text;
    };

    explicit HelpLayout(std::vector<SynopsisLine> synopsis) : synopsis_(std::move(synopsis)) { column_width(26); }

    std::string make_help(const CLI::App *app, std::string name, CLI::AppFormatMode) const override {
        std::ostringstream out;
        out << make_usage(app, name) << '\n' << app->get_description() << '\n';
        // The modes' options in the table's order, then the program's own, help last. With
        // a filter get_subcommands lists every mode; without one, only those used.
        for (const CLI::App *mode : app->get_subcommands([](const CLI::App *) { return true; }))
            for (const CLI::Option *option : mode->get_options()) out << make_option(option, false);
        for (const CLI::Option *option : app->get_options())
            if (option != app->get_help_ptr()) out << make_option(option, false);
        out << make_option(app->get_help_ptr(), false);
        CLI::detail::format_help(out, "--", "what follows are paths, even when they start with -", column_width_);
        CLI::detail::format_help(out, "-",
                                 "as <output.ico>: the icon goes to standard output,\n"
                                 "to pipe it on (a file named - is .\\-)",
                                 column_width_);
        out << '\n' << app->get_footer();
        return out.str();
    }

    std::string make_usage(const CLI::App *, std::string name) const override {
        std::string usage;
        const std::string command = name + " ";
        for (size_t i = 0; i < synopsis_.size(); ++i) {
            const std::string lead = i == 0 ? "Usage: " : "       ";
            usage += (synopsis_[i].continues ? std::string(lead.size() + command.size(), ' ') : lead + command) +
                     synopsis_[i].text + "\n";
        }
        return usage;
    }

    std::string make_option_name(const CLI::Option *option, bool) const override {
        std::string names;
        for (const std::string &name : option->get_snames()) names += (names.empty() ? "-" : ", -") + name;
        for (const std::string &name : option->get_lnames()) names += (names.empty() ? "--" : ", --") + name;
        return names;
    }

    std::string make_option_opts(const CLI::Option *option) const override {
        return option->get_type_size() != 0 ? " " + option->get_type_name() : std::string();
    }

private:
    std::vector<SynopsisLine> synopsis_;
};

const char kDescription[] = "Turns a picture (jpg, bmp, gif, png, tif, or an ico's largest image) into a\n"
                            "Windows icon file, as Glyphmint's Save Icon does: the same picture and formats\n"
                            "give the same file. Or takes the icon groups of an exe, dll or ocx module as\n"
                            "they are, as choosing them in Glyphmint's module icon list does. The module is\n"
                            "read as data, never run.\n";

const char kFooter[] = "Examples: glyphmint-cli logo.png logo.ico -f 32x32@32 -f 16x16@24\n"
                       "          glyphmint-cli photo.jpg app.ico --windows-sizes -f 16,24,32@8\n"
                       "          glyphmint-cli -o icons -f 16,32,48@32 logo.png photo.jpg art\\pen.gif\n"
                       "          glyphmint-cli --module app.exe app.ico -g MAINICON\n"
                       "\n"
                       "Exit codes: 0 done; 1 GDI+ could not start; 2 bad arguments; 3 the picture\n"
                       "could not be read; 4 an image could not be built (nothing is written); 5 the\n"
                       "file could not be written (a file already there is left as it was), or\n"
                       "standard output could not take it; 6 the module could not be read; 7 a group\n"
                       "is not in the module, cannot be read or holds no image (nothing is written).\n"
                       "A picture that --url or --clipboard cannot get is exit code 3 as well.\n"
                       "With -o each picture not converted is told on a line of its own, and the\n"
                       "exit code is 0 when all were converted, otherwise the code they share, or 8\n"
                       "when their codes differ. An icon left as it was without --force, a NAME\n"
                       "taken, and an OUTDIR that cannot take icons (then no picture is read) are 5.\n";

// glyphmint-cli's options, in two modes: a picture to an icon, or a module's
// icon groups as they are. The table reads a command line into CliOptions
// (each value through its rule) and gives the usage text. Of several mistakes
// the first in the order given is told; the rules between options (a mode's
// needs and excludes) and the paths are weighed only when there is none.
class CliTable {
public:
    explicit CliTable(CliOptions &options);
    CliTable(const CliTable &) = delete;
    CliTable &operator=(const CliTable &) = delete;

    // What the arguments ask for before "--": --help (-h, /?) or --version
    // (-V), whichever comes first; otherwise a run.
    enum class Asks { Run, Help, Version };
    Asks AsksFor(const std::vector<std::wstring> &args) const;
    // Fills the options; the first mistake, or empty when the arguments are good.
    std::wstring Read(const std::vector<std::wstring> &args);
    std::wstring Help() const { return Wide(app_.help()); }

private:
    CLI::App *AddMode(const char *name);
    // A value rule stores the value or gives its mistake.
    using ValueRule = std::wstring (CliTable::*)(const std::wstring &);
    CLI::Option *AddValue(CLI::App &mode, const char *names, const char *valueName, const wchar_t *example,
                          const char *description, ValueRule take);
    CLI::Option *AddFlag(CLI::App &mode, const char *name, const char *description);
    const CLI::Option *Named(std::wstring_view name) const;
    void SortArguments(const std::vector<std::wstring> &args, std::vector<std::string> &forParser);
    void Note(size_t at, std::wstring mistake);
    std::wstring NeedsAValue(std::wstring_view name, const CLI::Option *option) const;
    std::wstring GivenAgain(const CLI::Option *option) const;
    std::wstring BrokenRule() const;
    std::wstring ModeMistake();
    // The source given in place of a picture path, if any.
    const CLI::Option *GivenSource() const;

    std::wstring TakeFormat(const std::wstring &value);
    std::wstring TakeColour(const std::wstring &value);
    std::wstring TakeModule(const std::wstring &value);
    std::wstring TakeGroup(const std::wstring &value);
    std::wstring TakeUrl(const std::wstring &value);
    std::wstring TakeOutputFolder(const std::wstring &value);

    // A value as given and the position of its option among the arguments.
    struct GivenValue {
        std::wstring text;
        size_t at;
    };

    CliOptions &options_;
    std::vector<std::wstring> paths_;               // in the order given
    std::vector<GivenValue> values_;                // CLI11 gets each one's index here
    std::map<const CLI::Option *, size_t> givenAt_; // where each option given stands, the last time
    size_t mistakeAt_ = SIZE_MAX;                   // where the first mistake noted stands
    std::wstring mistake_;
    CLI::App app_;
    CLI::App *pictureMode_, *moduleMode_;
    CLI::Option *format_, *windowsSizes_, *transparent_, *noTransparent_, *smooth_, *png256_, *keepProportions_;
    CLI::Option *module_, *list_, *group_;
    CLI::Option *timings_, *version_;
    CLI::Option *url_, *clipboard_;                        // the picture from another source than a file
    CLI::Option *outputFolder_, *force_;                   // a batch
    std::map<const CLI::Option *, std::wstring> examples_; // a value for each option that takes one
};

CliTable::CliTable(CliOptions &options) : options_(options), app_(kDescription, "glyphmint-cli") {
    app_.set_help_flag("-h,--help", "show this help");

    pictureMode_ = AddMode("picture");
    format_ = AddValue(*pictureMode_, "-f,--format", "WxH@BITS", L"32x32@24",
                       "one image of W by H pixels at BITS bits per pixel\n"
                       "(1, 4, 8, 16, 24 or 32); repeat for more images.\n"
                       "The file holds them in the order given. Sizes\n"
                       "may share one depth in a list, N for NxN:\n"
                       "16,48x32@32 is 16x16@32 then 48x32@32. With\n"
                       "=PICTURE their images come from that picture:\n"
                       "16x16@32=small.png",
                       &CliTable::TakeFormat);
    format_->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    windowsSizes_ = AddFlag(*pictureMode_, "--windows-sizes",
                            "the 32-bit sizes Windows shows most, 16, 20, 24,\n"
                            "32, 40, 48, 64, 96, 128 and 256, as Glyphmint's\n"
                            "Windows Sizes: first in the file, then the -f\n"
                            "formats (a size also given with -f comes with\n"
                            "them); turns on --smooth and --png-256");
    transparent_ = AddValue(*pictureMode_, "--transparent", "RRGGBB", L"FF00FF",
                            "the colour that becomes transparent, in hex\n"
                            "(default FF00FF, magenta)",
                            &CliTable::TakeColour);
    noTransparent_ = AddFlag(*pictureMode_, "--no-transparent", "no colour becomes transparent");
    transparent_->excludes(noTransparent_);
    smooth_ = AddFlag(*pictureMode_, "--smooth",
                      "smooth scaling: each pixel averages the area it\n"
                      "covers, and 1- to 16-bit colours are dithered");
    png256_ = AddFlag(*pictureMode_, "--png-256", "store 256x256 images at 32 bits as PNG");
    keepProportions_ = AddFlag(*pictureMode_, "--keep-proportions",
                               "each image holds the whole picture, its proportions\n"
                               "kept, centred on a transparent margin");
    // The window's other sources, in place of <picture>.
    url_ = AddValue(*pictureMode_, "--url", "URL", L"https://example.com/logo.png",
                    "the picture is downloaded from this http or https\n"
                    "address, in place of <picture>, as Glyphmint's From\n"
                    "Web Image does (its file is deleted at the end)",
                    &CliTable::TakeUrl);
    clipboard_ = AddFlag(*pictureMode_, "--clipboard",
                         "the picture is the clipboard's bitmap, in place of\n"
                         "<picture>, as Glyphmint's From Clipboard takes it");
    url_->excludes(clipboard_);
    // A batch: the picture mode for many pictures at once.
    outputFolder_ = AddValue(*pictureMode_, "-o,--out-dir", "OUTDIR", L"icons",
                             "many pictures at once: each picture given becomes\n"
                             "OUTDIR\\NAME.ico, NAME its file name without the\n"
                             "extension, as a single run would make it, on all\n"
                             "cores. OUTDIR must exist. Of pictures with one\n"
                             "NAME, only the first given is converted",
                             &CliTable::TakeOutputFolder);
    force_ = AddFlag(*pictureMode_, "--force",
                     "with -o, replace icons already in OUTDIR; without\n"
                     "it their pictures are not converted");
    force_->needs(outputFolder_);

    // A module's images are taken as they are: nothing of the picture mode applies.
    moduleMode_ = AddMode("module");
    module_ = AddValue(*moduleMode_, "--module", "PATH", L"shell32.dll",
                       "take icon groups from this module instead of a picture", &CliTable::TakeModule);
    pictureMode_->excludes(module_);
    list_ = AddFlag(*moduleMode_, "--list",
                    "print the module's groups, one row a line, as\n"
                    "Glyphmint lists them: Icon [1], Icon [MAINICON]");
    group_ = AddValue(*moduleMode_, "-g,--group", "NAME", L"1",
                      "every image of one group, NAME as in its row (1,\n"
                      "MAINICON); repeat for more groups, written in the\n"
                      "order given",
                      &CliTable::TakeGroup);
    group_->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    list_->needs(module_)->excludes(group_);
    group_->needs(module_);

    // Of both modes.
    timings_ = AddFlag(app_, "--timings",
                       "print how long each stage took on standard error,\n"
                       "as the environment variable GLYPHMINT_TIMINGS does");
    version_ = AddFlag(app_, "-V,--version",
                       "print the program's name and version; with\n"
                       "--help, the one given first is done");

    const std::string modulePath = Usage(module_, "<module>");
    app_.formatter(std::make_shared<HelpLayout>(std::vector<HelpLayout::SynopsisLine>{
        {false, "<picture> <output.ico> " + Usage(format_) + " [" + Usage(format_) + " ...]"},
        {true, "[" + Usage(windowsSizes_) + "] [" + Usage(transparent_) + " | " + Usage(noTransparent_) + "]"},
        {true, "[" + Usage(smooth_) + "] [" + Usage(png256_) + "] [" + Usage(keepProportions_) + "]"},
        {false, "<picture> <output.ico> " + Usage(windowsSizes_) + " [" + Usage(format_) + " ...] [...]"},
        {false, "(" + Usage(url_) + " | " + Usage(clipboard_) + ") <output.ico> " + Usage(format_) + " [...]"},
        {false,
         Usage(outputFolder_) + " [" + Usage(force_) + "] <picture> [<picture> ...] " + Usage(format_) + " [...]"},
        {false, modulePath + " " + Usage(list_)},
        {false, modulePath + " <output.ico> " + Usage(group_) + " [" + Usage(group_) + " ...]"},
    }));
    app_.footer(kFooter);
}

// A mode is an option group; CLI11 gives each group a help option of its own,
// which would be a row of the help: the program's one is enough.
CLI::App *CliTable::AddMode(const char *name) {
    CLI::App *mode = app_.add_option_group(name);
    mode->set_help_flag();
    return mode;
}

// A value option: given once unless said otherwise; each value given goes
// through take, which stores it or gives its mistake, noted where it stands.
// CLI11 runs the rules option by option, not in the order given.
CLI::Option *CliTable::AddValue(CLI::App &mode, const char *names, const char *valueName, const wchar_t *example,
                                const char *description, ValueRule take) {
    CLI::Option *option = mode.add_option(names)
                              ->description(description)
                              ->type_name(valueName)
                              ->multi_option_policy(CLI::MultiOptionPolicy::Throw)
                              ->each([this, take](const std::string &index) {
                                  const GivenValue &value = values_.at(std::stoul(index));
                                  Note(value.at, (this->*take)(value.text));
                              });
    examples_[option] = example;
    return option;
}

CLI::Option *CliTable::AddFlag(CLI::App &mode, const char *name, const char *description) {
    return mode.add_flag(name)->description(description)->multi_option_policy(CLI::MultiOptionPolicy::Throw);
}

CliTable::Asks CliTable::AsksFor(const std::vector<std::wstring> &args) const {
    for (const std::wstring &arg : args) {
        if (arg == L"--") break;
        // "/?" is help as Windows programs take it.
        const std::optional<std::string> name = Utf8(arg);
        if (arg == L"/?" || (name && app_.get_help_ptr()->check_name(*name))) return Asks::Help;
        if (name && version_->check_name(*name)) return Asks::Version;
    }
    return Asks::Run;
}

// The option a name given on the command line stands for; nullptr for none.
const CLI::Option *CliTable::Named(std::wstring_view name) const {
    const std::optional<std::string> utf8 = Utf8(name);
    const CLI::Option *option = utf8 ? app_.get_option_no_throw(*utf8) : nullptr;
    // Help was looked for first: with a value ("--help=x") it is no option.
    return option == app_.get_help_ptr() ? nullptr : option;
}

std::wstring CliTable::NeedsAValue(std::wstring_view name, const CLI::Option *option) const {
    return L"option " + std::wstring(name) + L" needs a value, such as " + examples_.at(option);
}

// Keeps the mistake that stands first among the arguments.
void CliTable::Note(size_t at, std::wstring mistake) {
    if (mistake.empty() || at >= mistakeAt_) return;
    mistakeAt_ = at;
    mistake_ = std::move(mistake);
}

// CLI11 would read "-f16x16@24" as -f with a value, take "--format=" and any
// next argument (even "--help") as a value, name an option by its long name
// whatever was typed, and take an empty argument for the name of a mode (an
// option group). So each argument's kind is settled here with the table's
// names: the paths are kept apart as given, and CLI11 gets the options, each
// followed by its value's index in values_ (a value may hold what UTF-8
// cannot: it reaches its rule as given). A mistake in an option ends the
// sorting there: it is noted, and what follows it is not read.
void CliTable::SortArguments(const std::vector<std::wstring> &args, std::vector<std::string> &forParser) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::wstring &arg = args[i];
        if (arg == L"--") {
            paths_.insert(paths_.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
            break;
        }
        if (!LooksLikeOption(arg)) {
            paths_.push_back(arg);
            continue;
        }
        // The option's name and its value, attached with '=' (long names only) or in the next argument.
        std::wstring_view name = arg;
        std::optional<std::wstring> value;
        const size_t eq = arg.find(L'=');
        if (arg.starts_with(L"--") && eq != std::wstring::npos) {
            name = name.substr(0, eq);
            value = arg.substr(eq + 1);
        }
        const size_t at = i;
        const CLI::Option *option = Named(name);
        std::wstring mistake;
        if (!option) {
            mistake = L"unknown option \"" + arg + L"\"";
        } else if (option->get_items_expected_max() == 0) {
            if (value) mistake = L"option " + std::wstring(name) + L" takes no value";
        } else if (!value) {
            // Nothing valid starts with '-': a following option means the value was left out.
            if (i + 1 >= args.size() || LooksLikeOption(args[i + 1]))
                mistake = NeedsAValue(name, option);
            else
                value = args[++i];
        }
        // What is wrong with the option itself comes before what is wrong with its value.
        if (mistake.empty()) mistake = GivenAgain(option);
        if (!mistake.empty()) {
            Note(at, std::move(mistake));
            return;
        }
        givenAt_[option] = at;
        forParser.push_back(*Utf8(name));
        if (value) {
            forParser.push_back(std::to_string(values_.size()));
            values_.push_back({std::move(*value), at});
        }
    }
}

std::wstring CliTable::Read(const std::vector<std::wstring> &args) {
    std::vector<std::string> forParser;
    SortArguments(args, forParser);
    // CLI11 takes the arguments last first.
    std::reverse(forParser.begin(), forParser.end());
    std::wstring broken;
    try {
        app_.parse(std::move(forParser));
    } catch (const CLI::ParseError &theirs) {
        // CLI11 found a rule of the table broken; the message names it as we do.
        broken = BrokenRule();
        if (broken.empty()) broken = Wide(theirs.what());
    }
    // CLI11 weighs the rules between options after every value's rule.
    if (!mistake_.empty()) return mistake_;
    return broken.empty() ? ModeMistake() : broken;
}

// Why option, given once more, is a mistake where it stands (empty when it is
// none): an option taken once given again, or the transparent colour, one
// choice with two options, given both ways.
std::wstring CliTable::GivenAgain(const CLI::Option *option) const {
    if (option->get_multi_option_policy() == CLI::MultiOptionPolicy::Throw && givenAt_.count(option))
        return L"option " + Wide(ShownName(option)) + L" is given twice";
    const CLI::Option *other = option == transparent_     ? noTransparent_
                               : option == noTransparent_ ? transparent_
                                                          : nullptr;
    if (other && givenAt_.count(other))
        return Wide(ShownName(transparent_)) + L" and " + Wide(ShownName(noTransparent_)) + L" cannot be combined";
    return {};
}

// The first of the table's needs and excludes the command line breaks.
std::wstring CliTable::BrokenRule() const {
    if (url_->count() && clipboard_->count())
        return Wide(ShownName(url_)) + L" and " + Wide(ShownName(clipboard_)) + L" cannot be combined: give one source";
    const std::wstring module = Wide(ShownName(module_));
    if (module_->count()) {
        // The icon comes from one source.
        if (const CLI::Option *source = GivenSource())
            return Wide(ShownName(source)) + L" and " + module + L" cannot be combined: give one source";
        // The first picture option of the table given, but of the build choices the one given last.
        const CLI::Option *named = nullptr;
        const auto isChoice = [this](const CLI::Option *option) {
            return option == smooth_ || option == png256_ || option == keepProportions_;
        };
        for (const CLI::Option *option : pictureMode_->get_options())
            if (option->count() &&
                (!named || (isChoice(named) && isChoice(option) && givenAt_.at(option) > givenAt_.at(named))))
                named = option;
        if (named)
            return Wide(ShownName(named)) + L" cannot be used with " + module +
                   L": a module's images are taken as they are";
    }
    for (const CLI::App *mode : {pictureMode_, moduleMode_}) {
        for (const CLI::Option *option : mode->get_options()) {
            if (!option->count()) continue;
            for (const CLI::Option *needed : option->get_needs())
                if (!needed->count())
                    return Wide(ShownName(option)) + L" needs " + Wide(ShownName(needed)) + L", such as " +
                           Wide(ShownName(needed)) + L" " + examples_.at(needed);
            for (const CLI::Option *other : option->get_excludes())
                if (other->count())
                    return Wide(ShownName(option)) + L" and " + Wide(ShownName(other)) + L" cannot be combined";
        }
    }
    return {};
}

// What each mode asks of the paths and of the options it needs at least once.
std::wstring CliTable::ModeMistake() {
    const auto unexpected = [](const std::wstring &path, const std::wstring &why) {
        return L"unexpected argument \"" + path + L"\": " + why;
    };
    options_.timings = timings_->count() > 0;
    const bool listGroups = list_->count() > 0;
    if (module_->count()) {
        if (listGroups) {
            if (!paths_.empty()) return unexpected(paths_[0], Wide(ShownName(list_)) + L" takes no output path");
        } else if (paths_.empty()) {
            return L"missing the output path";
        } else if (paths_.size() > 1) {
            return unexpected(paths_[1], L"give one output path");
        } else if (options_.groups.empty()) {
            return L"no group given: add one or more " + Wide(Usage(group_)) + L", such as " + Wide(ShownName(group_)) +
                   L" " + examples_.at(group_) + L" (" + Wide(ShownName(list_)) + L" shows the names)";
        }
        options_.listGroups = listGroups;
        if (!listGroups) options_.outputPath = paths_[0];
        return {};
    }
    // Another source takes the picture's place among the paths; a batch takes picture files only.
    const CLI::Option *source = GivenSource();
    const bool batch = outputFolder_->count() > 0;
    if (batch && source)
        return Wide(ShownName(outputFolder_)) + L" and " + Wide(ShownName(source)) + L" cannot be combined: " +
               Wide(ShownName(outputFolder_)) + L" converts picture files";
    if (source) {
        if (paths_.empty()) return L"missing the output path";
        if (paths_.size() > 1)
            return L"a picture path (\"" + paths_[0] + L"\") and " + Wide(ShownName(source)) +
                   L" cannot be combined: give only the output path";
    } else if (batch) {
        if (paths_.empty()) return L"missing the pictures: " + Wide(Usage(outputFolder_)) + L" takes one or more";
    } else {
        if (paths_.empty()) return L"missing the picture and the output path";
        if (paths_.size() == 1) return L"missing the output path";
        if (paths_.size() > 2) return unexpected(paths_[2], L"give one picture and one output path");
    }
    // --windows-sizes alone chooses formats enough.
    if (options_.formats.empty() && !windowsSizes_->count())
        return L"no format given: add one or more " + Wide(Usage(format_)) + L", such as " + Wide(ShownName(format_)) +
               L" " + examples_.at(format_);
    if (batch) {
        options_.batchPictures = paths_;
        options_.replaceExisting = force_->count() > 0;
    } else {
        if (!source) options_.picturePath = paths_[0];
        options_.outputPath = paths_.back();
    }
    if (noTransparent_->count()) options_.transparency.on = false;
    options_.choices.smoothScaling = smooth_->count() > 0;
    options_.choices.pngFor256 = png256_->count() > 0;
    options_.windowsSizes = windowsSizes_->count() > 0;
    options_.choices.keepProportions = keepProportions_->count() > 0;
    options_.pictureFromClipboard = clipboard_->count() > 0;
    for (IconFormat &format : options_.formats) format.transparentColor = options_.transparency.Chosen();
    return {};
}

const CLI::Option *CliTable::GivenSource() const {
    return url_->count() ? url_ : clipboard_->count() ? clipboard_ : nullptr;
}

std::wstring CliTable::TakeFormat(const std::wstring &value) {
    // FORMAT=PICTURE: the formats' images come from a picture of their own.
    const size_t equals = value.find(L'=');
    const std::wstring formatText = value.substr(0, equals);
    const std::wstring picture = equals == std::wstring::npos ? std::wstring() : value.substr(equals + 1);
    if (equals != std::wstring::npos && picture.empty())
        return L"bad format \"" + value + L"\": give the picture's path after =, such as 16x16@32=small.png";
    std::vector<GivenFormat> formats;
    std::wstring problem = FormatProblem(formatText, formats);
    if (!problem.empty()) return problem;
    // Within a list as between two -f.
    for (const GivenFormat &given : formats) {
        for (const IconFormat &f : options_.formats)
            if (f.SameFormat(given.format)) return L"format " + given.text + L" is given twice";
        options_.formats.push_back(given.format);
        options_.formatPictures.push_back(picture);
    }
    return {};
}

std::wstring CliTable::TakeColour(const std::wstring &value) {
    const std::optional<COLORREF> colour = ParseCliColor(value);
    if (!colour) return L"bad colour \"" + value + L"\": expected RRGGBB in hex, such as FF00FF";
    options_.transparency.color = *colour;
    return {};
}

std::wstring CliTable::TakeModule(const std::wstring &value) {
    // "--module=" names no module.
    if (value.empty()) return NeedsAValue(Wide(ShownName(module_)), module_);
    options_.modulePath = value;
    return {};
}

std::wstring CliTable::TakeOutputFolder(const std::wstring &value) {
    if (value.empty()) return NeedsAValue(Wide(ShownName(outputFolder_)), outputFolder_);
    if (value == L"-")
        return L"bad folder \"-\": " + Wide(ShownName(outputFolder_)) +
               L" takes a folder; standard output takes one icon, without -o";
    options_.outputFolder = value;
    return {};
}

std::wstring CliTable::TakeGroup(const std::wstring &value) {
    std::wstring name;
    std::wstring problem = GroupProblem(value, name);
    if (!problem.empty()) return problem;
    // A group given twice is written twice, as choosing its row twice does.
    options_.groups.push_back(name);
    return {};
}

std::wstring CliTable::TakeUrl(const std::wstring &value) {
    // "--url=" names no address. Any other text is the web source's to judge when the run starts.
    if (value.empty()) return NeedsAValue(Wide(ShownName(url_)), url_);
    options_.pictureUrl = value;
    return {};
}

} // namespace

std::wstring CliUsageText() {
    CliOptions unused;
    return CliTable(unused).Help();
}

std::wstring CliVersionText() { return L"glyphmint-cli " GLYPHMINT_VERSION_TEXT L"\n"; }

std::optional<std::vector<IconFormat>> ParseCliFormats(std::wstring_view text) {
    std::vector<GivenFormat> given;
    if (!FormatProblem(text, given).empty()) return std::nullopt;
    std::vector<IconFormat> formats;
    for (const GivenFormat &g : given) formats.push_back(g.format);
    return formats;
}

std::optional<std::wstring> ParseCliGroup(std::wstring_view text) {
    std::wstring name;
    if (!GroupProblem(text, name).empty()) return std::nullopt;
    return name;
}

std::optional<COLORREF> ParseCliColor(std::wstring_view text) {
    if (!text.empty() && text[0] == L'#') text.remove_prefix(1);
    if (text.size() != 6) return std::nullopt;
    uint32_t rgb = 0;
    for (wchar_t c : text) {
        uint32_t digit;
        if (c >= L'0' && c <= L'9')
            digit = static_cast<uint32_t>(c - L'0');
        else if (c >= L'a' && c <= L'f')
            digit = static_cast<uint32_t>(c - L'a' + 10);
        else if (c >= L'A' && c <= L'F')
            digit = static_cast<uint32_t>(c - L'A' + 10);
        else
            return std::nullopt;
        rgb = rgb << 4 | digit;
    }
    // Written red first as people write colours; a COLORREF keeps red in its low byte.
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

CliParseResult ParseCliArguments(const std::vector<std::wstring> &args) {
    CliParseResult result;
    CliTable table(result.options);
    // --help and --version win over every mistake.
    switch (table.AsksFor(args)) {
    case CliTable::Asks::Help: result.options.showHelp = true; break;
    case CliTable::Asks::Version: result.options.showVersion = true; break;
    case CliTable::Asks::Run: result.error = table.Read(args); break;
    }
    return result;
}
