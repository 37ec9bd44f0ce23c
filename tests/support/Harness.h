// Helpers for GUI tests that drive real windows: waiting while messages are
// pumped, finding and answering the system's dialogs from a second thread as a
// user would, pressing buttons, reading painted pixels, temporary folders and
// small test pictures.
#pragma once

#include <windows.h>

#include "classlib/Handles.h"
#include "support/TempDir.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace gmtest {

// Dispatches every message waiting in this thread's queue.
void PumpMessages();
// Pumps messages and polls pred until it holds or timeoutMs passes; pred's last answer.
bool WaitFor(const std::function<bool()> &pred, DWORD timeoutMs = 5000);

std::wstring WindowText(HWND wnd);
// Text for a failure message, narrowed: characters beyond ASCII become '?'.
std::string Narrow(const std::wstring &text);
// The system's text for an error code, without its line end.
std::wstring SystemText(DWORD error);
std::wstring ClassNameOf(HWND wnd);

// Top-level windows of this process, visible or not.
std::vector<HWND> ProcessWindows();
// Visible top-level dialogs ("#32770") of this process.
std::vector<HWND> ProcessDialogs();
// A visible dialog of this process owned by owner (any owner when null), waiting up to timeoutMs.
HWND FindOwnedDialog(HWND owner, DWORD timeoutMs = 5000);
// A visible dialog of this process with this caption (any caption when null).
HWND FindDialog(const wchar_t *caption, DWORD timeoutMs = 5000);

// Presses a button the way a click does (BM_CLICK: button down and up, then
// BN_CLICKED to its parent). Works from any thread of the process.
bool ClickButton(HWND dialog, int id);
// A left click at a point of a window's client area (button down and up messages).
void ClickAt(HWND wnd, POINT client);
// The open-file dialog's file name box (also of another process's dialog).
HWND FileNameEdit(HWND dialog);
// Types text into an edit (WM_SETTEXT, so EN_UPDATE/EN_CHANGE follow).
void TypeText(HWND edit, const std::wstring &text);

// A deadline for the modal loops this thread enters while the object lives (a
// dialog's, a message box's, a common dialog's). When timeoutMs has passed,
// every dialog of the process that opened since the object was made is closed,
// and so is each one that opens after: a timer of this thread does it, which
// the modal loop itself dispatches. The call waiting in the loop then returns
// and the test fails by its own name instead of holding up the whole run.
class ModalDeadline {
public:
    // onExpiry, when given, runs on this thread when the deadline passes, first.
    explicit ModalDeadline(DWORD timeoutMs, std::function<void()> onExpiry = nullptr);
    ~ModalDeadline();
    ModalDeadline(const ModalDeadline &) = delete;
    ModalDeadline &operator=(const ModalDeadline &) = delete;

    bool Expired() const { return m_expired; }
    // For a failure message: the deadline and the captions of the dialogs closed.
    std::string Describe() const;

private:
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR id, DWORD);
    void Tick();

    DWORD m_timeoutMs;
    std::function<void()> m_onExpiry;
    std::vector<HWND> m_before;
    std::vector<HWND> m_closed;
    std::vector<std::wstring> m_closedCaptions;
    UINT_PTR m_timer = 0;
    std::atomic<bool> m_expired{false};
};

// How long a dialog answerer waits for its dialog, and for the action that
// opens it to end, before it closes what opened: a test that waits in a dialog
// nobody answers fails after this.
constexpr DWORD kDialogDeadlineMs = 60000;

// Waits in a second thread for a new dialog owned by owner (any new dialog of
// the process when owner is null) while this thread sits in a modal loop, then
// acts on it. Construct it right before the call that opens the dialog, and
// call Finish() once that call has returned: the wait lasts as long as the
// action, so a dialog that comes late is still answered (emulated Wine opens
// common dialogs slowly). Up to timeoutMs: then every dialog that opened since,
// the awaited one or another left unanswered, is closed (ModalDeadline), the
// action returns and Finish() says false.
class DialogAnswerer {
public:
    // Acts on the dialog; false when it could not do what it was asked.
    using Action = std::function<bool(HWND dialog)>;
    // Whether a new dialog is the one awaited; others are left alone until the deadline.
    using Match = std::function<bool(HWND dialog)>;

    DialogAnswerer(HWND owner, Action action, DWORD timeoutMs = kDialogDeadlineMs);
    // Awaits only a dialog that match accepts (for example by its caption).
    DialogAnswerer(HWND owner, Action action, Match match, DWORD timeoutMs = kDialogDeadlineMs);
    // Ends the wait as Finish does.
    ~DialogAnswerer();
    DialogAnswerer(const DialogAnswerer &) = delete;
    DialogAnswerer &operator=(const DialogAnswerer &) = delete;

