#include "classlib/Internet.h"

#include "classlib/WinApp.h"

#include <vector>

bool ParseUrl(const wchar_t *url, ParsedUrl &parsed) {
    if (!url || !*url) return false;
    // Lengths of 1 with no buffers ask for pointers into the address itself.
    URL_COMPONENTSW parts{};
    parts.dwStructSize = sizeof(parts);
    parts.dwHostNameLength = 1;
    parts.dwUrlPathLength = 1;
    parts.dwExtraInfoLength = 1;
    if (!InternetCrackUrlW(url, 0, 0, &parts) || !parts.lpszHostName || parts.dwHostNameLength == 0) return false;
    parsed.scheme = parts.nScheme;
    parsed.server.assign(parts.lpszHostName, parts.dwHostNameLength);
    parsed.object.clear();
    if (parts.lpszUrlPath) parsed.object.append(parts.lpszUrlPath, parts.dwUrlPathLength);
    if (parts.lpszExtraInfo) parsed.object.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (parsed.object.empty()) parsed.object = L"/";
    parsed.port = parts.nPort;
    return true;
}

CString InternetErrorText(DWORD error) {
    switch (error) {
    case ERROR_INTERNET_NAME_NOT_RESOLVED: return L"the server's name is not known";
    case ERROR_INTERNET_CANNOT_CONNECT: return L"the server could not be reached";
    case ERROR_INTERNET_TIMEOUT: return L"the server did not answer in time";
    case ERROR_INTERNET_CONNECTION_ABORTED:
    case ERROR_INTERNET_CONNECTION_RESET: return L"the server broke the connection";
    case ERROR_INTERNET_INVALID_CA:
    case ERROR_INTERNET_SEC_CERT_CN_INVALID:
    case ERROR_INTERNET_SEC_CERT_DATE_INVALID:
    case ERROR_INTERNET_SEC_CERT_ERRORS:
    case ERROR_INTERNET_SEC_CERT_NO_REV:
    case ERROR_INTERNET_SEC_CERT_REV_FAILED:
    case ERROR_INTERNET_SEC_CERT_REVOKED:
    case ERROR_INTERNET_SEC_INVALID_CERT: return L"the server's certificate is not trusted";
    case ERROR_INTERNET_SECURITY_CHANNEL_ERROR: return L"no secure connection could be made";
    case ERROR_HTTP_INVALID_SERVER_RESPONSE: return L"the server's answer is not HTTP";
    case ERROR_SUCCESS: return L"the request failed";
    }
    return L"the request failed: " + SystemErrorText(error);
}

bool CHttpFile::SetOption(DWORD option, DWORD value) {
    return m_request && InternetSetOptionW(m_request.get(), option, &value, sizeof(value));
}

bool CHttpFile::SendRequest() { return m_request && HttpSendRequestW(m_request.get(), nullptr, 0, nullptr, 0); }

bool CHttpFile::QueryInfo(DWORD level, CString &text) const {
    text.clear();
    if (!m_request) return false;
    DWORD bytes = 64 * sizeof(wchar_t);
    std::vector<wchar_t> buffer;
    for (;;) {
        buffer.assign(bytes / sizeof(wchar_t) + 1, L'\0');
        DWORD size = bytes;
        if (HttpQueryInfoW(m_request.get(), level, buffer.data(), &size, nullptr)) {
            text.assign(buffer.data(), size / sizeof(wchar_t));
            return true;
        }
        // On ERROR_INSUFFICIENT_BUFFER size holds the bytes needed.
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size <= bytes) return false;
        bytes = size;
    }
}

std::unique_ptr<CHttpConnection> CInternetSession::GetHttpConnection(const wchar_t *server, INTERNET_PORT port,
                                                                     const wchar_t *user, const wchar_t *password) {
    if (!m_session) return nullptr;
    gm::InternetHandle connection(
        InternetConnectW(m_session.get(), server, port, user, password, INTERNET_SERVICE_HTTP, 0, m_context));
    if (!connection) return nullptr;
    return std::make_unique<CHttpConnection>(std::move(connection));
}

std::unique_ptr<CHttpFile> CHttpConnection::OpenRequest(const wchar_t *verb, const wchar_t *object,
                                                        const wchar_t *referrer, DWORD_PTR context,
                                                        const wchar_t **acceptTypes, const wchar_t *version,
                                                        DWORD flags) {
    if (!m_connection) return nullptr;
    gm::InternetHandle request(
        HttpOpenRequestW(m_connection.get(), verb, object, version, referrer, acceptTypes, flags, context));
    if (!request) return nullptr;
    return std::make_unique<CHttpFile>(std::move(request));
}

CInternetSession::CInternetSession(const wchar_t *agent, DWORD_PTR context, DWORD accessType, const wchar_t *proxyName,
                                   const wchar_t *proxyBypass, DWORD flags)
    : m_context(context) {
    if (!agent) agent = CWinApp::Current() ? CWinApp::Current()->GetAppName() : L"Glyphmint";
    m_session.reset(InternetOpenW(agent, accessType, proxyName, proxyBypass, flags));
}

bool CInternetSession::SetOption(DWORD option, DWORD value) {
    return m_session && InternetSetOptionW(m_session.get(), option, &value, sizeof(value));
}
