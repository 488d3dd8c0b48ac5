/*
 * Downloads over WinINet, if need be from the middle of the file. Open makes one request, and a
 * second one from byte zero when the server refuses the range; the status code decides where the
 * data starts and how much is due. That amount goes into m_remaining, which Read counts down and
 * uses as its upper bound, so Read is only meaningful after a successful Open. Each attempt first
 * closes the handles of the one before.
 */
#include "standins/kyvoddownload/KyVodHttpSource.h"

#include <cwchar>
#include <vector>

#include "host/IKyVodDownloader.h"

namespace {

const DWORD kTimeoutMs = 10000;  // connect and receive; keeps a stalled server from hanging a run

// "bytes 100-199/1000" or "bytes */1000": the figure after the slash, -1 when unreadable.
LONGLONG TotalFromContentRange(const std::wstring& range) {
    size_t slash = range.rfind(L'/');
    if (slash == std::wstring::npos || slash + 1 >= range.size()) return -1;
    wchar_t* end = nullptr;
    LONGLONG total = _wcstoi64(range.c_str() + slash + 1, &end, 10);
    return (end && *end == L'\0' && total >= 0) ? total : -1;
}

// The first figure of "bytes 100-199/1000", -1 when unreadable.
LONGLONG FirstFromContentRange(const std::wstring& range) {
    size_t space = range.find(L' ');
    if (space == std::wstring::npos) return -1;
    wchar_t* end = nullptr;
    LONGLONG first = _wcstoi64(range.c_str() + space + 1, &end, 10);
    return (end && *end == L'-' && first >= 0) ? first : -1;
}

}  // namespace

KyVodHttpSource::~KyVodHttpSource() { CloseHandles(); }

void KyVodHttpSource::CloseHandles() noexcept {
    // The request was opened from the session, so it is closed first; nulling both lets this run
    // again without closing a handle twice.
    if (m_request) InternetCloseHandle(m_request);
    if (m_session) InternetCloseHandle(m_session);
    m_request = nullptr;
    m_session = nullptr;
}

bool KyVodHttpSource::QueryText(DWORD info, std::wstring* text) const {
    DWORD bytes = 0;
    // This call has no buffer and is expected to fail: it only fetches the size in bytes. A header
    // that is absent gives another error and ends in false.
    HttpQueryInfoW(m_request, info, nullptr, &bytes, nullptr);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || bytes == 0) return false;
    std::vector<wchar_t> buffer(bytes / sizeof(wchar_t) + 1, L'\0');
    if (!HttpQueryInfoW(m_request, info, buffer.data(), &bytes, nullptr)) return false;
    text->assign(buffer.data());
    return true;
}

long KyVodHttpSource::Open(LONGLONG offset, LONGLONG* start, LONGLONG* total, std::wstring* reason) {
    bool restart = false;
    long result = OpenOnce(offset, start, total, reason, &restart);
    // The server cannot serve the saved range (the file changed): fetch it whole.
    if (restart) result = OpenOnce(0, start, total, reason, &restart);
    return result;
}

long KyVodHttpSource::OpenOnce(LONGLONG offset, LONGLONG* start, LONGLONG* total, std::wstring* reason,
                               bool* restart) {
    *restart = false;
    CloseHandles();
    m_session = InternetOpenW(L"KyVodDownload", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    if (!m_session) {
        *reason = L"network unavailable";
        return kKyVodResultTransferBroken;
    }
    DWORD timeout = kTimeoutMs;
    InternetSetOptionW(m_session, INTERNET_OPTION_CONNECT_TIMEOUT, &timeout, sizeof(timeout));
    InternetSetOptionW(m_session, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof(timeout));

    wchar_t headers[64] = L"";
    // The range is open-ended: offset 100 asks for "bytes=100-". At zero no header is sent, so a
    // plain 200 is the usual answer.
    if (offset > 0) swprintf(headers, _countof(headers), L"Range: bytes=%lld-\r\n", offset);
    const DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE |
                        INTERNET_FLAG_NO_UI | INTERNET_FLAG_NO_COOKIES;
    m_request = InternetOpenUrlW(m_session, m_url.c_str(), offset > 0 ? headers : nullptr,
                                 offset > 0 ? static_cast<DWORD>(-1) : 0, flags, 0);
    if (!m_request) {
        *reason = L"connection failed, error " + std::to_wstring(GetLastError());
        return kKyVodResultTransferBroken;
    }
    DWORD status = 0;
    DWORD size = sizeof(status);
    if (!HttpQueryInfoW(m_request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr)) {
        *reason = L"no http status";
        return kKyVodResultTransferBroken;
    }
    std::wstring text;
    switch (status) {
    case 200: {
        if (!QueryText(HTTP_QUERY_CONTENT_LENGTH, &text)) {
            *reason = L"response without a length";
            return kKyVodResultTransferBroken;
        }
        *start = 0;  // the server sent the whole file
        *total = _wcstoi64(text.c_str(), nullptr, 10);
        m_remaining = *total;
        return kKyVodResultOk;
    }
    case 206: {
        LONGLONG first = -1, whole = -1;
        if (QueryText(HTTP_QUERY_CONTENT_RANGE, &text)) {
            first = FirstFromContentRange(text);
            whole = TotalFromContentRange(text);
        }
        // The part must begin exactly at the requested byte, or it would be appended in the wrong
        // place. An unreadable total is -1 and fails the second test.
        if (first != offset || whole < first) {
            *reason = L"unusable partial response";
            return kKyVodResultTransferBroken;
        }
        *start = first;
        *total = whole;
        m_remaining = whole - first;
        return kKyVodResultOk;
    }
    case 416: {
        // Everything up to the end is already saved, or the file is now shorter.
        LONGLONG whole = QueryText(HTTP_QUERY_CONTENT_RANGE, &text) ? TotalFromContentRange(text) : -1;
        if (whole == offset) {
            *start = offset;
            *total = whole;
            m_remaining = 0;
            return kKyVodResultOk;
        }
        *restart = offset > 0;
        *reason = L"range not satisfiable";
        return kKyVodResultTransferBroken;
    }
    case 404:
    case 410:
        *reason = L"source not found";
        return kKyVodResultSourceMissing;
    default:
        *reason = L"http status " + std::to_wstring(status);
        return kKyVodResultTransferBroken;
    }
}

long KyVodHttpSource::Read(void* buffer, DWORD size, DWORD* read, std::wstring* reason) {
    *read = 0;
    if (m_remaining <= 0) return kKyVodResultOk;
    // Capping keeps the read within the announced length; the cast loses nothing because
    // m_remaining is smaller than a DWORD value here.
    if (static_cast<LONGLONG>(size) > m_remaining) size = static_cast<DWORD>(m_remaining);
    if (!InternetReadFile(m_request, buffer, size, read)) {
        *reason = L"transfer broken, error " + std::to_wstring(GetLastError());
        return kKyVodResultTransferBroken;
    }
    m_remaining -= *read;
    return kKyVodResultOk;
}