    // The action is over: stops waiting for the dialog and waits (pumping)
    // for the worker to end; true when it found the dialog and acted, before
    // the deadline.
    bool Finish();
    bool Answered() const { return m_answered; }
    HWND Dialog() const { return m_dialog; }
    bool TimedOut() const { return m_timedOut || (m_deadline && m_deadline->Expired()); }

    // Types the path into the open-file dialog's file name box and presses Open.
    static Action AnswerOpenFile(std::wstring path);
    // Presses Cancel.
    static Action CancelDialog();
    // Types the colour into the colour dialog's Red, Green and Blue boxes and presses OK.
    static Action AnswerColor(COLORREF color);
    // Reads a message box's caption, text and icon, then presses OK.
    static Action ReadAndCloseMessageBox(std::wstring *caption, std::wstring *text, HICON *icon);

private:
    void Run(HWND owner, Action action, Match match, std::vector<HWND> before);

    DWORD m_timeoutMs;
    std::optional<ModalDeadline> m_deadline; // until Finish
    bool m_timedOut = false;
    std::atomic<bool> m_actionOver{false};
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_answered{false};
    std::atomic<HWND> m_dialog{nullptr};
    std::thread m_thread;
};

// Watches, from a second thread started before an action until Seen() says
// the action is over, for a message box that must not appear: a new dialog of
// this process, whatever its owner, with this caption (any caption when null).
// Every box that comes is read and closed, so the test goes on and fails
// instead of waiting in its modal loop.
class MessageWatch {
public:
    explicit MessageWatch(const wchar_t *caption = nullptr);
    // Ends the watch, as Seen() does.
    ~MessageWatch();
    MessageWatch(const MessageWatch &) = delete;
    MessageWatch &operator=(const MessageWatch &) = delete;
    // Ends the watch (pumping this thread's messages meanwhile); whether a box came.
    bool Seen();
    // The first box that came: its caption, text and icon.
    const std::wstring &Caption() const { return m_caption; }
    const std::wstring &Text() const { return m_text; }
    HICON Icon() const { return m_icon; }
    // Seen()'s text for a failure message, narrowed.
    std::string Describe() const;

private:
    void Run(std::wstring caption, bool anyCaption, std::vector<HWND> before);

    std::atomic<bool> m_over{false};
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_seen{false};
    std::wstring m_caption, m_text;
    HICON m_icon = nullptr;
    std::thread m_thread;
};

// The full path of a file in this test program's folder (the programs built beside it).
std::wstring ProgramBeside(const wchar_t *fileName);

// What a console program gave when run to its end: exit code, standard output and error.
struct ProgramRun {
    bool finished = false; // false: it did not start, or ran past the deadline and was ended
    DWORD exitCode = 0;
    std::wstring out, err;
    std::string outBytes; // standard output as it came, for a program that writes bytes there
};
// Runs a console program as a script runs it, its output read through pipes
// (taken as UTF-8). timeoutMs covers the run and the reading: a program still
// running then is ended and its output so far kept (finished false). Output
// is read until the pipes close, or for a few seconds after the program ended
// when a process it started still holds them.
ProgramRun RunProgram(const std::wstring &path, const std::vector<std::wstring> &args, DWORD timeoutMs = 120000);

// A program started as a process of its own, as a user or a script starts it.
// Ended by force when the object goes while it still runs, so a failing test
// leaves nothing behind.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    // Starts path with a command-line tail (already quoted) in folder (this
    // process's current folder when empty); false when it could not start.
    bool Start(const std::wstring &path, const std::wstring &arguments = L"", const std::wstring &folder = L"");
    DWORD Id() const { return m_id; }
    bool Running() const;
    // A visible top-level window of the process with this class whose caption
    // starts with captionPrefix (any caption when null), waiting up to timeoutMs.
    HWND FindTopLevelWindow(const wchar_t *className, const wchar_t *captionPrefix, DWORD timeoutMs = 60000) const;
    // The exit code once the process has ended, waiting up to timeoutMs; nothing while it still runs.
    std::optional<DWORD> WaitForExit(DWORD timeoutMs);
    // Ends the process by force, as a crash would (nothing of its own runs),
    // and waits up to 10 s for it to be gone; whether it is. The process stays
    // held, so its id is not given to another meanwhile.
    bool Kill();

