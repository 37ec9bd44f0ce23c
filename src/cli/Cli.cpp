// glyphmint-cli's run on the window's loader and engine, and the program's output.
#include "cli/Cli.h"

#include "cli/BatchPlan.h"
#include "cli/StageTimes.h"
#include "document/IconProject.h"
#include "document/OwnFiles.h"
#include "document/PictureSources.h"

#include "classlib/Com.h"
#include "classlib/GdiplusRuntime.h"
#include "classlib/Handles.h"
#include "classlib/String.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

const wchar_t kProgramName[] = L"glyphmint-cli";

// A console gets the text as it is; a pipe or file gets UTF-8, which scripts read.
void WriteText(DWORD stdHandle, const std::wstring &text) {
    HANDLE out = GetStdHandle(stdHandle);
    if (!out || out == INVALID_HANDLE_VALUE || text.empty()) return;
    DWORD mode = 0, written = 0;
    if (GetConsoleMode(out, &mode)) {
        WriteConsoleW(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        return;
    }
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                          nullptr);
    if (bytes <= 0) return;
    std::string utf8(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), bytes, nullptr, nullptr);
    WriteFile(out, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
}

void WriteError(const std::wstring &line) {
    WriteText(STD_ERROR_HANDLE, std::wstring(kProgramName) + L": " + line + L"\n");
}

// Each kind of failure has its own exit code, so scripts can tell them apart.
int ExitCodeOf(const Outcome &outcome) {
    switch (outcome.problem) {
    case Problem::None:
    case Problem::NoPath: return kCliOk;
    case Problem::PictureUnreadable:
    case Problem::PictureNotDecoded:
    case Problem::PictureTooLarge:
    case Problem::NotAPictureOrModule:
    // A picture from another source that cannot be had is as one that cannot be read.
    case Problem::UrlNotParsed:
    case Problem::UrlSchemeRefused:
    case Problem::UrlNameRefused:
    case Problem::DownloadNotCreated:
    case Problem::DownloadNotWritten:
    case Problem::RequestNotSent:
    case Problem::PageNotFound:
    case Problem::ServerRefused:
    case Problem::DownloadCutShort:
    case Problem::ClipboardBusy:
    case Problem::ClipboardEmpty:
    case Problem::ClipboardNotCopied:
    case Problem::CaptureNotSaved: return kCliBadPicture;
    case Problem::TooLargeForIco:
    case Problem::NoIcnsImage: return kCliBadArguments;
    case Problem::ImageNotBuilt: return kCliFormatNotBuilt;
    case Problem::NotWritten:
    case Problem::NotSentToOutput:
    case Problem::FolderUnusable:
    case Problem::IconExists:
    case Problem::IconNameTaken:
    case Problem::ExportFilesExist: return kCliNotWritten;
    case Problem::ModuleUnreadable:
    case Problem::NotAModule: return kCliBadModule;
    case Problem::NothingToWrite:
    case Problem::GroupMissing:
    case Problem::GroupDamaged: return kCliBadGroup;
    }
    return kCliBadArguments;
}

// The source picture the options name, as the window's source of that kind
// gives it: a file, a copy of the clipboard's bitmap, or a file downloaded
// into folder (the program's own), told of by its address and deleted once it
// is read.
Outcome ChangeSource(IconProject &project, const CliOptions &options, OwnFolder &folder, StageTimes &stages) {
    if (options.pictureFromClipboard) {
        // No window: the clipboard is opened for this thread.
        Fetched<gm::Bitmap> copy = CopyClipboardPicture(nullptr);
        if (!copy.ok()) return copy.failure;
        project.ChangeSource([&](CImage &image) { image.Attach(std::move(copy.value)); });
        return {};
    }
    if (options.pictureUrl.empty()) return project.ChangeSourceToFile(options.picturePath);
    const Fetched<WebDownload> file = DownloadWebPicture(options.pictureUrl, folder, kWebRequestFlags,
                                                         SchemeRule::HttpOrHttps, {});
    if (!file.ok()) return file.failure;
    stages.Mark(L"download");
    const OwnFile download(file.value.path);
    return DownloadedPictureOutcome(project.ChangeSourceToFile(download.get()), file.value, options.pictureUrl);
}

