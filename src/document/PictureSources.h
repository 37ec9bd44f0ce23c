// The sources that fetch a picture from outside the program, as functions
// without a window: each gives what it fetched or the reason it could not, in
// the words the main dialog shows in its message box.
//
//   CopyClipboardBitmap   the clipboard's bitmap (ClipboardBitmap.cpp)
//   DownloadWebPicture    an image on the web, into a file (WebDownload.cpp)
//
// The screen's source runs the capture window, so it is the window's
// (gui/ScreenSource.cpp). Files go into the program's own folder (OwnFiles.h),
// never the current one.
#pragma once

#include "classlib/Handles.h"
#include "classlib/String.h"
#include "document/OwnFiles.h"

#include <windows.h>

#include <functional>
#include <utility>

// What a source fetched, or why not. An empty value with no reason is a
// source the user left without choosing anything.
template <typename T> struct Fetched {
    T value{};
    CString reason;

    bool ok() const { return reason.empty(); }
    static Fetched Reason(CString why) { return {T{}, std::move(why)}; }
};

// A copy, as a 24-bit DIB section, of a bitmap the clipboard lends.
Fetched<gm::Bitmap> CopyClipboardBitmap(HBITMAP shared);

// How a download reports its progress: started once it is connected, then the
// percentage (0 to 100) after each piece received.
struct DownloadProgress {
    std::function<void()> started;
    std::function<void(int percent)> percent;
};

// Downloads the address with one HTTP GET into a file of folder named after
// it (the name checked before anything is sent); the file's full path. The
// reason is the whole message text; requestFlags are WinInet's request flags.
Fetched<CString> DownloadWebPicture(const CString &url, OwnFolder &folder, DWORD requestFlags,
                                    const DownloadProgress &progress);
