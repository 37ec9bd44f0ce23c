// The internet classes: thin owners over WinInet handles for one HTTP GET.
// A session makes connections, a connection makes requests; each object owns
// its one handle and closes it with InternetCloseHandle when it goes. Failures
// come back as false or null (the system error is left in GetLastError), never
// as exceptions.
#pragma once

#include "classlib/Handles.h"
#include "classlib/String.h"

#include <wininet.h>

#include <memory>

namespace gm {
using InternetHandle = UniqueHandle<HINTERNET, HandleKind::Internet, InternetCloseHandle>;
}

// The parts of an address: scheme, server, object (path and query) and port,
// the scheme's default port when the address gives none.
struct ParsedUrl {
    INTERNET_SCHEME scheme = INTERNET_SCHEME_UNKNOWN;
    CString server;
    CString object;
    INTERNET_PORT port = 0;
};

// False when the address cannot be parsed or names no server.
bool ParseUrl(const wchar_t *url, ParsedUrl &parsed);

// Why a request got no answer, from WinInet's error code (the system's table
// has no text for WinInet's own codes): "the server could not be reached".
CString InternetErrorText(DWORD error);

// One request: send it, ask for response headers, read the body through GetHandle().
class CHttpFile {
public:
    explicit CHttpFile(gm::InternetHandle request) : m_request(std::move(request)) {}
    HINTERNET GetHandle() const { return m_request.get(); }
    // HttpSendRequestW with no extra headers and no body.
    bool SendRequest();
    // A response header as text (HTTP_QUERY_STATUS_CODE, HTTP_QUERY_CONTENT_LENGTH, ...); false when absent.
    bool QueryInfo(DWORD level, CString &text) const;
    // InternetSetOptionW with a DWORD value (timeouts) on this request.
    bool SetOption(DWORD option, DWORD value);

private:
    gm::InternetHandle m_request;
};

class CHttpConnection {
public:
    explicit CHttpConnection(gm::InternetHandle connection) : m_connection(std::move(connection)) {}
    // HttpOpenRequestW on this connection; null when it cannot be opened.
    std::unique_ptr<CHttpFile> OpenRequest(const wchar_t *verb, const wchar_t *object, const wchar_t *referrer,
                                           DWORD_PTR context, const wchar_t **acceptTypes, const wchar_t *version,
                                           DWORD flags);

private:
    gm::InternetHandle m_connection;
};

class CInternetSession {
public:
    // InternetOpenW; the agent defaults to the application's name.
    explicit CInternetSession(const wchar_t *agent = nullptr, DWORD_PTR context = 1,
                              DWORD accessType = INTERNET_OPEN_TYPE_PRECONFIG, const wchar_t *proxyName = nullptr,
                              const wchar_t *proxyBypass = nullptr, DWORD flags = 0);
    bool SetOption(DWORD option, DWORD value);
    // InternetConnectW for HTTP; null when it fails.
    std::unique_ptr<CHttpConnection> GetHttpConnection(const wchar_t *server, INTERNET_PORT port,
                                                       const wchar_t *user = nullptr,
                                                       const wchar_t *password = nullptr);

private:
    gm::InternetHandle m_session;
    DWORD_PTR m_context;
};