// The window's calls on its document, in the order a user makes them: the
// picture, the choices, the formats, Windows Sizes, Save. Every image is built
// before the file is touched: a failure writes nothing.
Outcome RunPicture(const CliOptions &options, const std::wstring &savePath, OwnFolder &folder, StageTimes *times,
                   ExistingFile existing = ExistingFile::Replace) {
    StageTimes off(false);
    StageTimes &stages = times ? *times : off;
    IconProject project;
    Outcome outcome = ChangeSource(project, options, folder, stages);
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
    // The formats given are the bottom rows, in the order given; a picture of a
    // row's own is read now, and one that cannot be read says why.
    const size_t firstGiven = project.Rows().size() - options.formats.size();
    for (size_t i = 0; i < options.formatPictures.size(); ++i) {
        if (options.formatPictures[i].empty()) continue;
        outcome = project.SetRowPicture(firstGiven + i, options.formatPictures[i]);
        if (!outcome.ok()) return outcome;
    }
    project.SetSavePath(savePath, existing);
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
Outcome RunModule(const CliOptions &options, const std::wstring &savePath, std::wstring &output) {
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
    project.SetSavePath(savePath);
    return project.Save();
}

// The icon did not reach standard output, and why.
Outcome NotSent(std::wstring why) {
    Outcome outcome;
    outcome.problem = Problem::NotSentToOutput;
    outcome.detail = std::move(why);
    return outcome;
}

// The whole file's bytes to out, as they are: no text conversion.
Outcome CopyToOutput(const std::wstring &path, HANDLE out) {
    const auto unreadable = [&path] {
        return NotSent(L"its temporary file \"" + path + L"\" could not be read: " +
                       std::wstring(SystemErrorText(GetLastError())));
    };
    HANDLE opened = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (opened == INVALID_HANDLE_VALUE) return unreadable();
    const gm::File file(opened);
    std::vector<char> buffer(1 << 16);
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr))
            return unreadable();
        if (read == 0) return {};
        for (DWORD sent = 0; sent < read;) {
            DWORD written = 0;
            if (!WriteFile(out, buffer.data() + sent, read - sent, &written, nullptr) || written == 0)
                return NotSent(std::wstring(SystemErrorText(GetLastError())));
            sent += written;
        }
    }
}

// "-": the document saves a file, as the window's Save does, into the
// program's own folder; only then do its bytes go to standard output, so a
// run that fails (a picture that does not load, an image that cannot be
// built) writes nothing there. A console is refused before any work: an icon's
// bytes are no text.
Outcome SaveToStandardOutput(const std::function<Outcome(const std::wstring &)> &save, OwnFolder &folder,
                             StageTimes *times) {
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (!out || out == INVALID_HANDLE_VALUE) return NotSent(L"the program was started without one");
    if (GetConsoleMode(out, &mode)) return NotSent(L"it is a console; send it to a file or a pipe");
    const OwnFilePath file = folder.Place(L"standard output.ico");
    if (!file.ok())
        return NotSent(L"its temporary file \"" + file.path + L"\" could not be made: " +
                       std::wstring(SystemErrorText(file.error)));
    Outcome saved = save(file.path);
    if (saved.problem == Problem::NotWritten)
        return NotSent(L"its temporary file \"" + file.path + L"\" could not be written: " + saved.detail);
    if (!saved.ok()) return saved;
    Outcome sent = CopyToOutput(file.path, out);
    if (times) times->Mark(L"stdout");
    return sent;
}

