#include "foundation/net/HttpClient.h"

#include <vector>

#include "foundation/net/NetLimits.h"
#include "foundation/net/NetQuery.h"
#include "platform/kernel.h"

namespace {

constexpr DWORD kUrlBufferSize = 2084;

std::wstring trimBlanks(const std::wstring& text) {
    const size_t begin = text.find_first_not_of(L' ');
    if (begin == std::wstring::npos) {
        return std::wstring();
    }
    return text.substr(begin, text.find_last_not_of(L' ') - begin + 1);
}

} // namespace

HttpClient::HttpClient(HINTERNET* sessionHolder) : _session(sessionHolder) {
    if (!_session) {
        _session =
            new HINTERNET(InternetOpenW(L"HttpClient", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
    }
}

HttpClient::~HttpClient() {
    closeRequest();
    if (_session) {
        if (*_session) {
            InternetCloseHandle(*_session);
        }
        delete _session;
        _session = nullptr;
    }
}

bool HttpClient::open(const wchar_t* verb, const wchar_t* url, DWORD flags) {
    int scheme = -1;
    std::wstring host, path;
    INTERNET_PORT port = 0;
    if (!crackUrl(url, scheme, host, path, port, ICU_BROWSER_MODE)) {
        return false;
    }
    if (scheme == INTERNET_SCHEME_HTTP) {
        return openRequest(verb, host.c_str(), path.c_str(), port, flags);
    }
    if (scheme == INTERNET_SCHEME_HTTPS) {
        return openRequest(verb, host.c_str(), path.c_str(), port, flags | INTERNET_FLAG_SECURE);
    }
    return false;
}

bool HttpClient::crackUrl(const wchar_t* url, int& scheme, std::wstring& host, std::wstring& path,
                          INTERNET_PORT& port, DWORD flags) {
    scheme = -1;
    host.clear();
    path.clear();
    if (!url) {
        return false;
    }
    std::vector<wchar_t> canonical(kUrlBufferSize, 0);
    DWORD length = kUrlBufferSize;
    if (!InternetCanonicalizeUrlW(url, canonical.data(), &length, flags & 0x3E000000)) {
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
            return false;
        }
        canonical.assign(length + 1, 0);
        if (!InternetCanonicalizeUrlW(url, canonical.data(), &length, flags & 0x3E000000)) {
            return false;
        }
    }
    std::vector<wchar_t> hostBuffer(kUrlBufferSize, 0), pathBuffer(kUrlBufferSize, 0);
    URL_COMPONENTSW parts = {};
    parts.dwStructSize = sizeof parts;
    parts.lpszHostName = hostBuffer.data();
    parts.dwHostNameLength = kUrlBufferSize;
    parts.lpszUrlPath = pathBuffer.data();
    parts.dwUrlPathLength = kUrlBufferSize;
    const bool ok = InternetCrackUrlW(canonical.data(), 0, flags & 0xC0000000, &parts) != FALSE;
    hostBuffer.back() = 0;
    pathBuffer.back() = 0;
    host = hostBuffer.data();
    path = pathBuffer.data();
    if (!ok) {
        return false;
    }
    scheme = parts.nScheme;
    port = parts.nPort;
    return true;
}

bool HttpClient::openRequest(const wchar_t* verb, const wchar_t* host, const wchar_t* path,
                             INTERNET_PORT port, DWORD flags) {
    _connection = InternetConnectW(*_session, host, port, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    if (!_connection) {
        return false;
    }
    DWORD maxConns = 15;
    InternetSetOptionW(_connection, INTERNET_OPTION_MAX_CONNS_PER_SERVER, &maxConns, sizeof maxConns);
    LPCWSTR accept[] = {L"*/*", nullptr};
    _request = HttpOpenRequestW(_connection, verb, path, L"HTTP/1.1", nullptr, accept, flags, 0);
    return _request != nullptr;
}

bool HttpClient::send(const wchar_t* headers, DWORD headersLength, void* optional, DWORD optionalLength) {
    const NetRoadLimits& road = netLimits().sync;
    DWORD timeout = road.timeoutMs.load();
    InternetSetOptionW(*_session, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof timeout);
    InternetSetOptionW(*_session, INTERNET_OPTION_SEND_TIMEOUT, &timeout, sizeof timeout);
    // The request handle took the session's values when it was made; it must see these too.
    InternetSetOptionW(_request, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof timeout);
    InternetSetOptionW(_request, INTERNET_OPTION_SEND_TIMEOUT, &timeout, sizeof timeout);
    const std::pair<DWORD, DWORD> limits[] = {
        {KIVO_INTERNET_OPTION_MIN_RATE, road.minimumRateBytesPerSecond.load()},
        {KIVO_INTERNET_OPTION_MIN_RATE_WINDOW, road.minimumRateWindowMs.load()},
        {KIVO_INTERNET_OPTION_DEADLINE, road.deadlineMs.load()}};
    for (auto [option, value] : limits) {
        InternetSetOptionW(_request, option, &value, sizeof value);
    }
    if (headers && headersLength == 0xFFFFFFFF) {
        headersLength = static_cast<DWORD>(std::wstring(headers).size());
    }
    if (!optional && optionalLength) {
        INTERNET_BUFFERSW buffers = {};
        buffers.dwStructSize = sizeof buffers;
        buffers.lpcszHeader = headers;
        buffers.dwHeadersLength = headersLength;
        buffers.dwHeadersTotal = headersLength;
        buffers.dwBufferTotal = optionalLength;
        if (!HttpSendRequestExW(_request, &buffers, nullptr, HSR_INITIATE, 0)) {
            return false;
        }
        _sendPending = 1;
        return true;
    }
    return HttpSendRequestW(_request, headers, headers ? headersLength : 0, optional, optionalLength) !=
           FALSE;
}

DWORD HttpClient::queryNumber(DWORD infoLevel, DWORD fallback) {
    return netQueryNumber(_request, infoLevel, fallback);
}

bool HttpClient::queryText(DWORD infoLevel, std::wstring& text, DWORD index) {
    return netQueryText(_request, infoLevel, text, index);
}

bool HttpClient::forEachResponseHeader(HeaderCallback callback, void* context) {
    if (!callback) {
        return false;
    }
    forEachRawHeaderLine(_request, [&](const std::wstring& name, const std::wstring& rest) {
        return callback(name, trimBlanks(rest), context);
    });
    return true;
}

void HttpClient::closeRequest() {
    if (_request) {
        if (_sendPending) {
            HttpEndRequestW(_request, nullptr, 0, 0);
            _sendPending = 0;
        }
        InternetCloseHandle(_request);
    }
    if (_connection) {
        InternetCloseHandle(_connection);
    }
    _request = nullptr;
    _connection = nullptr;
}
