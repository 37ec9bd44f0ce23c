// glyphmint-cli's run on the window's loader and engine, and the program's output.
#include "cli/Cli.h"

#include "cli/StageTimes.h"
#include "document/IconProject.h"

#include "classlib/GdiplusRuntime.h"
#include "classlib/String.h"
#include "icon/IconBuild.h"
#include "icon/IconEngine.h"
#include "picture/Image.h"

namespace {

const wchar_t kProgramName[] = L"glyphmint-cli";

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

void WriteError(const std::wstring &line)
{
    WriteText(STD_ERROR_HANDLE, std::wstring(kProgramName) + L": " + line + L"\n");
}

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
    // The window's document with the formats as rows in file order (the window
    // puts its newest choice on top, and builds from the top).
    IconProject project;
    PictureSize size{};
    HRESULT loaded = E_FAIL;
    project.ChangeSource([&](CImage &picture) { loaded = picture.Load(picturePath, &size); });
    if (loaded == kPictureTooLarge) {
        error = CString::Formatted(L"cannot read the picture \"%s\": %s", picturePath, DescribePictureTooLarge(size).c_str());
        return kCliBadPicture;
    }
    if (FAILED(loaded) || project.Picture().IsNull()) {
        error = CString::Formatted(L"cannot read the picture \"%s\": %s", picturePath,
                                   loaded == E_OUTOFMEMORY ? L"there is not enough memory to hold it"
                                                           : L"it is not a jpg, bmp, gif or png picture that can be decoded");
        return kCliBadPicture;
    }
    stages.Mark(L"decode");

    if (options.transparentColor == CLR_INVALID)
        project.SetTransparentOn(false);
    else
        project.SetTransparentColor(options.transparentColor);
    project.SetChoices(options.choices);
    for (size_t i = 0; i < options.formats.size(); ++i) project.AddFormat(options.formats[i], i);

    // Every image is built before the file is touched: a failure writes nothing.
    // Read once for every image.
    const IconSource source = CIconEngine().ReadSource(project.Picture().GetHandle());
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
