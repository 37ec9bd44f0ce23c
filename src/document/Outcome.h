// What came of an action on the icon document (opening a picture or a module,
// taking a group, building, saving) or of fetching a picture from a source
// (PictureSources.h), and the one place its words are chosen, for the window's
// message boxes and for glyphmint-cli's error line alike.
#pragma once

#include "icon/IconBuild.h"
#include "icon/IconFormat.h"
#include "picture/Image.h"

#include <windows.h>

#include <string>
#include <vector>

enum class Problem {
    None,
    NoPath,              // Save without a path: nothing happened
    PictureUnreadable,   // the picture's file cannot be read (systemError; 0: it is a folder)
    PictureNotDecoded,   // read, but no picture came of it (outOfMemory says why)
    PictureTooLarge,     // pictureSize is beyond what may be opened
    ImageNotBuilt,       // format could not be built (failure); nothing of that build is kept
    NothingToWrite,      // no picture or no rows, and no waiting image
    NotWritten,          // the icon file could not be written (detail); the images are gone all the same
    TooLargeForIco,      // an .ico path, and format is wider or taller than an .ico holds: nothing was built
    NoIcnsImage,         // an .icns path, and no image is one an .icns file holds: nothing was built
    ExportFilesExist,    // an export's file (path) is there, and others (detail: how many): nothing was written
    NotSentToOutput,     // glyphmint-cli's "-": the icon could not go to standard output (detail)
    ModuleUnreadable,    // the module's file cannot be read (systemError; 0: it is a folder)
    NotAModule,          // the file cannot be read as a module
    GroupMissing,        // the module has no group of that name
    GroupDamaged,        // the group or one of its images cannot be read
    NotAPictureOrModule, // a file given without an open dialog is neither a picture nor a module that can be read
    IconUnreadable,      // an icon file to check cannot be read (systemError; 0: it is a folder)
    NotAnIcon,           // an icon file to check is none the picture loader would take
    // The sources. A download's path is its address; detail the file it goes to, or why its name is refused.
    UrlNotParsed,       // the address cannot be parsed or names no server
    UrlSchemeRefused,   // the address is neither http nor https, where only those are taken
    UrlNameRefused,     // the address's last part is no plain file name (detail: why)
    DownloadNotCreated, // the download's file (detail) cannot be created (systemError)
    DownloadNotWritten, // the download's file (detail) cannot be written (systemError)
    RequestNotSent,     // the request could not be opened or sent: no answer came (systemError: WinInet's)
    PageNotFound,       // the server answered 404 (detail: "404 " and its reason)
    ServerRefused,      // the server's answer was no success (detail: which, and where a redirect points),
                        // and its body, downloaded all the same, is no picture
    DownloadCutShort,   // the body stopped before its announced length, or reading it failed
    ClipboardBusy,      // the clipboard cannot be opened: another program holds it (systemError)
    ClipboardEmpty,     // the clipboard holds no bitmap
    ClipboardNotCopied, // the clipboard's bitmap cannot be copied (systemError)
    CaptureNotSaved,    // the screen capture cannot be saved to its file (path; systemError)
    // glyphmint-cli's batch (-o FOLDER), where a picture's icon is not made:
    FolderUnusable, // the folder (path) cannot take icons (systemError; 0: it is not a folder); no picture is read
    IconExists,     // its icon (path) exists and --force was not given: left as it was
    IconNameTaken,  // its icon (path) is that of a picture given before it (detail)
};

struct Outcome {
    Problem problem = Problem::None;
    std::wstring path;  // the picture, module or icon file it concerns, or a download's address
    std::wstring group; // the group's name as its row shows it: 10, MAINICON
    DWORD systemError = 0;
    bool outOfMemory = false;
    PictureSize pictureSize{};
    BuildFailure failure = BuildFailure::None;
    IconFormat format; // the format that could not be built
    std::wstring detail;
    // An icon file's images that could not be read and were left out when its
    // images were kept, by their places in its directory (counted from 0).
    // Said even when the outcome is otherwise none.
    std::vector<size_t> skippedImages;
    // Written all the same: the images the file could not hold and left out (an .icns file's).
    std::vector<IconFormat> leftOut;

    bool ok() const { return problem == Problem::None; }
    // An outcome of this problem about this file, nothing more to say.
    static Outcome Of(Problem problem, std::wstring path = {}) {
        Outcome outcome;
        outcome.problem = problem;
        outcome.path = std::move(path);
        return outcome;
    }
};

// Who is told: the window in a message box, glyphmint-cli on one line after its name.
enum class OutcomeReader { Window, CommandLine };

// The outcome in words for its reader; empty when that reader is told nothing.
// A successful outcome that left images out says which.
// The window stays quiet, as it always has, about a picture that does not
// decode, a file that is no module, and a group that cannot be read: the
// preview and the lists show what happened.
std::wstring OutcomeText(const Outcome &outcome, OutcomeReader reader);