// Why a batch's folder cannot take icons; none when it can, as far as can be
// told before anything is written.
Outcome CheckBatchFolder(const std::wstring &folder) {
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return {};
    Outcome outcome = Outcome::Of(Problem::FolderUnusable, folder);
    outcome.systemError = attributes == INVALID_FILE_ATTRIBUTES ? GetLastError() : 0;
    return outcome;
}

std::function<void(const std::wstring &)> g_batchHook;

// One picture of a batch: refused when an earlier picture has its name or its
// icon is there and may not be replaced (checked before the picture is read,
// so a batch run again over a folder does no work for what it made before),
// otherwise the single run's conversion with that picture and icon. An icon
// made by someone else after that check is kept all the same: the write itself
// refuses to replace it.
Outcome ConvertBatchPicture(const CliOptions &options, const std::vector<BatchPicture> &plan, size_t index) {
    const BatchPicture &item = plan[index];
    if (item.sameIconAs != kNoEarlierPicture) {
        Outcome taken = Outcome::Of(Problem::IconNameTaken, item.icon);
        taken.detail = plan[item.sameIconAs].picture;
        return taken;
    }
    if (!options.replaceExisting && !item.icon.empty() &&
        GetFileAttributesW(item.icon.c_str()) != INVALID_FILE_ATTRIBUTES)
        return Outcome::Of(Problem::IconExists, item.icon);
    if (item.icon.empty()) {
        // A path without a file name ("art\", "..") is no picture: it says why.
        Outcome read = IconProject().ChangeSourceToFile(item.picture);
        if (!read.ok()) return read;
        read.problem = Problem::NotWritten;
        read.detail = L"the picture's path has no file name to name the icon after";
        return read;
    }
    CliOptions single = options;
    single.picturePath = item.picture;
    single.outputPath = item.icon;
    if (g_batchHook) g_batchHook(item.icon);
    // A batch takes picture files only: the folder for a download stays unmade.
    OwnFolder unused;
    return RunPicture(single, item.icon, unused, nullptr,
                      options.replaceExisting ? ExistingFile::Replace : ExistingFile::Keep);
}

// The picture's file size; 0 when it cannot be told (the picture then fails quickly).
uint64_t FileSizeOf(const std::wstring &path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return uint64_t{data.nFileSizeHigh} << 32 | data.nFileSizeLow;
}

// The cores the batch may use: every active processor of every group.
size_t BatchWorkerCount() {
    const DWORD active = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
    const size_t cores = active ? active : std::thread::hardware_concurrency();
    return std::max<size_t>(cores, 1);
}

} // namespace

void SetBatchCheckedHook(std::function<void(const std::wstring &icon)> hook) { g_batchHook = std::move(hook); }

