#include "app/TestHttpServer.h"

#include <ws2tcpip.h>

namespace gmtest {
namespace {

struct WinsockRunning {
    WinsockRunning() {
        WSADATA data;
        ok = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }
    ~WinsockRunning() {
        if (ok) WSACleanup();
    }
    bool ok = false;
};

WinsockRunning &Winsock() {
    static WinsockRunning running;
    return running;
}

// A socket bound to a free port of 127.0.0.1, listening when asked; the port is kept from bind to use.
SOCKET BindLoopback(unsigned short *port, bool listening) {
    if (!Winsock().ok) return INVALID_SOCKET;
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return s;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    int len = sizeof(addr);
    if (bind(s, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) != 0 || (listening && listen(s, 8) != 0) ||
        getsockname(s, reinterpret_cast<sockaddr *>(&addr), &len) != 0) {
        closesocket(s);
        return INVALID_SOCKET;
    }
    *port = ntohs(addr.sin_port);
    return s;
}

bool SendAll(SOCKET s, const char *data, size_t size) {
    while (size > 0) {
        int sent = send(s, data, static_cast<int>(size), 0);
        if (sent <= 0) return false;
        data += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

} // namespace

bool WinsockReady() { return Winsock().ok; }

ClosedLoopbackPort::ClosedLoopbackPort() { m_socket = BindLoopback(&m_port, false); }

ClosedLoopbackPort::~ClosedLoopbackPort() {
    if (m_socket != INVALID_SOCKET) closesocket(m_socket);
}

TestHttpServer::TestHttpServer(Script script) : m_script(std::move(script)) {
    m_listener = BindLoopback(&m_port, true);
    if (m_listener != INVALID_SOCKET) m_thread = std::thread(&TestHttpServer::Serve, this);
}

TestHttpServer::~TestHttpServer() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    if (m_listener != INVALID_SOCKET) closesocket(m_listener);
}

std::wstring TestHttpServer::Url(const std::wstring &path) const {
    return L"http://127.0.0.1:" + std::to_wstring(m_port) + path;
}

std::vector<std::string> TestHttpServer::Requests() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

std::string TestHttpServer::Response(int status, const std::string &reason, const std::string &body,
                                     const std::string &extraHeaders, bool contentLength) {
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
    if (contentLength) head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    head += extraHeaders;
    head += "Connection: close\r\n\r\n";
    return head + body;
}

void TestHttpServer::Serve() {
    while (!m_stop) {
        // Wake up now and then to see whether the test is over.
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(m_listener, &readable);
        timeval wait{0, 50 * 1000};
        if (select(0, &readable, nullptr, nullptr, &wait) <= 0) continue;
        SOCKET client = accept(m_listener, nullptr, nullptr);
        if (client == INVALID_SOCKET) continue;
        Answer(client);
    }
}

std::vector<bool> TestHttpServer::ClosedByClient() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_closedByClient;
}

// Whether the client closed the connection (or it failed) before holdMs
// passed; the wait ends early when the server is told to stop.
bool TestHttpServer::HeldUntilClientCloses(SOCKET client, DWORD holdMs) const {
    const ULONGLONG until = GetTickCount64() + holdMs;
    char buffer[4096];
    while (!m_stop && GetTickCount64() < until) {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(client, &readable);
        timeval wait{0, 50 * 1000};
        if (select(0, &readable, nullptr, nullptr, &wait) <= 0) continue;
        if (recv(client, buffer, sizeof(buffer), 0) <= 0) return true;
    }
    return false;
}

void TestHttpServer::Answer(SOCKET client) {
    // A client that stops sending or reading fails its test, never holds the server.
    const DWORD socketTimeoutMs = 10000;
    setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char *>(&socketTimeoutMs),
               sizeof(socketTimeoutMs));
    setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char *>(&socketTimeoutMs),
               sizeof(socketTimeoutMs));
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
        int got = recv(client, buffer, sizeof(buffer), 0);
        if (got <= 0) break;
        head.append(buffer, static_cast<size_t>(got));
        // A TLS handshake record (0x16) is no HTTP request: keep what came and hang up.
        if (head[0] == '\x16') break;
    }
    if (!head.empty()) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.push_back(head);
    }
    if (head.empty() || head[0] == '\x16') {
        closesocket(client);
        return;
    }
    const Reply reply = m_script(head);
    const size_t piece = reply.pieceBytes ? reply.pieceBytes : reply.bytes.size();
    for (size_t at = 0; at < reply.bytes.size(); at += piece) {
        if (at > 0 && reply.pauseMs) Sleep(reply.pauseMs);
        if (!SendAll(client, reply.bytes.data() + at, std::min(piece, reply.bytes.size() - at))) break;
    }
    if (reply.holdOpenMs) {
        const bool byClient = HeldUntilClientCloses(client, reply.holdOpenMs);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closedByClient.push_back(byClient);
    } else if (reply.reset) {
        // A zero linger time makes closesocket send a reset.
        linger abort{1, 0};
        setsockopt(client, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char *>(&abort), sizeof(abort));
    } else {
        shutdown(client, SD_SEND);
        // Let the client read everything before the socket goes, but not forever.
        DWORD timeoutMs = 5000;
        setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char *>(&timeoutMs), sizeof(timeoutMs));
        while (recv(client, buffer, sizeof(buffer), 0) > 0) {
        }
    }
    closesocket(client);
}

} // namespace gmtest
