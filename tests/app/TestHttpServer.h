// A real HTTP server on 127.0.0.1 for the web source's tests. It listens on a
// free port on a thread of its own, serves one connection at a time and sends
// each the reply the test scripted, byte for byte: any status, headers or none,
// a body cut short, a slow body, a reset connection, a connection held open
// after the reply or without one. Every wait on a connection has a bound.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace gmtest {

class TestHttpServer {
public:
    struct Reply {
        std::string bytes;     // status line, headers, blank line and body, as sent
        size_t pieceBytes = 0; // send in pieces of this size (0: all at once) ...
        DWORD pauseMs = 0;     // ... pausing between them
        bool reset = false;    // end with a TCP reset instead of an orderly close
        // Held open after the reply (empty bytes: a server that says nothing)
        // until the client closes the connection or this long has passed;
        // 0: the server ends the connection itself once the reply is sent.
        DWORD holdOpenMs = 0;
    };
    using Script = std::function<Reply(const std::string &requestHead)>;

    explicit TestHttpServer(Script script);
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer &) = delete;
    TestHttpServer &operator=(const TestHttpServer &) = delete;

    bool Listening() const { return m_listener != INVALID_SOCKET; }
    unsigned short Port() const { return m_port; }
    // "http://127.0.0.1:<port>" followed by path.
    std::wstring Url(const std::wstring &path) const;
    // What each connection sent so far, in order: request heads, or whatever came instead.
    std::vector<std::string> Requests() const;
    // Of each connection held open (holdOpenMs), in order: whether the client
    // closed it before the hold was over.
    std::vector<bool> ClosedByClient() const;

    // A complete response; without contentLength no Content-Length header is sent.
    static std::string Response(int status, const std::string &reason, const std::string &body,
                                const std::string &extraHeaders = "", bool contentLength = true);

private:
    void Serve();
    void Answer(SOCKET client);
    bool HeldUntilClientCloses(SOCKET client, DWORD holdMs) const;

    Script m_script;
    SOCKET m_listener = INVALID_SOCKET;
    unsigned short m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::vector<std::string> m_requests;
    std::vector<bool> m_closedByClient;
    std::thread m_thread;
};

// Starts Winsock for the rest of the run (once); whether it runs.
bool WinsockReady();

// A TCP port on 127.0.0.1 with nothing listening: a socket holds it bound,
// never listening, while the object lives, so a connection there is refused
// and no other program can take the port meanwhile.
class ClosedLoopbackPort {
public:
    ClosedLoopbackPort();
    ~ClosedLoopbackPort();
    ClosedLoopbackPort(const ClosedLoopbackPort &) = delete;
    ClosedLoopbackPort &operator=(const ClosedLoopbackPort &) = delete;
    // 0 when no port could be bound.
    unsigned short Port() const { return m_port; }

private:
    SOCKET m_socket = INVALID_SOCKET;
    unsigned short m_port = 0;
};

} // namespace gmtest