int RunBatch(const CliOptions &options, const std::function<void(const std::wstring &)> &report, StageTimes *times) {
    const Outcome folder = CheckBatchFolder(options.outputFolder);
    if (!folder.ok()) {
        report(OutcomeText(folder, OutcomeReader::CommandLine));
        return ExitCodeOf(folder);
    }
    const std::vector<BatchPicture> plan = PlanBatch(options.outputFolder, options.batchPictures);

    // Each worker takes the next picture not yet taken, largest file first,
    // converts it on a document of its own and hands its outcome to this
    // thread, which tells them in the order given. Nothing a worker touches is
    // shared: its picture, images, GDI+ bitmaps, DCs (the engine gets and
    // releases the screen's on the thread that uses them) and COM apartment
    // are its own; the engine's one static, a constant table, is made once
    // whichever thread comes first.
    std::vector<uint64_t> sizes;
    for (const BatchPicture &item : plan) sizes.push_back(FileSizeOf(item.picture));
    const std::vector<size_t> order = LargestFirst(sizes);
    std::mutex lock;
    std::condition_variable finished;
    std::vector<Outcome> outcomes(plan.size());
    std::vector<bool> done(plan.size(), false);
    // When each picture ran, and on which worker (from 1), for --timings.
    std::vector<std::pair<double, double>> ran(plan.size());
    std::vector<size_t> ranOn(plan.size(), 0);
    std::atomic<size_t> next{0};
    const auto work = [&](size_t worker) {
        // COM stays up between this thread's pictures: WIC's codecs load once.
        const gm::ComScope com;
        for (size_t taken; (taken = next++) < order.size();) {
            const size_t i = order[taken];
            const double start = times ? times->Now() : 0;
            Outcome outcome = ConvertBatchPicture(options, plan, i);
            {
                const std::lock_guard<std::mutex> hold(lock);
                outcomes[i] = std::move(outcome);
                done[i] = true;
                ran[i] = {start, times ? times->Now() : 0};
                ranOn[i] = worker;
            }
            finished.notify_all();
        }
    };
    std::vector<std::thread> workers;
    const size_t wanted = std::min(BatchWorkerCount(), plan.size());
    try {
        while (workers.size() < wanted) workers.emplace_back(work, workers.size() + 1);
    } catch (const std::system_error &) {
        // Fewer threads than cores: those there are take every picture.
    }
    if (times) times->SetWorkers(std::max<size_t>(workers.size(), 1));
    if (workers.empty()) work(1);

    std::vector<int> codes;
    codes.reserve(plan.size());
    for (size_t i = 0; i < plan.size(); ++i) {
        Outcome outcome;
        {
            std::unique_lock<std::mutex> hold(lock);
            finished.wait(hold, [&] { return done[i]; });
            outcome = std::move(outcomes[i]);
        }
        codes.push_back(ExitCodeOf(outcome));
        if (!outcome.ok()) report(plan[i].picture + L": " + OutcomeText(outcome, OutcomeReader::CommandLine));
    }
    for (std::thread &worker : workers) worker.join();
    if (times)
        for (size_t i = 0; i < plan.size(); ++i) times->AddPicture(plan[i].picture, ranOn[i], ran[i].first, ran[i].second);
    return BatchExitCode(codes, kCliMixedFailures);
}

int RunCli(const CliOptions &options, std::wstring &output, std::wstring &error, StageTimes *times) {
    // A download and the icon for "-" wait in the program's own folder, which
    // goes with whatever is left in it when the run ends, failed or not.
    OwnFolder folder;
    const auto save = [&](const std::wstring &path) {
        return options.modulePath.empty() ? RunPicture(options, path, folder, times) : RunModule(options, path, output);
    };
    const Outcome outcome = options.ToStandardOutput() ? SaveToStandardOutput(save, folder, times)
                                                       : save(options.outputPath);
    error = OutcomeText(outcome, OutcomeReader::CommandLine);
    return ExitCodeOf(outcome);
}

int CliMain(int argc, wchar_t **argv) {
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
    if (parsed.options.showHelp || parsed.options.showVersion) {
        WriteText(STD_OUTPUT_HANDLE, parsed.options.showHelp ? CliUsageText() : CliVersionText());
        return kCliOk;
    }
    if (parsed.options.timings) times.Enable();

    GdiplusRuntime gdiplus;
    if (!gdiplus.ok()) {
        WriteError(L"GDI+ could not be started");
        return kCliNoGdiplus;
    }
    times.Mark(L"GDI+");
    if (parsed.options.IsBatch()) {
        const int code = RunBatch(parsed.options, WriteError, times.enabled() ? &times : nullptr);
        times.Mark(L"pictures");
        if (times.enabled()) {
            WriteError(times.Line());
            for (const std::wstring &line : times.BatchLines()) WriteError(line);
        }
        return code;
    }
    std::wstring output, error;
    const int code = RunCli(parsed.options, output, error, &times);
    WriteText(STD_OUTPUT_HANDLE, output);
    // A run that succeeded may still have something to say (images an .icns left out).
    if (!error.empty()) WriteError(error);
    if (times.enabled()) WriteError(times.Line());
    return code;
}
