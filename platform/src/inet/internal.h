// Shared inside the inet area: the handle objects, the curl transfer behind a request, URL helpers and
// the cookie jar.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/inet.h"

typedef void CURL;
typedef void CURLM;

namespace platform::inet {

using HeaderLines = std::vector<std::pair<std::string, std::string>>;

struct Timeouts {
    DWORD connectMs = KIVO_INTERNET_DEFAULT_CONNECT_TIMEOUT;
    DWORD sendMs = KIVO_INTERNET_DEFAULT_SEND_TIMEOUT;
    DWORD receiveMs = KIVO_INTERNET_DEFAULT_RECEIVE_TIMEOUT;
    DWORD minRateBytesPerSecond = 0; // 0: no minimum rate
    DWORD minRateWindowMs = 0;
    DWORD deadlineMs = 0; // 0: no deadline
};

// What one HTTP exchange needs.
struct TransferPlan {
    std::string url; // absolute, UTF-8, already escaped for the wire
    std::string method = "GET";
    std::string agent;
    std::string referrer;
    bool http10 = false;
    bool followRedirects = true;
    bool sendCookies = true;
    HeaderLines headers; // extra request headers, in order
    std::string body;    // request body (for verbs that carry one)
    Timeouts timeouts;
};

// One curl easy handle on its own multi handle, driven by whichever thread calls. The body is pulled:
// bytes wait in a bounded buffer and the transfer pauses while the buffer is full.
class Transfer {
public:
    Transfer();
    ~Transfer();
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    // Sends the request and waits for the final answer's headers. aborted is asked between waits.
    bool start(const TransferPlan& plan, const std::atomic<bool>* const* abortFlags, DWORD& error);
    // Up to n bytes, blocking until n arrived or the body ended; false (with error) on a failure once the
    // bytes before it have been handed out.
    bool read(uint8_t* out, DWORD n, DWORD& got, DWORD& error);
    // Interrupts a wait in progress (any thread).
    void wakeup();

    long status() const { return _status; }
    const std::string& statusLine() const { return _statusLine; }
    const HeaderLines& headers() const { return _headers; }

private:
    friend struct TransferCallbacks;
    enum class Until { Headers, Data };
    bool drive(Until until, size_t want, DWORD& error);
    // Whether the slow-server limits are broken now (ERROR_INTERNET_TIMEOUT).
    bool tooSlow(uint64_t nowMs);
    // A final answer's Content-Length headers: each a number that fits, and all the same.
    bool lengthsAgree() const;
    bool aborted() const;
    // How much body may wait unread before the transfer pauses: the usual bound, or the read in progress.
    size_t bufferLimit() const;

    CURL* _easy = nullptr;
    CURLM* _multi = nullptr;
    void* _headerList = nullptr; // curl_slist*
    const std::atomic<bool>* const* _abortFlags = nullptr;
    Timeouts _timeouts;
    std::string _url;
    bool _sendCookies = true;
    bool _followRedirects = true;

    // answer
    bool _headersDone = false;
    bool _blockHasLocation = false;
    long _status = 0;
    std::string _statusLine;
    HeaderLines _headers;
    std::string _body;     // bytes not yet read, from _bodyStart
    size_t _bodyStart = 0; // consumed prefix of _body
    bool _paused = false;
    size_t _wanted = 0; // the size of the read in progress
    bool _finished = false;
    int _result = 0; // CURLcode once finished
    uint64_t _lastActivityMs = 0;
    uint64_t _startMs = 0;
    uint64_t _received = 0; // header and body bytes, for the minimum rate
    uint64_t _rateWindowStartMs = 0, _rateWindowStartBytes = 0;
    bool _badLength = false;
    bool _timedOut = false;
    int64_t _lastDown = -1, _lastUp = -1;
    bool _uploading = false;
};

// ---- handles ------------------------------------------------------------------------------------------
enum class HandleKind { Session, Connection, Request };

class Handle {
public:
    explicit Handle(HandleKind kind, std::shared_ptr<Handle> parent);
    virtual ~Handle() = default;

    const HandleKind kind;
    const std::shared_ptr<Handle> parent;
    std::atomic<bool> closed{false};
    std::mutex lock; // the handle's options and state
    Timeouts timeouts;
    DWORD maxConnsPerServer = 2;
    DWORD maxConnsPerServer10 = 4;

    // The closed flags of this handle and its ancestors, null-terminated (for the transfer's waits).
    const std::atomic<bool>* const* abortFlags() const { return _abortFlags; }

private:
    const std::atomic<bool>* _abortFlags[4] = {};
};

class Session : public Handle {
public:
    Session() : Handle(HandleKind::Session, nullptr) {}
    std::string agent;
};

class Connection : public Handle {
public:
    explicit Connection(std::shared_ptr<Handle> session)
        : Handle(HandleKind::Connection, std::move(session)) {}
    std::wstring host;
    INTERNET_PORT port = 0;
    DWORD service = INTERNET_SERVICE_HTTP;
};

class Request : public Handle {
public:
    explicit Request(std::shared_ptr<Handle> parent) : Handle(HandleKind::Request, std::move(parent)) {}
    std::mutex callLock; // one call at a time uses the transfer
    TransferPlan plan;
    std::unique_ptr<Transfer> transfer; // once sent
    bool sent = false;
    // HttpSendRequestExW's announced body and what the buffers record carried.
    bool streamPending = false;
    DWORD streamTotal = 0;
};

HINTERNET addHandle(std::shared_ptr<Handle> handle);
std::shared_ptr<Handle> findHandle(HINTERNET handle);
template <class T> std::shared_ptr<T> findAs(HINTERNET handle) {
    return std::dynamic_pointer_cast<T>(findHandle(handle));
}
Session* sessionOf(Handle& handle);

// ---- URLs ---------------------------------------------------------------------------------------------
struct UrlParts {
    INTERNET_SCHEME scheme = INTERNET_SCHEME_UNKNOWN;
    std::wstring schemeText, user, password, host, path, extra; // extra: "?..." and "#...", when split
    INTERNET_PORT port = 0;
    bool explicitPort = false;
    // Offsets into the cracked text, for the pointer form of InternetCrackUrlW.
    size_t schemePos = 0, userPos = 0, passwordPos = 0, hostPos = 0, pathPos = 0, extraPos = 0;
};
// false when there is no "scheme:" or an authority-based URL has no host or a bad port.
bool parseUrl(const std::wstring& url, UrlParts& parts);
INTERNET_PORT defaultPort(INTERNET_SCHEME scheme);
// UTF-8 with everything a request line cannot carry percent-encoded (existing escapes stay).
std::string wireUrl(const std::wstring& url);
std::string narrow(const std::wstring& text); // UTF-8
std::wstring widen(const std::string& text);  // from UTF-8
bool equalsNoCase(const std::string& a, const std::string& b);
// Sets the last error and answers FALSE.
BOOL failWith(DWORD error);
// A terminated copy into a buffer of *length characters; *length becomes the characters written, or on a
// short buffer (ERROR_INSUFFICIENT_BUFFER) the size needed with the terminator.
BOOL copyWideOut(const std::wstring& text, LPWSTR buffer, LPDWORD length);
std::string trim(const std::string& text);

// ---- cookies ------------------------------------------------------------------------------------------
// Stores a cookie given as a Set-Cookie value for a request to url; false when refused.
bool storeCookie(const std::string& url, const std::string& setCookie);
// The Cookie header value for a request to url ("" when none); only cookies named name when given.
std::string cookieHeaderFor(const std::string& url, const std::string* name = nullptr);
void clearCookies();

} // namespace platform::inet