private:
    gm::File m_process;
    DWORD m_id = 0;
};

// Client-area pixels of a window, as painted.
class PixelGrid {
public:
    PixelGrid() = default;
    PixelGrid(int width, int height, std::vector<uint32_t> bgra)
        : m_width(width), m_height(height), m_bgra(std::move(bgra)) {}
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    bool Empty() const { return m_bgra.empty(); }
    // The colour at client coordinates; CLR_INVALID outside.
    COLORREF GetPixel(int x, int y) const;

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<uint32_t> m_bgra;
};

// The header of a 32-bit top-down DIB of width x height (BI_RGB, no colour table).
BITMAPINFO TopDown32BitInfo(int width, int height);

// Finishes pending painting (when called on the window's thread) and copies the client area.
PixelGrid CaptureClient(HWND wnd);
// Copies a rectangle of the screen as it shows now (windows of any process).
PixelGrid CaptureScreen(const RECT &screen);

// An icon drawn at size x size over white (DrawIconEx, DI_NORMAL); empty for no icon.
PixelGrid IconOverWhite(HICON icon, int size);
// The same over another colour.
PixelGrid IconOver(HICON icon, int size, COLORREF background);
// Whether two grids hold the same pixels (both non-empty and of one size).
bool SamePixels(const PixelGrid &a, const PixelGrid &b);

// Whether two colours differ by at most tolerance in each channel.
bool ColorNear(COLORREF a, COLORREF b, int tolerance);

// A fresh TempDir made the current folder while the object lives, for code that
// writes where it runs; the current folder before comes back at the end.
class CurrentTempDir {
public:
    CurrentTempDir();
    ~CurrentTempDir();
    CurrentTempDir(const CurrentTempDir &) = delete;
    CurrentTempDir &operator=(const CurrentTempDir &) = delete;
    // Whether the folder became the current one.
    bool Entered() const { return m_entered; }
    const std::wstring &Path() const { return m_folder.Path(); }
    std::wstring File(const std::wstring &name) const { return m_folder.File(name); }

private:
    TempDir m_folder; // made first and removed last, once it is current no more
    std::wstring m_previous;
    bool m_entered = false;
};

// Sets an environment variable (removes it, for null) while the object lives;
// children started meanwhile inherit it. The old value comes back at the end.
class ScopedEnvironmentVariable {
public:
    ScopedEnvironmentVariable(const wchar_t *name, const wchar_t *value);
    ~ScopedEnvironmentVariable();
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable &) = delete;
    ScopedEnvironmentVariable &operator=(const ScopedEnvironmentVariable &) = delete;

private:
    std::wstring m_name;
    std::optional<std::wstring> m_old; // nothing: the variable was not set
};

// A dialog template built in memory, for dialogs the tests make up.
class DialogTemplate {
public:
    DialogTemplate(const wchar_t *caption, short cx, short cy,
                   DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE);
    // A control by window class name ("Button", "Edit", "Static", ...); positions in dialog units.
    DialogTemplate &Add(int id, const wchar_t *className, const wchar_t *text, DWORD style, short x, short y, short cx,
                        short cy);
    const DLGTEMPLATE *Get() const { return reinterpret_cast<const DLGTEMPLATE *>(m_words.data()); }

private:
    void AddDword(DWORD value);
    void AddString(const wchar_t *text);
    std::vector<WORD> m_words;
};

// Writes a picture through GDI+, the format chosen by the extension (.png .jpg
// .bmp .gif); argbAt gives each pixel as 0xAARRGGBB.
bool WritePicture(const std::wstring &path, int width, int height, const std::function<uint32_t(int x, int y)> &argbAt);
bool WriteSolidPicture(const std::wstring &path, int width, int height, uint32_t argb);
// Writes bytes as they are (for files that are not pictures).
bool WriteBytes(const std::wstring &path, const std::string &bytes);
// A file's bytes; empty when it cannot be read.
// The text and the icon a message box shows (of this process or another).
std::wstring MessageBoxText(HWND box);
HICON MessageBoxIcon(HWND box);
std::string ReadFileBytes(const std::wstring &path);
// The names in a folder, sorted.
std::vector<std::wstring> FolderEntries(const std::wstring &folder);

// A message to another process's window that waits at most 10 s, so a program
// that hangs fails the test instead of stopping it; -1 when it got no answer.
LRESULT Ask(HWND wnd, UINT msg, WPARAM wp = 0, LPARAM lp = 0);

} // namespace gmtest
