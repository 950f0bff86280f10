// A thin object over the handset's HTTP request functions: one session for its life, and the connection
// and request handles of the request in progress.
#pragma once

#include <cstdint>
#include <string>

#include "platform/inet.h"

class HttpClient {
public:
    // Without a holder, one is made at once with a new session (agent "HttpClient", direct).
    explicit HttpClient(HINTERNET* sessionHolder = nullptr);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // http and https (INTERNET_FLAG_SECURE added) URLs; any other scheme, or an uncrackable URL: false.
    bool open(const wchar_t* verb, const wchar_t* url, DWORD flags);
    // scheme is -1 when the URL cannot be cracked; host and path (with the query) are cut at 2084.
    bool crackUrl(const wchar_t* url, int& scheme, std::wstring& host, std::wstring& path,
                  INTERNET_PORT& port, DWORD flags);
    bool openRequest(const wchar_t* verb, const wchar_t* host, const wchar_t* path, INTERNET_PORT port,
                     DWORD flags);
    // headersLength 0xFFFFFFFF: up to the terminator. No optional buffer but an optional length starts a
    // streamed send.
    bool send(const wchar_t* headers, DWORD headersLength, void* optional, DWORD optionalLength);
    DWORD queryNumber(DWORD infoLevel, DWORD fallback);
    bool queryText(DWORD infoLevel, std::wstring& text, DWORD index);
    // Each response header after the status line: the name and the value cut of blanks at both ends.
    typedef bool (*HeaderCallback)(const std::wstring& name, const std::wstring& value, void* context);
    bool forEachResponseHeader(HeaderCallback callback, void* context);
    void closeRequest();

    HINTERNET requestHandle() const { return _request; }

    // Every send takes the synchronous road's limits (NetLimits.h) as they are then.

private:
    HINTERNET* _session;
    HINTERNET _connection = nullptr;
    HINTERNET _request = nullptr;
    uint32_t _sendPending = 0;
};
