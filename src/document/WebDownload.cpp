// The web's source without a window: one HTTP GET of an address into a file
// of the program's own folder.
#include "document/PictureSources.h"

#include "classlib/Internet.h"
#include "document/ServerAnswer.h"
#include "document/UrlFileName.h"

#include <algorithm>
#include <cwchar>

namespace {

constexpr DWORD_PTR kContext = 1;
constexpr DWORD kPieceBytes = 1024;
// How long a request waits for the server to take or send a piece: Windows'
// own default, said here because Wine 8 has none (0, for ever), so a server
// that stops answering would hold the window (and a test) until it is killed.
constexpr DWORD kSendReceiveTimeoutMs = 30000;

// The bar's position, 0 to 100. Without a content length the bar still moves,
// nearing 100 without reaching it; a body longer than announced stops at 100.
int DownloadPercent(unsigned long long received, unsigned long long contentLength) {
    if (contentLength == 0) return static_cast<int>(received * 100 / (received + 64 * 1024));
    return static_cast<int>(std::min<unsigned long long>(100, received * 100 / contentLength));
}

// The Content-Length header as a number; 0 when it is missing or not a number.
unsigned long long ParseContentLength(const CString &text) {
    if (text.empty() || text.find_first_not_of(L"0123456789") != CString::npos || text.size() > 18) return 0;
    return std::wcstoull(text.c_str(), nullptr, 10);
}

// The download of url failed; detail and error as the problem says.
Fetched<WebDownload> Failed(Problem problem, const CString &url, std::wstring detail = {}, DWORD error = 0) {
    Outcome outcome = Outcome::Of(problem, url);
    outcome.detail = std::move(detail);
    outcome.systemError = error;
    return Fetched<WebDownload>::Failed(std::move(outcome));
}

// The download itself, once the address and the file's place are known good.
Fetched<WebDownload> Download(const CString &url, const ParsedUrl &parsed, const std::wstring &path, DWORD requestFlags,
                          const DownloadProgress &progress) {
    // Declared parent first, so they close children first: a WinInet handle
    // closed after its parent may already be gone.
    CInternetSession session(nullptr, kContext, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    session.SetOption(INTERNET_OPTION_CONNECT_RETRIES, 5);
    std::unique_ptr<CHttpConnection> connection = session.GetHttpConnection(parsed.server.c_str(), parsed.port);
    std::unique_ptr<CHttpFile> request;
    if (progress.started) progress.started();

    // https goes over TLS with the platform's certificate checks; every other scheme as plain HTTP.
    // Every download is asked of the server and kept out of the system's web
    // cache (no cache file either: the program's own file is the only copy).
    // Wine 8 was seen to wait for ever on its cache in the next download after
    // an https request whose certificate failed, on Windows nothing changes.
    const DWORD flags = (requestFlags & ~static_cast<DWORD>(INTERNET_FLAG_NEED_FILE)) | INTERNET_FLAG_RELOAD |
                        INTERNET_FLAG_NO_CACHE_WRITE |
                        (parsed.scheme == INTERNET_SCHEME_HTTPS ? INTERNET_FLAG_SECURE : 0);
    if (connection)
        request = connection->OpenRequest(L"GET", parsed.object.c_str(), nullptr, kContext, nullptr, nullptr, flags);
    if (request) {
        request->SetOption(INTERNET_OPTION_SEND_TIMEOUT, kSendReceiveTimeoutMs);
        request->SetOption(INTERNET_OPTION_RECEIVE_TIMEOUT, kSendReceiveTimeoutMs);
    }
    const ULONGLONG sending = GetTickCount64();
    if (!request || !request->SendRequest()) {
        DWORD error = GetLastError();
        // Wine 8 tells a server that said nothing for the whole receive timeout
        // as a broken connection; Windows tells it as the timeout. A break that
        // came only once the timeout had run out is the timeout's, as on Windows.
        if (request && error == ERROR_INTERNET_CONNECTION_ABORTED &&
            GetTickCount64() - sending >= kSendReceiveTimeoutMs)
            error = ERROR_INTERNET_TIMEOUT;
        return Failed(Problem::RequestNotSent, url, {}, error);
    }

    CString status, reason;
    request->QueryInfo(HTTP_QUERY_STATUS_CODE, status);
    request->QueryInfo(HTTP_QUERY_STATUS_TEXT, reason);
    const auto code = static_cast<unsigned>(std::wcstoul(status.c_str(), nullptr, 10));
    if (status == L"404") return Failed(Problem::PageNotFound, url, DescribeServerAnswer(code, reason, {}));
    // Every other answer goes on to the download, redirects and server errors
    // included; what it was is kept, to say why its body is no picture.
    std::wstring refusal;
    if (!IsSuccessStatus(code)) {
        CString location;
        request->QueryInfo(HTTP_QUERY_LOCATION, location);
        refusal = DescribeServerAnswer(code, reason, location);
    }

    gm::File out;
    // The program's own file of that name, from an earlier download, is replaced.
    // Windows refuses to replace a read-only file; Wine run by root would truncate it.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    HANDLE created = INVALID_HANDLE_VALUE;
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        SetLastError(ERROR_ACCESS_DENIED);
    else
        created = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (created == INVALID_HANDLE_VALUE) return Failed(Problem::DownloadNotCreated, url, path, GetLastError());
    out.reset(created);

    CString lengthText;
    request->QueryInfo(HTTP_QUERY_CONTENT_LENGTH, lengthText);
    const unsigned long long contentLength = ParseContentLength(lengthText);

    char piece[kPieceBytes];
    unsigned long long received = 0;
    bool readFailed = false;
    // The body ends at its announced length, as Windows ends it: no read waits
    // past it for the server to hang up (a wait Wine was once seen never to end).
    while (contentLength == 0 || received < contentLength) {
        DWORD got = 0;
        const DWORD wanted = static_cast<DWORD>(
            contentLength == 0 ? kPieceBytes : std::min<unsigned long long>(kPieceBytes, contentLength - received));
        if (!InternetReadFile(request->GetHandle(), piece, wanted, &got)) {
            readFailed = true;
            break;
        }
        if (got == 0) break;
        received += got;
        if (progress.percent) progress.percent(DownloadPercent(received, contentLength));
        DWORD written = 0;
        if (!WriteFile(out.get(), piece, got, &written, nullptr) || written != got) {
            const DWORD error = GetLastError();
            out.reset();
            return Failed(Problem::DownloadNotWritten, url, path, error);
        }
    }
    out.reset();

    // A connection that ends before the announced length has cut the body short.
    if (readFailed || (contentLength > 0 && received < contentLength)) return Failed(Problem::DownloadCutShort, url);
    return {{path, std::move(refusal)}, {}};
}

} // namespace

Outcome DownloadedPictureOutcome(Outcome loaded, const WebDownload &download, const CString &url) {
    if (loaded.ok()) return loaded;
    loaded.path = url;
    if (loaded.problem == Problem::PictureNotDecoded && !loaded.outOfMemory && !download.refusal.empty()) {
        loaded.problem = Problem::ServerRefused;
        loaded.detail = download.refusal;
    }
    return loaded;
}

Fetched<WebDownload> DownloadWebPicture(const CString &url, OwnFolder &folder, DWORD requestFlags, SchemeRule schemes,
                                        const DownloadProgress &progress) {
    // An address that does not parse (also an empty one, or "http://") is no
    // address at all: that comes first, before its scheme or file name is looked at.
    ParsedUrl parsed;
    if (!ParseUrl(url.c_str(), parsed)) return Failed(Problem::UrlNotParsed, url);
    if (schemes == SchemeRule::HttpOrHttps && parsed.scheme != INTERNET_SCHEME_HTTP &&
        parsed.scheme != INTERNET_SCHEME_HTTPS)
        return Failed(Problem::UrlSchemeRefused, url);
    // The name decides a path: only a plain name in the program's folder, checked before anything is sent.
    const UrlFileName name = LocalFileNameFromUrl(url);
    if (!name.Usable()) return Failed(Problem::UrlNameRefused, url, DescribeRefusal(name));
    // A folder that cannot be made is known before anything is sent.
    const OwnFilePath file = folder.Place(name.name);
    if (!file.ok()) return Failed(Problem::DownloadNotCreated, url, file.path, file.error);
    return Download(url, parsed, file.path, requestFlags, progress);
}
