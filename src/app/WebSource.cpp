// "From Web Image": asks for an address, downloads it with one HTTP GET into a
// file of the current folder and makes that file the source picture.
#include "app/GlyphmintDlg.h"

#include "app/UrlFileName.h"
#include "app/WebUrlDlg.h"
#include "classlib/Internet.h"
#include "classlib/MessageBox.h"

#include <algorithm>
#include <cwchar>

namespace {

constexpr DWORD_PTR kContext = 1;
constexpr DWORD kPieceBytes = 1024;

// The bar's position, 0 to 100. Without a content length the bar still moves,
// nearing 100 without reaching it; a body longer than announced stops at 100.
int DownloadPercent(unsigned long long received, unsigned long long contentLength)
{
    if (contentLength == 0) return static_cast<int>(received * 100 / (received + 64 * 1024));
    return static_cast<int>(std::min<unsigned long long>(100, received * 100 / contentLength));
}

// The Content-Length header as a number; 0 when it is missing or not a number.
unsigned long long ParseContentLength(const CString &text)
{
    if (text.empty() || text.find_first_not_of(L"0123456789") != CString::npos || text.size() > 18) return 0;
    return std::wcstoull(text.c_str(), nullptr, 10);
}

// Runs a clean-up when the scope ends, whichever way it ends.
template <typename F> class AtScopeEnd {
public:
    explicit AtScopeEnd(F f) : m_f(std::move(f)) {}
    ~AtScopeEnd() { m_f(); }
    AtScopeEnd(const AtScopeEnd &) = delete;
    AtScopeEnd &operator=(const AtScopeEnd &) = delete;

private:
    F m_f;
};

} // namespace

void CGlyphmintDlg::OnFromWebImage()
{
    CWebUrlDlg urlDlg(this);
    if (urlDlg.DoModal() != IDOK) return;
    const CString url = urlDlg.m_strUrl;

    // An address that does not parse (also an empty one, or "http://") is no
    // address at all: that comes first, before its file name is looked at.
    ParsedUrl parsed;
    if (!ParseUrl(url.c_str(), parsed)) {
        ShowWebError(L"Error URL format!");
        return;
    }
    // The name decides a path: only a plain name in the current folder, checked before anything is sent.
    const UrlFileName file = LocalFileNameFromUrl(url);
    if (!file.Usable()) {
        ShowWebError(CString::Formatted(L"Cannot download\n%s\nbecause %s.", url.c_str(), DescribeRefusal(file).c_str()));
        return;
    }
    DownloadWebImage(url, parsed, file.name);
}

void CGlyphmintDlg::DownloadWebImage(const CString &url, const ParsedUrl &parsed, const CString &fileName)
{
    std::unique_ptr<CHttpFile> request;
    // Children first: a WinInet handle closed after its parent may already be gone.
    AtScopeEnd cleanUp([&] {
        request.reset();
        m_pConnection.reset();
        m_pSession.reset();
        m_progress.ShowWindow(SW_HIDE);
    });

    m_pSession = std::make_unique<CInternetSession>(nullptr, kContext, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    m_pSession->SetOption(INTERNET_OPTION_CONNECT_RETRIES, 5);
    m_pConnection = m_pSession->GetHttpConnection(parsed.server.c_str(), parsed.port);
    m_progress.ShowWindow(SW_SHOW);

    // https goes over TLS with the platform's certificate checks; every other scheme as plain HTTP.
    const DWORD flags = m_dwRequestFlags | (parsed.scheme == INTERNET_SCHEME_HTTPS ? INTERNET_FLAG_SECURE : 0);
    if (m_pConnection)
        request = m_pConnection->OpenRequest(L"GET", parsed.object.c_str(), nullptr, kContext, nullptr, nullptr, flags);
    if (!request || !request->SendRequest()) {
        ShowWebError(L"Send request failed!");
        return;
    }

    CString status;
    request->QueryInfo(HTTP_QUERY_STATUS_CODE, status);
    if (status == L"404") {
        ShowWebError(L"Not found(404) has been returned!");
        return;
    }

    gm::File out;
    // Windows refuses to replace a read-only file; Wine run by root would truncate it.
    const DWORD attributes = GetFileAttributesW(fileName.c_str());
    HANDLE created = INVALID_HANDLE_VALUE;
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        SetLastError(ERROR_ACCESS_DENIED);
    else
        created = CreateFileW(fileName.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (created == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        ShowWebError(CString::Formatted(L"Cannot download\n%s\nbecause the file \"%s\" cannot be created in the current folder: %s",
                                        url.c_str(), fileName.c_str(), SystemErrorText(error).c_str()));
        return;
    }
    out.reset(created);

    CString lengthText;
    request->QueryInfo(HTTP_QUERY_CONTENT_LENGTH, lengthText);
    const unsigned long long contentLength = ParseContentLength(lengthText);

    char piece[kPieceBytes];
    unsigned long long received = 0;
    bool readFailed = false;
    for (;;) {
        DWORD got = 0;
        if (!InternetReadFile(request->GetHandle(), piece, kPieceBytes, &got)) {
            readFailed = true;
            break;
        }
        if (got == 0) break;
        received += got;
        m_progress.SetPos(DownloadPercent(received, contentLength));
        DWORD written = 0;
        if (!WriteFile(out.get(), piece, got, &written, nullptr) || written != got) {
            const DWORD error = GetLastError();
            out.reset();
            ShowWebError(CString::Formatted(L"Cannot download\n%s\nbecause the file \"%s\" cannot be written: %s",
                                            url.c_str(), fileName.c_str(), SystemErrorText(error).c_str()));
            return;
        }
    }
    out.reset();

    // A connection that ends before the announced length has cut the body short.
    if (readFailed || (contentLength > 0 && received < contentLength)) {
        ShowWebError(L"Recv data has failed");
        return;
    }
    // A body that is not a picture (an error or redirect page) leaves the source empty.
    ChangeSourceToFile(fileName);
}

void CGlyphmintDlg::ShowWebError(const CString &text)
{
    ShowMessage(m_hWnd, text.c_str(), L"Glyphmint", MB_OK | MB_ICONERROR);
}
