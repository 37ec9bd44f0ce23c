// glyphmint-cli's run on the window's loader and engine, and the program's output.
#include "cli/Cli.h"

#include "cli/StageTimes.h"
#include "document/IconProject.h"

#include "classlib/GdiplusRuntime.h"
#include "classlib/String.h"

namespace {

const wchar_t kProgramName[] = L"glyphmint-cli";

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

// Each kind of failure has its own exit code, so scripts can tell them apart.
int ExitCodeOf(const Outcome &outcome)
{
    switch (outcome.problem) {
    case Problem::None:
    case Problem::NoPath: return kCliOk;
    case Problem::PictureUnreadable:
    case Problem::PictureNotDecoded:
    case Problem::PictureTooLarge: return kCliBadPicture;
    case Problem::ImageNotBuilt: return kCliFormatNotBuilt;
    case Problem::NotWritten: return kCliNotWritten;
    case Problem::ModuleUnreadable:
    case Problem::NotAModule: return kCliBadModule;
    case Problem::NothingToWrite:
    case Problem::GroupMissing:
    case Problem::GroupDamaged: return kCliBadGroup;
    }
    return kCliBadArguments;
}

// The window's calls on its document, in the order a user makes them: the
// picture, the choices, the formats, Windows Sizes, Save. Every image is built before the file
// is touched: a failure writes nothing.
Outcome RunPicture(const CliOptions &options, StageTimes *times)
{
    StageTimes off(false);
    StageTimes &stages = times ? *times : off;
    IconProject project;
    Outcome outcome = project.ChangeSourceToFile(options.picturePath);
    if (!outcome.ok()) return outcome;
    stages.Mark(L"decode");

    project.SetTransparency(options.transparency);
    project.SetChoices(options.choices);
    // The window puts its newest choice on top and builds from the top: the
    // formats are chosen last first, so the file holds them in the order given.
    for (auto format = options.formats.rbegin(); format != options.formats.rend(); ++format)
        project.ChooseFormat(*format, RepeatRule::Refuse);
    // "Windows Sizes" last: its sizes not chosen yet go on top, 16 first, and
    // it turns both build choices on.
    if (options.windowsSizes) project.ChooseWindowsSizes();
    project.SetSavePath(options.outputPath);
    BuildWatcher watcher;
    watcher.pictureRead = [&] { stages.Mark(L"read"); };
    watcher.imageBuilt = [&](const IconFormat &format) {
        stages.Mark(CString::Formatted(L"%dx%d@%d", format.width, format.height, format.colorBits));
    };
    watcher.fileWritten = [&] { stages.Mark(L"write"); };
    return project.Save(watcher);
}

// Lists the module's groups or writes the groups given, each group's images as
// the module holds them, in the order given.
Outcome RunModule(const CliOptions &options, std::wstring &output)
{
    IconProject project;
    const Outcome opened = project.OpenModule(options.modulePath);
    if (!opened.ok()) return opened;
    if (options.listGroups) {
        for (const ModuleGroupRow &row : project.ModuleRows()) output += row.text + L"\n";
        return opened;
    }
    for (const std::wstring &name : options.groups) {
        const Outcome taken = project.TakeModuleGroup(std::wstring_view(name));
        if (!taken.ok()) return taken;
    }
    project.SetSavePath(options.outputPath);
    return project.Save();
}

} // namespace

int RunCli(const CliOptions &options, std::wstring &output, std::wstring &error, StageTimes *times)
{
    const Outcome outcome = options.modulePath.empty() ? RunPicture(options, times) : RunModule(options, output);
    error = OutcomeText(outcome, OutcomeReader::CommandLine);
    return ExitCodeOf(outcome);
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
    if (parsed.options.timings) times.Enable();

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
