#include "support/Harness.h"

#include "classlib/Handles.h"
#include "classlib/Wnd.h"
#include "picture/PictureEncoder.h"

// WIN32_LEAN_AND_MEAN leaves out objidl.h, which gdiplus.h needs.
#include <objidl.h>
#include <gdiplus.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace gmtest {

void PumpMessages() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (PreTranslateThroughParents(&msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

bool WaitFor(const std::function<bool()> &pred, DWORD timeoutMs) {
    const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
    for (;;) {
        PumpMessages();
        if (pred()) return true;
        if (::GetTickCount64() >= deadline) return pred();
        // Wakes early when a message arrives, so a sent message never waits long.
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

std::wstring WindowText(HWND wnd) {
    wchar_t buf[1024] = {};
    ::GetWindowTextW(wnd, buf, static_cast<int>(std::size(buf)));
    return buf;
}

std::wstring SystemText(DWORD error) {
    wchar_t buffer[512] = {};
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                   buffer, 512, nullptr);
    std::wstring text(buffer, n);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) text.pop_back();
    return text;
}

std::string Narrow(const std::wstring &text) {
    std::string narrow;
    for (wchar_t c : text) narrow += c < 0x80 ? static_cast<char>(c) : '?';
    return narrow;
}

std::wstring ClassNameOf(HWND wnd) {
    wchar_t buf[256] = {};
    ::GetClassNameW(wnd, buf, static_cast<int>(std::size(buf)));
    return buf;
}

namespace {

BOOL CALLBACK CollectProcessWindow(HWND wnd, LPARAM lp) {
    DWORD pid = 0;
    ::GetWindowThreadProcessId(wnd, &pid);
    if (pid == ::GetCurrentProcessId()) reinterpret_cast<std::vector<HWND> *>(lp)->push_back(wnd);
    return TRUE;
}

} // namespace

std::vector<HWND> ProcessWindows() {
    std::vector<HWND> found;
    ::EnumWindows(CollectProcessWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

std::vector<HWND> ProcessDialogs() {
    std::vector<HWND> found;
    for (HWND wnd : ProcessWindows())
        if (::IsWindowVisible(wnd) && ClassNameOf(wnd) == L"#32770") found.push_back(wnd);
    return found;
}

HWND FindOwnedDialog(HWND owner, DWORD timeoutMs) {
    HWND found = nullptr;
    WaitFor(
        [&] {
            for (HWND dlg : ProcessDialogs()) {
                if (!owner || ::GetWindow(dlg, GW_OWNER) == owner) {
                    found = dlg;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

HWND FindDialog(const wchar_t *caption, DWORD timeoutMs) {
    HWND found = nullptr;
    WaitFor(
        [&] {
            for (HWND dlg : ProcessDialogs()) {
                if (!caption || WindowText(dlg) == caption) {
                    found = dlg;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

bool ClickButton(HWND dialog, int id) {
    HWND button = ::GetDlgItem(dialog, id);
    if (!button || !::IsWindowEnabled(button)) return false;
    // From another thread, a wait with a bound: a thread that no longer takes
    // its messages fails this click instead of holding the caller. (On the
    // button's own thread the call is direct, as long as the click lasts.)
    DWORD_PTR answer = 0;
    return ::SendMessageTimeoutW(button, BM_CLICK, 0, 0, SMTO_NORMAL, kDialogDeadlineMs, &answer) != 0;
}

void ClickAt(HWND wnd, POINT client) {
    const LPARAM pos = MAKELPARAM(client.x, client.y);
    ::SendMessageW(wnd, WM_MOUSEMOVE, 0, pos);
    ::SendMessageW(wnd, WM_LBUTTONDOWN, MK_LBUTTON, pos);
    ::SendMessageW(wnd, WM_LBUTTONUP, 0, pos);
}

void TypeText(HWND edit, const std::wstring &text) {
    ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

namespace {

struct DescendantSearch {
    const wchar_t *className;
    HWND found;
};

BOOL CALLBACK MatchDescendant(HWND wnd, LPARAM lp) {
    auto *s = reinterpret_cast<DescendantSearch *>(lp);
    if (ClassNameOf(wnd) != s->className) return TRUE;
    s->found = wnd;
    return FALSE;
}

// The first descendant of parent with this window class.
HWND FindDescendant(HWND parent, const wchar_t *className) {
    DescendantSearch search{className, nullptr};
    ::EnumChildWindows(parent, MatchDescendant, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

} // namespace

HWND FileNameEdit(HWND dialog) {
    // An edit inside the combo box 1148 (cmb13), or the plain edit 1152 (edt1) of older templates.
    if (HWND box = ::GetDlgItem(dialog, 1148)) {
        if (ClassNameOf(box) == L"Edit") return box;
        if (HWND edit = FindDescendant(box, L"Edit")) return edit;
    }
    return ::GetDlgItem(dialog, 1152);
}

namespace {

// The deadlines of this thread by their timer: a thread timer's callback gets only its id.
thread_local std::vector<std::pair<UINT_PTR, ModalDeadline *>> t_deadlines;

// After its deadline a ModalDeadline looks for new dialogs this often.
constexpr UINT kSweepMs = 100;

// Closes a dialog as its Cancel would: ended where it runs, asked to from another thread.
void CloseDialog(HWND dialog) {
    if (::GetWindowThreadProcessId(dialog, nullptr) == ::GetCurrentThreadId())
        ::EndDialog(dialog, IDCANCEL);
    else
        ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
}

} // namespace

ModalDeadline::ModalDeadline(DWORD timeoutMs, std::function<void()> onExpiry)
    : m_timeoutMs(timeoutMs), m_onExpiry(std::move(onExpiry)), m_before(ProcessDialogs()) {
    m_timer = ::SetTimer(nullptr, 0, timeoutMs, OnTimer);
    if (m_timer) t_deadlines.emplace_back(m_timer, this);
}

ModalDeadline::~ModalDeadline() {
    if (!m_timer) return;
    ::KillTimer(nullptr, m_timer);
    std::erase_if(t_deadlines, [this](const auto &entry) { return entry.second == this; });
}

void CALLBACK ModalDeadline::OnTimer(HWND, UINT, UINT_PTR id, DWORD) {
    for (const auto &[timer, deadline] : t_deadlines)
        if (timer == id) {
            deadline->Tick();
            return;
        }
}

void ModalDeadline::Tick() {
    if (!m_expired) {
        m_expired = true;
        // From now on it sweeps: closing one dialog may uncover the next.
        ::KillTimer(nullptr, m_timer);
        const UINT_PTR sweep = ::SetTimer(nullptr, 0, kSweepMs, OnTimer);
        for (auto &entry : t_deadlines)
            if (entry.second == this) entry.first = sweep;
        m_timer = sweep;
        if (m_onExpiry) m_onExpiry();
    }
    for (HWND dialog : ProcessDialogs()) {
        if (std::find(m_before.begin(), m_before.end(), dialog) != m_before.end()) continue;
        if (std::find(m_closed.begin(), m_closed.end(), dialog) == m_closed.end()) {
            m_closed.push_back(dialog);
            m_closedCaptions.push_back(WindowText(dialog));
            // Said where it happens: the test's own failure may come much later or say less.
            std::fprintf(stderr, "gmtest: a modal loop still waiting after %lu s: closing the dialog \"%s\"\n",
                         m_timeoutMs / 1000, Narrow(m_closedCaptions.back()).c_str());
        }
        CloseDialog(dialog);
    }
}

std::string ModalDeadline::Describe() const {
    std::string text = "still waiting after " + std::to_string(m_timeoutMs / 1000) + " s";
    if (m_closedCaptions.empty()) return text + "; no dialog was open";
    text += "; closed the dialogs";
    for (const std::wstring &caption : m_closedCaptions) text += " \"" + Narrow(caption) + "\"";
    return text;
}

DialogAnswerer::DialogAnswerer(HWND owner, Action action, DWORD timeoutMs)
    : DialogAnswerer(owner, std::move(action), nullptr, timeoutMs) {}

DialogAnswerer::DialogAnswerer(HWND owner, Action action, Match match, DWORD timeoutMs) : m_timeoutMs(timeoutMs) {
    // Dialogs already open are not the one awaited.
    std::vector<HWND> before = ProcessDialogs();
    m_deadline.emplace(timeoutMs);
    m_thread = std::thread(&DialogAnswerer::Run, this, owner, std::move(action), std::move(match), std::move(before));
}

DialogAnswerer::~DialogAnswerer() { Finish(); }

namespace {

// A worker thread of a test that should have ended and has not: joining it
// would hang the program until CTest's limit. The program ends here instead,
// naming the test, and CTest reports it at once.
[[noreturn]] void EndStuckProgram(const char *who) {
    const testing::TestInfo *test = testing::UnitTest::GetInstance()->current_test_info();
    std::fprintf(stderr, "%s: the worker of %s.%s never ended; ending the test program\n", who,
                 test ? test->test_suite_name() : "?", test ? test->name() : "?");
    std::fflush(stderr);
    ::ExitProcess(3);
}

} // namespace

bool DialogAnswerer::Finish() {
    m_actionOver = true;
    // The worker may be sending messages to this thread's windows: keep pumping.
    // Its own wait ends by the deadline and what it asks of this thread is
    // served here, so it ends; the margin is for an action still at work.
    WaitFor([this] { return m_done.load(); }, m_timeoutMs + kDialogDeadlineMs);
    // Joining while the worker waits in a SendMessage to this thread would
    // hang: pump on while it is not done, and past a last bound end the
    // program with a word rather than leave CTest waiting for its limit.
    if (!m_done && !WaitFor([this] { return m_done.load(); }, kDialogDeadlineMs)) EndStuckProgram("DialogAnswerer");
    if (m_thread.joinable()) m_thread.join();
    m_timedOut = TimedOut();
    m_deadline.reset();
    return m_answered && !m_timedOut;
}

void DialogAnswerer::Run(HWND owner, Action action, Match match, std::vector<HWND> before) {
    auto isNew = [&](HWND dlg) { return std::find(before.begin(), before.end(), dlg) == before.end(); };
    HWND dialog = nullptr;
    // Until the action that opens it is over, or the deadline has closed what opened.
    WaitFor(
        [&] {
            for (HWND dlg : ProcessDialogs()) {
                if (isNew(dlg) && (!owner || ::GetWindow(dlg, GW_OWNER) == owner) && (!match || match(dlg))) {
                    dialog = dlg;
                    return true;
                }
            }
            return m_actionOver.load();
        },
        m_timeoutMs);
    if (dialog) {
        m_dialog = dialog;
        bool ok = false;
        try {
            ok = action(dialog);
        } catch (...) {
            ok = false;
        }
        m_answered = ok;
        // An action that could not finish must not leave the test blocked in a modal loop.
        if (!ok && ::IsWindow(dialog)) ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    }
    m_done = true;
}

DialogAnswerer::Action DialogAnswerer::AnswerOpenFile(std::wstring path) {
    return [path](HWND dialog) {
        HWND edit = nullptr;
        if (!WaitFor([&] { return (edit = FileNameEdit(dialog)) != nullptr; })) return false;
        TypeText(edit, path);
        if (!WaitFor([&] { return WindowText(edit) == path; })) return false;
        return ClickButton(dialog, IDOK);
    };
}

DialogAnswerer::Action DialogAnswerer::CancelDialog() {
    return [](HWND dialog) { return ClickButton(dialog, IDCANCEL); };
}

DialogAnswerer::Action DialogAnswerer::AnswerColor(COLORREF color) {
    return [color](HWND dialog) {
        // The Red, Green and Blue boxes of the colour dialog's custom part.
        const int ids[3] = {706, 707, 708};
        const BYTE values[3] = {GetRValue(color), GetGValue(color), GetBValue(color)};
        if (!WaitFor([&] { return ::GetDlgItem(dialog, ids[0]) != nullptr; })) return false;
        for (int i = 0; i < 3; ++i) {
            HWND edit = ::GetDlgItem(dialog, ids[i]);
            if (!edit) return false;
            TypeText(edit, std::to_wstring(values[i]));
        }
        return ClickButton(dialog, IDOK);
    };
}

DialogAnswerer::Action DialogAnswerer::ReadAndCloseMessageBox(std::wstring *caption, std::wstring *text, HICON *icon) {
    return [caption, text, icon](HWND dialog) {
        if (caption) *caption = WindowText(dialog);
        if (text) *text = MessageBoxText(dialog);
        if (icon) *icon = MessageBoxIcon(dialog);
        return ClickButton(dialog, ::GetDlgItem(dialog, IDOK) ? IDOK : IDCANCEL);
    };
}

// The text and the icon of a message box are statics; their ids differ between
// systems, their styles do not.
std::wstring MessageBoxText(HWND box) {
    std::wstring text;
    for (HWND child = ::GetWindow(box, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (ClassNameOf(child) != L"Static" || (::GetWindowLongPtrW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
            continue;
        const std::wstring t = WindowText(child);
        if (!t.empty()) text = t;
    }
    return text;
}

HICON MessageBoxIcon(HWND box) {
    for (HWND child = ::GetWindow(box, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        if (ClassNameOf(child) == L"Static" && (::GetWindowLongPtrW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
            return reinterpret_cast<HICON>(::SendMessageW(child, STM_GETICON, 0, 0));
    return nullptr;
}

MessageWatch::MessageWatch(const wchar_t *caption) {
    m_thread = std::thread(&MessageWatch::Run, this, std::wstring(caption ? caption : L""), caption == nullptr,
                           ProcessDialogs());
}

MessageWatch::~MessageWatch() { Seen(); }

bool MessageWatch::Seen() {
    m_over = true;
    // The worker may be closing a box of this thread: keep pumping. Told to
    // stop, it ends within a sweep; each click it makes has a bound of its
    // own, and past a last bound the program ends with a word.
    if (!WaitFor([this] { return m_done.load(); }, 2 * kDialogDeadlineMs)) EndStuckProgram("MessageWatch");
    if (m_thread.joinable()) m_thread.join();
    return m_seen;
}

void MessageWatch::Run(std::wstring caption, bool anyCaption, std::vector<HWND> before) {
    while (!m_over) {
        for (HWND dlg : ProcessDialogs()) {
            if (std::find(before.begin(), before.end(), dlg) != before.end()) continue;
            if (!anyCaption && WindowText(dlg) != caption) continue;
            before.push_back(dlg);
            std::wstring boxCaption, text;
            HICON icon = nullptr;
            DialogAnswerer::ReadAndCloseMessageBox(&boxCaption, &text, &icon)(dlg);
            if (!m_seen) {
                m_caption = boxCaption;
                m_text = text;
                m_icon = icon;
                m_seen = true;
            }
        }
        ::Sleep(10);
    }
    m_done = true;
}

std::string MessageWatch::Describe() const { return "a message box appeared: \"" + Narrow(m_text) + "\""; }

std::wstring ProgramBeside(const wchar_t *fileName) {
    wchar_t self[MAX_PATH] = {};
    const DWORD n = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self, n);
    return path.substr(0, path.rfind(L'\\') + 1) + fileName;
}

namespace {

// One argument quoted so that the C runtime's parsing gives it back unchanged.
std::wstring Quoted(const std::wstring &arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(2 * backslashes, L'\\');
    return out + L"\"";
}

std::wstring FromUtf8(const std::string &bytes) {
    if (bytes.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring text(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), n);
    return text;
}

// One pipe from a child, read overlapped so that a wait can cover the reading
// and still end at a deadline.
class PipeReader {
public:
    PipeReader() = default;
    PipeReader(const PipeReader &) = delete;
    PipeReader &operator=(const PipeReader &) = delete;
    // A read still waiting is given up; it must be over before its buffer goes.
    // A cancelled read ends at once; one that would not has the program end
    // with a word rather than free a buffer still being written.
    ~PipeReader() {
        if (!m_pending) return;
        ::CancelIoEx(m_pipe.get(), &m_overlapped);
        if (::WaitForSingleObject(m_event.get(), kDialogDeadlineMs) != WAIT_OBJECT_0) EndStuckProgram("RunProgram");
    }

    // Makes the pipe; writeEnd receives its other end, inheritable, for the child.
    bool Create(gm::File &writeEnd) {
        static std::atomic<unsigned> serial{0};
        const std::wstring name = L"\\\\.\\pipe\\glyphmint-test-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                                  std::to_wstring(++serial);
        const HANDLE pipe = ::CreateNamedPipeW(name.c_str(),
                                               PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED |
                                                   FILE_FLAG_FIRST_PIPE_INSTANCE,
                                               PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1, 0, 64 * 1024, 0,
                                               nullptr);
        if (pipe == INVALID_HANDLE_VALUE) return false;
        m_pipe.reset(pipe);
        m_event.reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        const HANDLE write = ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, &inherit, OPEN_EXISTING, 0, nullptr);
        if (write == INVALID_HANDLE_VALUE || !m_event) return false;
        writeEnd.reset(write);
        m_open = true;
        return true;
    }

    // Takes in what has come and starts the next read; false once the pipe has
    // closed (every writer's end is closed).
    bool Read() {
        while (m_open) {
            if (!m_pending) {
                m_overlapped = OVERLAPPED{};
                m_overlapped.hEvent = m_event.get();
                if (!::ReadFile(m_pipe.get(), m_buffer, sizeof m_buffer, nullptr, &m_overlapped) &&
                    ::GetLastError() != ERROR_IO_PENDING) {
                    m_open = false;
                    break;
                }
                m_pending = true;
            }
            DWORD got = 0;
            if (!::GetOverlappedResult(m_pipe.get(), &m_overlapped, &got, FALSE)) {
                if (::GetLastError() == ERROR_IO_INCOMPLETE) return true;
                m_pending = false;
                m_open = false;
                break;
            }
            m_pending = false;
            bytes.append(m_buffer, got);
        }
        return false;
    }

    bool Open() const { return m_open; }
    HANDLE Event() const { return m_event.get(); }

    std::string bytes;

private:
    gm::File m_pipe, m_event;
    OVERLAPPED m_overlapped{};
    char m_buffer[4096];
    bool m_pending = false;
    bool m_open = false;
};

// After a program has ended, how long a process it started may hold its output open.
constexpr ULONGLONG kOutputAfterExitMs = 5000;

} // namespace

namespace {

// CreateProcessW, once more when Wine says the new process died before any
// of its code ran (ERROR_INTERNAL_ERROR, seen about once in twenty whole runs
// of the 64-bit suite under load): that start never reached the program, so
// its test has not run yet. Each such start is told in the test's output.
BOOL StartProcess(const wchar_t *application, std::wstring &command, BOOL inherit, DWORD flags, const wchar_t *folder,
                  STARTUPINFOW &si, PROCESS_INFORMATION &pi) {
    for (int attempt = 1;; ++attempt) {
        if (::CreateProcessW(application, command.data(), nullptr, nullptr, inherit, flags, nullptr, folder, &si, &pi))
            return TRUE;
        const DWORD error = ::GetLastError();
        if (error != ERROR_INTERNAL_ERROR || attempt == 3) {
            ::SetLastError(error);
            return FALSE;
        }
        std::printf("StartProcess: the system could not start the process (error %lu); starting it again\n", error);
        std::fflush(stdout);
    }
}

} // namespace

ProgramRun RunProgram(const std::wstring &path, const std::vector<std::wstring> &args, DWORD timeoutMs) {
    ProgramRun run;
    std::wstring command = Quoted(path);
    for (const std::wstring &arg : args) command += L" " + Quoted(arg);

    // Why a run did not finish goes to the test's own output, beside the failure it causes.
    const auto notFinished = [&](const char *why, DWORD error) {
        std::string said(command.size() * 3 + 1, '\0');
        said.resize(::WideCharToMultiByte(CP_UTF8, 0, command.c_str(), -1, said.data(), static_cast<int>(said.size()),
                                          nullptr, nullptr));
        std::printf("RunProgram: %s %s (error %lu)\n", said.c_str(), why, error);
        std::fflush(stdout);
        return run;
    };
    // Only the writing ends go to the child: a read end held there would keep the pipe open.
    PipeReader out, err;
    gm::File outWriter, errWriter;
    if (!out.Create(outWriter) || !err.Create(errWriter)) return notFinished("got no pipes", ::GetLastError());

    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = nullptr;
    si.hStdOutput = outWriter.get();
    si.hStdError = errWriter.get();
    PROCESS_INFORMATION pi{};
    if (!StartProcess(nullptr, command, TRUE, CREATE_NO_WINDOW, nullptr, si, pi))
        return notFinished("did not start", ::GetLastError());
    gm::File process(pi.hProcess), thread(pi.hThread);
    // Our copies closed, the pipes end when the child's do.
    outWriter.reset();
    errWriter.reset();

    // One deadline for the run and the reading; once the program has ended, a
    // few seconds more at most for the pipes to close.
    ULONGLONG end = ::GetTickCount64() + timeoutMs;
    bool exited = false;
    out.Read();
    err.Read();
    for (;;) {
        if (!exited && WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0) {
            exited = true;
            end = std::min(end, ::GetTickCount64() + kOutputAfterExitMs);
        }
        if (exited && !out.Open() && !err.Open()) break;
        const ULONGLONG now = ::GetTickCount64();
        if (now >= end) break;
        HANDLE waits[3];
        DWORD count = 0;
        if (!exited) waits[count++] = process.get();
        if (out.Open()) waits[count++] = out.Event();
        if (err.Open()) waits[count++] = err.Event();
        WaitForMultipleObjects(count, waits, FALSE, static_cast<DWORD>(end - now));
        out.Read();
        err.Read();
    }
    run.outBytes = out.bytes;
    run.out = FromUtf8(out.bytes);
    run.err = FromUtf8(err.bytes);
    if (!exited) {
        TerminateProcess(process.get(), 99);
        WaitForSingleObject(process.get(), 10000);
        return notFinished("still ran at its deadline and was ended", 0);
    }
    GetExitCodeProcess(process.get(), &run.exitCode);
    run.finished = true;
    return run;
}

ChildProcess::~ChildProcess() {
    if (Running()) {
        ::TerminateProcess(m_process.get(), 255);
        ::WaitForSingleObject(m_process.get(), 10000);
    }
}

bool ChildProcess::Start(const std::wstring &path, const std::wstring &arguments, const std::wstring &folder) {
    if (m_process) return false;
    std::wstring command = L"\"" + path + L"\"";
    if (!arguments.empty()) command += L" " + arguments;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!StartProcess(path.c_str(), command, FALSE, 0, folder.empty() ? nullptr : folder.c_str(), si, pi)) return false;
    gm::File thread(pi.hThread);
    m_process.reset(pi.hProcess);
    m_id = pi.dwProcessId;
    return true;
}

bool ChildProcess::Running() const { return m_process && ::WaitForSingleObject(m_process.get(), 0) == WAIT_TIMEOUT; }

namespace {

struct TopLevelSearch {
    DWORD pid;
    const wchar_t *className;
    const wchar_t *captionPrefix;
    HWND found;
};

BOOL CALLBACK MatchTopLevel(HWND wnd, LPARAM lp) {
    auto *s = reinterpret_cast<TopLevelSearch *>(lp);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(wnd, &pid);
    if (pid != s->pid || !::IsWindowVisible(wnd) || ClassNameOf(wnd) != s->className) return TRUE;
    if (s->captionPrefix && WindowText(wnd).rfind(s->captionPrefix, 0) != 0) return TRUE;
    s->found = wnd;
    return FALSE;
}

} // namespace

HWND ChildProcess::FindTopLevelWindow(const wchar_t *className, const wchar_t *captionPrefix, DWORD timeoutMs) const {
    TopLevelSearch search{m_id, className, captionPrefix, nullptr};
    WaitFor(
        [&] {
            // A program that ended has no window to wait for.
            if (!Running()) return true;
            ::EnumWindows(MatchTopLevel, reinterpret_cast<LPARAM>(&search));
            return search.found != nullptr;
        },
        timeoutMs);
    return search.found;
}

bool ChildProcess::Kill() {
    if (!m_process) return false;
    ::TerminateProcess(m_process.get(), 255);
    return ::WaitForSingleObject(m_process.get(), 10000) == WAIT_OBJECT_0;
}

std::optional<DWORD> ChildProcess::WaitForExit(DWORD timeoutMs) {
    if (!m_process) return std::nullopt;
    WaitFor([this] { return !Running(); }, timeoutMs);
    DWORD code = 0;
    if (Running() || !::GetExitCodeProcess(m_process.get(), &code)) return std::nullopt;
    return code;
}

COLORREF PixelGrid::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return CLR_INVALID;
    const uint32_t p = m_bgra[static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

BITMAPINFO TopDown32BitInfo(int width, int height) {
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(bmi.bmiHeader);
    bmi.bmiHeader.biWidth = width;
    bmi.bmiHeader.biHeight = -height;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    return bmi;
}

namespace {

// What draw puts into a fresh 32-bit top-down DIB of width x height (made
// compatible with dc), as a grid; empty when draw fails.
PixelGrid DrawIntoGrid(HDC dc, int width, int height, const std::function<bool(HDC target)> &draw) {
    if (width <= 0 || height <= 0) return {};
    BITMAPINFO bmi = TopDown32BitInfo(width, height);
    void *bits = nullptr;
    gm::MemoryDC memDC(::CreateCompatibleDC(dc));
    gm::Bitmap dib(::CreateDIBSection(dc, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!memDC || !dib || !bits) return {};
    {
        gm::SelectScope select(memDC.get(), dib.get());
        if (!draw(memDC.get())) return {};
    }
    ::GdiFlush();
    const auto *px = static_cast<const uint32_t *>(bits);
    return PixelGrid(width, height, std::vector<uint32_t>(px, px + static_cast<size_t>(width) * height));
}

// Copies a rectangle of a device context into a 32-bit grid.
PixelGrid CopyPixels(HDC source, int left, int top, int width, int height) {
    if (!source) return {};
    return DrawIntoGrid(source, width, height, [&](HDC target) {
        return ::BitBlt(target, 0, 0, width, height, source, left, top, SRCCOPY) != FALSE;
    });
}

} // namespace

PixelGrid CaptureClient(HWND wnd) {
    if (::GetWindowThreadProcessId(wnd, nullptr) == ::GetCurrentThreadId())
        ::RedrawWindow(wnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    RECT rc{};
    ::GetClientRect(wnd, &rc);
    gm::WindowDC windowDC(wnd);
    return CopyPixels(windowDC.get(), 0, 0, rc.right - rc.left, rc.bottom - rc.top);
}

PixelGrid CaptureScreen(const RECT &screen) {
    gm::WindowDC screenDC(nullptr);
    return CopyPixels(screenDC.get(), screen.left, screen.top, screen.right - screen.left, screen.bottom - screen.top);
}

PixelGrid IconOverWhite(HICON icon, int size) { return IconOver(icon, size, RGB(255, 255, 255)); }

PixelGrid IconOver(HICON icon, int size, COLORREF background) {
    if (!icon) return {};
    return DrawIntoGrid(nullptr, size, size, [&](HDC target) {
        gm::Brush brush(::CreateSolidBrush(background));
        const RECT all{0, 0, size, size};
        ::FillRect(target, &all, brush.get());
        return ::DrawIconEx(target, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL) != FALSE;
    });
}

bool SamePixels(const PixelGrid &a, const PixelGrid &b) {
    if (a.Empty() || b.Empty() || a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.GetPixel(x, y) != b.GetPixel(x, y)) return false;
    return true;
}

bool ColorNear(COLORREF a, COLORREF b, int tolerance) {
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

CurrentTempDir::CurrentTempDir() {
    // Sized as the path needs: a deep current folder is put back whole.
    const DWORD size = ::GetCurrentDirectoryW(0, nullptr);
    m_previous.resize(size);
    m_previous.resize(::GetCurrentDirectoryW(size, m_previous.data()));
    m_entered = ::SetCurrentDirectoryW(m_folder.Path().c_str()) != FALSE;
}

CurrentTempDir::~CurrentTempDir() {
    if (m_entered) ::SetCurrentDirectoryW(m_previous.c_str());
}

ScopedEnvironmentVariable::ScopedEnvironmentVariable(const wchar_t *name, const wchar_t *value) : m_name(name) {
    // Sized as the value needs: a long one is put back whole.
    const DWORD size = ::GetEnvironmentVariableW(name, nullptr, 0);
    if (size > 0) {
        std::wstring old(size, L'\0');
        old.resize(::GetEnvironmentVariableW(name, old.data(), size));
        m_old = std::move(old);
    }
    ::SetEnvironmentVariableW(name, value);
}

ScopedEnvironmentVariable::~ScopedEnvironmentVariable() {
    ::SetEnvironmentVariableW(m_name.c_str(), m_old ? m_old->c_str() : nullptr);
}

bool WritePicture(const std::wstring &path, int width, int height,
                  const std::function<uint32_t(int x, int y)> &argbAt) {
    std::vector<uint32_t> px;
    bool opaque = true;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            px.push_back(argbAt(x, y));
            opaque = opaque && (px.back() >> 24) == 0xFF;
        }
    // Opaque pictures are written without an alpha channel, as most files are.
    const Gdiplus::PixelFormat format = opaque ? PixelFormat24bppRGB : PixelFormat32bppARGB;
    const int bytesPerPixel = opaque ? 3 : 4;
    Gdiplus::Bitmap bitmap(width, height, format);
    Gdiplus::Rect all(0, 0, width, height);
    Gdiplus::BitmapData data{};
    if (bitmap.LockBits(&all, Gdiplus::ImageLockModeWrite, format, &data) != Gdiplus::Ok) return false;
    for (int y = 0; y < height; ++y) {
        auto *row = static_cast<BYTE *>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride;
        for (int x = 0; x < width; ++x) {
            const uint32_t p = px[static_cast<size_t>(y) * width + x];
            std::memcpy(row + x * bytesPerPixel, &p, bytesPerPixel);
        }
    }
    bitmap.UnlockBits(&data);
    return SaveWithEncoderForPath(bitmap, path.c_str());
}

bool WriteSolidPicture(const std::wstring &path, int width, int height, uint32_t argb) {
    return WritePicture(path, width, height, [argb](int, int) { return argb; });
}

DialogTemplate::DialogTemplate(const wchar_t *caption, short cx, short cy, DWORD style) {
    // DLGTEMPLATE: style, extended style, item count, x, y, cx, cy; then menu, class, caption, font.
    AddDword(style | DS_SETFONT);
    AddDword(0);
    m_words.push_back(0);
    m_words.insert(m_words.end(), {0, 0, static_cast<WORD>(cx), static_cast<WORD>(cy)});
    m_words.push_back(0);
    m_words.push_back(0);
    AddString(caption);
    m_words.push_back(8);
    AddString(L"MS Shell Dlg");
}

DialogTemplate &DialogTemplate::Add(int id, const wchar_t *className, const wchar_t *text, DWORD style, short x,
                                    short y, short cx, short cy) {
    // Every item starts on a DWORD boundary.
    if (m_words.size() % 2) m_words.push_back(0);
    AddDword(style | WS_CHILD | WS_VISIBLE);
    AddDword(0);
    m_words.insert(m_words.end(), {static_cast<WORD>(x), static_cast<WORD>(y), static_cast<WORD>(cx),
                                   static_cast<WORD>(cy), static_cast<WORD>(id)});
    AddString(className);
    AddString(text);
    m_words.push_back(0);
    ++m_words[4];
    return *this;
}

void DialogTemplate::AddDword(DWORD value) {
    m_words.push_back(LOWORD(value));
    m_words.push_back(HIWORD(value));
}

void DialogTemplate::AddString(const wchar_t *text) {
    for (const wchar_t *p = text ? text : L""; *p; ++p) m_words.push_back(static_cast<WORD>(*p));
    m_words.push_back(0);
}

bool WriteBytes(const std::wstring &path, const std::string &bytes) {
    std::ofstream out(std::filesystem::path(path), std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::string ReadFileBytes(const std::wstring &path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::wstring> FolderEntries(const std::wstring &folder) {
    std::vector<std::wstring> names;
    std::error_code ec;
    for (const auto &entry : std::filesystem::directory_iterator(std::filesystem::path(folder), ec))
        names.push_back(entry.path().filename().wstring());
    std::sort(names.begin(), names.end());
    return names;
}

LRESULT Ask(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
    constexpr UINT kSendTimeoutMs = 10000;
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(wnd, msg, wp, lp, SMTO_ABORTIFHUNG, kSendTimeoutMs, &result)) return -1;
    return static_cast<LRESULT>(result);
}

} // namespace gmtest
