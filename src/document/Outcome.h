// What came of an action on the icon document (opening a picture or a module,
// taking a group, building, saving), and the one place its words are chosen,
// for the window's message boxes and for glyphmint-cli's error line alike.
#pragma once

#include "icon/IconBuild.h"
#include "icon/IconFormat.h"
#include "picture/Image.h"

#include <windows.h>

#include <string>

enum class Problem {
    None,
    NoPath,              // Save without a path: nothing happened
    PictureUnreadable,   // the picture's file cannot be read (systemError; 0: it is a folder)
    PictureNotDecoded,   // read, but no picture came of it (outOfMemory says why)
    PictureTooLarge,     // pictureSize is beyond what may be opened
    ImageNotBuilt,       // format could not be built (failure); nothing of that build is kept
    NothingToWrite,      // no picture or no rows, and no waiting image
    NotWritten,          // the icon file could not be written (detail); the images are gone all the same
    NotSentToOutput,     // glyphmint-cli's "-": the icon could not go to standard output (detail)
    ModuleUnreadable,    // the module's file cannot be read (systemError; 0: it is a folder)
    NotAModule,          // the file cannot be read as a module
    GroupMissing,        // the module has no group of that name
    GroupDamaged,        // the group or one of its images cannot be read
    NotAPictureOrModule, // a file given without an open dialog is neither a picture nor a module that can be read
    // glyphmint-cli's batch (-o FOLDER), where a picture's icon is not made:
    FolderUnusable, // the folder (path) cannot take icons (systemError; 0: it is not a folder); no picture is read
    IconExists,     // its icon (path) exists and --force was not given: left as it was
    IconNameTaken,  // its icon (path) is that of a picture given before it (detail)
};

struct Outcome {
    Problem problem = Problem::None;
    std::wstring path;  // the picture, module or icon file it concerns
    std::wstring group; // the group's name as its row shows it: 10, MAINICON
    DWORD systemError = 0;
    bool outOfMemory = false;
    PictureSize pictureSize{};
    BuildFailure failure = BuildFailure::None;
    IconFormat format; // the format that could not be built
    std::wstring detail;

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
// The window stays quiet, as it always has, about a picture that does not
// decode, a file that is no module, and a group that cannot be read: the
// preview and the lists show what happened.
std::wstring OutcomeText(const Outcome &outcome, OutcomeReader reader);
