// The sources that fetch a picture from outside the program, as functions
// without a window: each gives what it fetched or why it could not, as an
// Outcome whose words OutcomeText chooses for the window and for glyphmint-cli.
//
//   CopyClipboardPicture  the clipboard's bitmap (ClipboardBitmap.cpp)
//   DownloadWebPicture    an image on the web, into a file (WebDownload.cpp)
//
// The screen's source runs the capture window, so it is the window's
// (gui/ScreenSource.cpp). Files go into the program's own folder (OwnFiles.h),
// never the current one.
#pragma once

#include "classlib/Handles.h"
#include "classlib/String.h"
#include "document/Outcome.h"
#include "document/OwnFiles.h"

#include <windows.h>
#include <wininet.h>

#include <functional>
#include <utility>

// What a source fetched, or why not. An empty value that is ok is a source the
// user left without choosing anything.
template <typename T> struct Fetched {
    T value{};
    Outcome failure;

    bool ok() const { return failure.ok(); }
    static Fetched Failed(Outcome why) { return {T{}, std::move(why)}; }
};

// The clipboard's bitmap (also one it makes from a DIB), copied: the clipboard
// keeps its own. The clipboard is opened for owner (null: for this thread) and
// closed before this returns.
Fetched<gm::Bitmap> CopyClipboardPicture(HWND owner);
// A copy, as a 24-bit DIB section, of a bitmap the clipboard lends.
Fetched<gm::Bitmap> CopyClipboardBitmap(HBITMAP shared);

// How a download reports its progress: started once it is connected, then the
// percentage (0 to 100) after each piece received.
struct DownloadProgress {
    std::function<void()> started;
    std::function<void(int percent)> percent;
};

// WinInet's request flags of every download: an existing connection may be
// reused, a redirect is not followed (its body is what comes), the data must
// be in a file. The download itself, whatever flags it is given, drops that
// last one and keeps out of the system's web cache (WebDownload.cpp).
inline constexpr DWORD kWebRequestFlags = INTERNET_FLAG_EXISTING_CONNECT | INTERNET_FLAG_NO_AUTO_REDIRECT |
                                          INTERNET_FLAG_NEED_FILE;

// Which addresses are downloaded. The window's From Web Image takes any
// scheme, sent as plain HTTP (https over TLS); glyphmint-cli takes only http
// and https, so a script's "ftp://" is refused rather than asked of port 21.
enum class SchemeRule { AnyAsHttp, HttpOrHttps };

// A downloaded file, and the server's answer when it was no success: the body
// of a redirect or an error is saved and loaded all the same (it is what
// came), and when it is then no picture, the answer says why
// (DownloadedPictureOutcome).
struct WebDownload {
    CString path; // the file's full path
    std::wstring refusal; // "500 Internal Server Error", "302 Found, pointing to ..."; empty for a success
};

// Downloads the address with one HTTP GET into a file of folder named after
// it (the address and the name checked before anything is sent). A 404 is a
// failure of its own, with nothing written. requestFlags are WinInet's
// request flags.
Fetched<WebDownload> DownloadWebPicture(const CString &url, OwnFolder &folder, DWORD requestFlags, SchemeRule schemes,
                                        const DownloadProgress &progress);

// What loading a download as the source came to, about its address: a body
// that is no picture, from a server whose answer was no success, is told as
// that answer (ServerRefused); anything else as it was.
Outcome DownloadedPictureOutcome(Outcome loaded, const WebDownload &download, const CString &url);
