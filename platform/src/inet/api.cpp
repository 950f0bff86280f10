// The handle table and the handset's internet calls on top of the transfers.
#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "internal.h"
#include "platform/kernel.h"

namespace platform::inet {
namespace {

// Never destroyed: the pool's workers may still close handles while the process runs its exit handlers.
std::mutex& gTableMutex = *new std::mutex;
// Holds one reference for each open handle, keyed by the number the caller sees; guarded by
// gTableMutex. Calls copy the reference out, so erasing an entry does not destroy an object that
// is still in use.
std::unordered_map<uintptr_t, std::shared_ptr<Handle>>& gTable =
    *new std::unordered_map<uintptr_t, std::shared_ptr<Handle>>;
// Read and advanced under gTableMutex in addHandle.
uintptr_t gNextHandle = 0x1C0000; // never reused within a run

// "Name: value" lines separated by CR LF (or LF); blank lines are skipped.
HeaderLines parseHeaderBlock(const std::wstring& block) {
    HeaderLines lines;
    const std::string text = narrow(block);
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string line = trim(text.substr(pos, end - pos));
        // Without a final line break end is the text's size, so pos moves past it and the loop
        // ends.
        pos = end + 1;
        const size_t colon = line.find(':');
        // A line with no colon or with nothing before it is dropped without an error; the other
        // lines of the block still count.
        if (line.empty() || colon == std::string::npos || colon == 0) {
            continue;
        }
        lines.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
    }
    return lines;
}

// A length of 0xFFFFFFFF means the text ends at its terminator; with another length exactly that
// many characters are taken and no terminator is needed. Null headers give an empty block whatever
// the length.
std::wstring blockText(LPCWSTR headers, DWORD length) {
    if (!headers) {
        return std::wstring();
    }
    return length == 0xFFFFFFFF ? std::wstring(headers) : std::wstring(headers, length);
}

// Runs the exchange of a prepared request; the request's call lock is held.
bool send(Request& request) {
    // A request can be sent once. The flag is set before the transfer starts, so a failed exchange
    // uses the request up too and another try needs a new handle.
    if (request.sent) {
        return failWith(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    }
    {
        // InternetSetOptionW writes the timeouts under this lock without taking the call lock, so
        // they are copied here under the same one. Options set on the request after this point do
        // not reach the plan.
        std::lock_guard<std::mutex> guard(request.lock);
        request.plan.timeouts = request.timeouts;
    }
    auto transfer = std::make_unique<Transfer>();
    DWORD error = 0;
    request.sent = true;
    const bool ok = transfer->start(request.plan, request.abortFlags(), error);
    // Stored even when the start failed, so the transfer stays with the request and goes when the
    // request does.
    request.transfer = std::move(transfer);
    return ok || failWith(error);
}

// Finds the header's occurrence number index, counted from 0. The count moves on name matches
// alone: with two Set-Cookie lines among others, index 1 gives the second one. The pointer leads
// into the list and is valid while that list stays unchanged.
const std::string* headerValue(const HeaderLines& headers, const std::string& name, DWORD index) {
    DWORD seen = 0;
    for (const auto& [n, v] : headers) {
        if (equalsNoCase(n, name) && seen++ == index) {
            return &v;
        }
    }
    return nullptr;
}

// Null means the level has no plain header name, and HttpQueryInfoW refuses it. The status,
// version, raw and custom levels are handled there before this is asked.
const char* headerNameOf(DWORD level) {
    switch (level) {
    case HTTP_QUERY_MIME_VERSION:
        return "MIME-Version";
    case HTTP_QUERY_CONTENT_TYPE:
        return "Content-Type";
    case HTTP_QUERY_CONTENT_TRANSFER_ENCODING:
        return "Content-Transfer-Encoding";
    case HTTP_QUERY_CONTENT_ID:
        return "Content-ID";
    case HTTP_QUERY_CONTENT_DESCRIPTION:
        return "Content-Description";
    case HTTP_QUERY_CONTENT_LENGTH:
        return "Content-Length";
    case HTTP_QUERY_CONTENT_LANGUAGE:
        return "Content-Language";
    case HTTP_QUERY_ALLOW:
        return "Allow";
    case HTTP_QUERY_PUBLIC:
        return "Public";
    case HTTP_QUERY_DATE:
        return "Date";
    case HTTP_QUERY_EXPIRES:
        return "Expires";
    case HTTP_QUERY_LAST_MODIFIED:
        return "Last-Modified";
    case HTTP_QUERY_CONNECTION:
        return "Connection";
    case HTTP_QUERY_CONTENT_ENCODING:
        return "Content-Encoding";
    case HTTP_QUERY_LOCATION:
        return "Location";
    case HTTP_QUERY_SERVER:
        return "Server";
    case HTTP_QUERY_SET_COOKIE:
        return "Set-Cookie";
    case HTTP_QUERY_CACHE_CONTROL:
        return "Cache-Control";
    case HTTP_QUERY_ETAG:
        return "ETag";
    case HTTP_QUERY_TRANSFER_ENCODING:
        return "Transfer-Encoding";
    default:
        return nullptr;
    }
}

// Lengths are in bytes. A null or short buffer gets the size needed with the terminator; a success
// reports the size without it. "OK" needs room for 3 wchar_t and then reports 2.
BOOL answerText(const std::string& utf8, LPVOID buffer, LPDWORD length) {
    const std::wstring text = widen(utf8);
    const DWORD need = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
    if (!buffer || *length < need) {
        *length = need;
        return failWith(ERROR_INSUFFICIENT_BUFFER);
    }
    std::memcpy(buffer, text.c_str(), need);
    *length = need - sizeof(wchar_t);
    return TRUE;
}

// Parses before it looks at the buffer, so a value that is no number fails as an invalid header
// even when the caller just asks for the size.
BOOL answerNumber(const std::string& text, LPVOID buffer, LPDWORD length) {
    const std::string digits = trim(text);
    // Ten digits are enough for the largest DWORD and keep strtoull far from overflowing. Signs
    // are refused, so "-1" does not wrap to a large number.
    if (digits.empty() || digits.size() > 10 || digits.find_first_not_of("0123456789") != std::string::npos) {
        return failWith(ERROR_HTTP_INVALID_HEADER);
    }
    const unsigned long long value = std::strtoull(digits.c_str(), nullptr, 10);
    // Ten digits can still be too large: 4294967295 passes, 4294967296 does not.
    if (value > 0xFFFFFFFFULL) {
        return failWith(ERROR_HTTP_INVALID_HEADER);
    }
    if (!buffer || *length < sizeof(DWORD)) {
        *length = sizeof(DWORD);
        return failWith(ERROR_INSUFFICIENT_BUFFER);
    }
    const DWORD number = static_cast<DWORD>(value);
    // Copied bytewise because the caller's buffer need not be aligned for a DWORD.
    std::memcpy(buffer, &number, sizeof number);
    *length = sizeof(DWORD);
    return TRUE;
}

} // namespace

// Gathers the closed flags that cancel work on this handle: its own first, then those of its
// parent and grandparent, three at the most. Closing a session therefore also stops a request
// opened below one of its connections. The raw pointers stay valid because parent keeps the whole
// chain alive.
Handle::Handle(HandleKind kind, std::shared_ptr<Handle> parent) : kind(kind), parent(std::move(parent)) {
    int n = 0;
    _abortFlags[n++] = &closed;
    // The parameter of the same name has been moved from, so the member has to be read through
    // this.
    for (Handle* p = this->parent.get(); p && n < 3; p = p->parent.get()) {
        _abortFlags[n++] = &p->closed;
    }
    // Settings are copied once, at creation. A later change on the parent reaches children opened
    // after it, not those that already exist.
    if (this->parent) {
        std::lock_guard<std::mutex> guard(this->parent->lock);
        timeouts = this->parent->timeouts;
        maxConnsPerServer = this->parent->maxConnsPerServer;
        maxConnsPerServer10 = this->parent->maxConnsPerServer10;
    }
}

// Takes over a reference and gives out a number, not the object's address, so a handle used after
// its close fails the lookup and reaches no freed memory.
HINTERNET addHandle(std::shared_ptr<Handle> handle) {
    std::lock_guard<std::mutex> guard(gTableMutex);
    const uintptr_t value = gNextHandle++;
    gTable.emplace(value, std::move(handle));
    return reinterpret_cast<HINTERNET>(value);
}

// Returns a reference of its own, so the object outlives a close by another thread while the call
// that looked it up is running.
std::shared_ptr<Handle> findHandle(HINTERNET handle) {
    std::lock_guard<std::mutex> guard(gTableMutex);
    auto found = gTable.find(reinterpret_cast<uintptr_t>(handle));
    return found == gTable.end() ? nullptr : found->second;
}

// Climbs to the root of the parent chain; null if that root is not a session. The result is
// borrowed and lives as long as the handle passed in.
Session* sessionOf(Handle& handle) {
    Handle* h = &handle;
    while (h->parent) {
        h = h->parent.get();
    }
    return dynamic_cast<Session*>(h);
}

} // namespace platform::inet

using namespace platform::inet;

// Counts table entries, not live objects: a closed handle is gone from the count even while a call
// still holds its object.
int platform::openInternetHandleCount() {
    std::lock_guard<std::mutex> guard(gTableMutex);
    return static_cast<int>(gTable.size());
}

HINTERNET InternetOpenW(LPCWSTR agent, DWORD accessType, LPCWSTR proxy, LPCWSTR proxyBypass, DWORD flags) {
    if (accessType == INTERNET_OPEN_TYPE_PROXY) {
        SetLastError(ERROR_NOT_SUPPORTED); // no proxy is ever used here
        return nullptr;
    }
    auto session = std::make_shared<Session>();
    session->agent = agent ? narrow(agent) : std::string();
    return addHandle(session);
}

// Closing removes just this entry. Children keep their own entries and must be closed themselves,
// though the flag set here already cancels their work.
BOOL InternetCloseHandle(HINTERNET handle) {
    std::shared_ptr<Handle> h;
    {
        std::lock_guard<std::mutex> guard(gTableMutex);
        auto found = gTable.find(reinterpret_cast<uintptr_t>(handle));
        if (found == gTable.end()) {
            return failWith(ERROR_INVALID_HANDLE);
        }
        // The reference is moved out before the erase, so if it is the last one the object is
        // destroyed after gTableMutex has been released.
        h = std::move(found->second);
        gTable.erase(found);
    }
    // A call in progress on this handle or on a child sees the flag within one poll slice and fails as
    // cancelled; the objects go when the last call holding them returns.
    h->closed = true;
    return TRUE;
}

// Opens and sends in one call, with the request hanging directly under the session and no
// connection between them. The checks run in order of session, URL and scheme, and each leaves its
// own error before anything is created.
HINTERNET InternetOpenUrlW(HINTERNET sessionHandle, LPCWSTR url, LPCWSTR headers, DWORD headersLength,
                           DWORD flags, DWORD_PTR context) {
    auto session = findAs<Session>(sessionHandle);
    if (!session) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    UrlParts parts;
    if (!url || !parseUrl(url, parts)) {
        SetLastError(ERROR_INTERNET_INVALID_URL);
        return nullptr;
    }
    if (parts.scheme != INTERNET_SCHEME_HTTP && parts.scheme != INTERNET_SCHEME_HTTPS) {
        SetLastError(ERROR_INTERNET_UNRECOGNIZED_SCHEME);
        return nullptr;
    }
    auto request = std::make_shared<Request>(session);
    request->plan.url = wireUrl(url);
    request->plan.agent = session->agent;
    request->plan.headers = parseHeaderBlock(blockText(headers, headersLength));
    request->plan.followRedirects = !(flags & INTERNET_FLAG_NO_AUTO_REDIRECT);
    request->plan.sendCookies = !(flags & INTERNET_FLAG_NO_COOKIES);
    // The handle enters the table before the exchange, so each failure after this line has to take
    // it out again.
    HINTERNET handle = addHandle(request);
    std::lock_guard<std::mutex> call(request->callLock);
    if (!send(*request)) {
        // Saved across the close so the caller sees why the exchange failed.
        const DWORD error = GetLastError();
        InternetCloseHandle(handle);
        SetLastError(error);
        return nullptr;
    }
    return handle;
}

// Touches no network: it records host and port for the requests opened below it. A port left as
// INTERNET_INVALID_PORT_NUMBER is kept as it is, because the default depends on the secure flag of
// each request.
HINTERNET InternetConnectW(HINTERNET sessionHandle, LPCWSTR serverName, INTERNET_PORT serverPort,
                           LPCWSTR userName, LPCWSTR password, DWORD service, DWORD flags,
                           DWORD_PTR context) {
    auto session = findAs<Session>(sessionHandle);
    if (!session) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (service != INTERNET_SERVICE_HTTP) {
        SetLastError(ERROR_INTERNET_UNRECOGNIZED_SCHEME);
        return nullptr;
    }
    if (!serverName || !*serverName) {
        SetLastError(ERROR_INTERNET_INVALID_URL);
        return nullptr;
    }
    auto connection = std::make_shared<Connection>(session);
    connection->host = serverName;
    connection->port = serverPort;
    connection->service = service;
    return addHandle(connection);
}

// Options take effect at two moments: children copy them when they are created, and a request
// hands its timeouts to the transfer when it is sent.
BOOL InternetSetOptionW(HINTERNET handle, DWORD option, LPVOID buffer, DWORD bufferLength) {
    auto h = findHandle(handle);
    if (!h) {
        return failWith(ERROR_INVALID_HANDLE);
    }
    // Checks the option before the buffer, so an unknown one is reported as such even with a bad
    // buffer. It also decides which options may reach the second switch.
    switch (option) {
    case INTERNET_OPTION_CONNECT_TIMEOUT:
    case INTERNET_OPTION_SEND_TIMEOUT:
    case INTERNET_OPTION_RECEIVE_TIMEOUT:
    case INTERNET_OPTION_DATA_SEND_TIMEOUT:
    case INTERNET_OPTION_DATA_RECEIVE_TIMEOUT:
    case INTERNET_OPTION_MAX_CONNS_PER_SERVER:
    case INTERNET_OPTION_MAX_CONNS_PER_1_0_SERVER:
    case KIVO_INTERNET_OPTION_MIN_RATE:
    case KIVO_INTERNET_OPTION_MIN_RATE_WINDOW:
    case KIVO_INTERNET_OPTION_DEADLINE:
        break;
    default:
        return failWith(ERROR_INTERNET_INVALID_OPTION);
    }
    if (!buffer || bufferLength < sizeof(DWORD)) {
        return failWith(ERROR_INTERNET_BAD_OPTION_LENGTH);
    }
    DWORD value;
    std::memcpy(&value, buffer, sizeof value);
    std::lock_guard<std::mutex> guard(h->lock);
    switch (option) {
    case INTERNET_OPTION_CONNECT_TIMEOUT:
        h->timeouts.connectMs = value;
        break;
    case INTERNET_OPTION_SEND_TIMEOUT:
    // Both send options share one field, as both receive options do below, so the one set last
    // wins.
    case INTERNET_OPTION_DATA_SEND_TIMEOUT:
        h->timeouts.sendMs = value;
        break;
    case INTERNET_OPTION_RECEIVE_TIMEOUT:
    case INTERNET_OPTION_DATA_RECEIVE_TIMEOUT:
        h->timeouts.receiveMs = value;
        break;
    case INTERNET_OPTION_MAX_CONNS_PER_SERVER:
        h->maxConnsPerServer = value;
        break;
    case KIVO_INTERNET_OPTION_MIN_RATE:
        h->timeouts.minRateBytesPerSecond = value;
        break;
    case KIVO_INTERNET_OPTION_MIN_RATE_WINDOW:
        h->timeouts.minRateWindowMs = value;
        break;
    case KIVO_INTERNET_OPTION_DEADLINE:
        h->timeouts.deadlineMs = value;
        break;
    // Stands for INTERNET_OPTION_MAX_CONNS_PER_1_0_SERVER, the one option the first switch lets
    // through without a case here. An option added up there and forgotten here would overwrite
    // this field.
    default:
        h->maxConnsPerServer10 = value;
        break;
    }
    return TRUE;
}

BOOL InternetQueryOptionW(HINTERNET handle, DWORD option, LPVOID buffer, LPDWORD bufferLength) {
    auto h = findHandle(handle);
    if (!h) {
        return failWith(ERROR_INVALID_HANDLE);
    }
    if (!bufferLength) {
        return failWith(ERROR_INVALID_PARAMETER);
    }
    DWORD value = 0;
    {
        // The lock covers just the read of the field; the caller's buffer is filled from the local
        // copy after it is released.
        std::lock_guard<std::mutex> guard(h->lock);
        switch (option) {
        case INTERNET_OPTION_CONNECT_TIMEOUT:
            value = h->timeouts.connectMs;
            break;
        case INTERNET_OPTION_SEND_TIMEOUT:
        case INTERNET_OPTION_DATA_SEND_TIMEOUT:
            value = h->timeouts.sendMs;
            break;
        case INTERNET_OPTION_RECEIVE_TIMEOUT:
        case INTERNET_OPTION_DATA_RECEIVE_TIMEOUT:
            value = h->timeouts.receiveMs;
            break;
        case INTERNET_OPTION_MAX_CONNS_PER_SERVER:
            value = h->maxConnsPerServer;
            break;
        case INTERNET_OPTION_MAX_CONNS_PER_1_0_SERVER:
            value = h->maxConnsPerServer10;
            break;
        case KIVO_INTERNET_OPTION_MIN_RATE:
            value = h->timeouts.minRateBytesPerSecond;
            break;
        case KIVO_INTERNET_OPTION_MIN_RATE_WINDOW:
            value = h->timeouts.minRateWindowMs;
            break;
        case KIVO_INTERNET_OPTION_DEADLINE:
            value = h->timeouts.deadlineMs;
            break;
        default:
            return failWith(ERROR_INTERNET_INVALID_OPTION);
        }
    }
    if (!buffer || *bufferLength < sizeof(DWORD)) {
        *bufferLength = sizeof(DWORD);
        return failWith(ERROR_INSUFFICIENT_BUFFER);
    }
    std::memcpy(buffer, &value, sizeof value);
    *bufferLength = sizeof(DWORD);
    return TRUE;
}

HINTERNET HttpOpenRequestW(HINTERNET connectionHandle, LPCWSTR verb, LPCWSTR objectName, LPCWSTR version,
                           LPCWSTR referrer, LPCWSTR* acceptTypes, DWORD flags, DWORD_PTR context) {
    auto connection = findAs<Connection>(connectionHandle);
    if (!connection) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    const bool secure = (flags & INTERNET_FLAG_SECURE) != 0;
    std::wstring host = connection->host;
    // A colon in the host means an IPv6 literal. It needs brackets or its colons would run into
    // the port: "::1" becomes "[::1]", and a host already in brackets is left alone.
    if (host.find(L':') != std::wstring::npos && host[0] != L'[') {
        host = L"[" + host + L"]";
    }
    INTERNET_PORT port = connection->port;
    if (port == INTERNET_INVALID_PORT_NUMBER) {
        port = secure ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT;
    }
    std::wstring path = objectName && *objectName ? objectName : L"/";
    if (path[0] != L'/') {
        path = L"/" + path;
    }

    auto request = std::make_shared<Request>(connection);
    TransferPlan& plan = request->plan;
    plan.url = wireUrl((secure ? L"https://" : L"http://") + host + L":" + std::to_wstring(port) + path);
    plan.method = verb && *verb ? narrow(verb) : "GET";
    // An exact comparison: another spelling or a null version leaves http10 false.
    plan.http10 = version && std::wstring(version) == L"HTTP/1.0";
    if (referrer) {
        plan.referrer = narrow(referrer);
    }
    if (Session* session = sessionOf(*request)) {
        plan.agent = session->agent;
    }
    plan.followRedirects = !(flags & INTERNET_FLAG_NO_AUTO_REDIRECT);
    plan.sendCookies = !(flags & INTERNET_FLAG_NO_COOKIES);
    // The array ends with a null pointer. Its entries become a single header: "text/html" and
    // "image/png" give "text/html, image/png".
    if (acceptTypes && acceptTypes[0]) {
        std::string accept;
        for (LPCWSTR* t = acceptTypes; *t; ++t) {
            accept += (accept.empty() ? "" : ", ") + narrow(*t);
        }
        plan.headers.emplace_back("Accept", accept);
    }
    return addHandle(request);
}

BOOL HttpAddRequestHeadersW(HINTERNET requestHandle, LPCWSTR headers, DWORD headersLength, DWORD modifiers) {
    auto request = findAs<Request>(requestHandle);
    if (!request) {
        return failWith(ERROR_INVALID_HANDLE);
    }
    if (!headers) {
        return failWith(ERROR_INVALID_PARAMETER);
    }
    // Held for the whole edit, so a send on another thread cannot start halfway through the list.
    std::lock_guard<std::mutex> call(request->callLock);
    if (request->sent) {
        return failWith(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    }
    HeaderLines& list = request->plan.headers;
    // A refused line does not stop the others: they are still added, and the call then fails with
    // the header-exists error.
    bool allAdded = true;
    for (auto& line : parseHeaderBlock(blockText(headers, headersLength))) {
        const std::string& name = line.first;
        std::string& value = line.second;
        auto same = std::find_if(list.begin(), list.end(),
                                 [&name](const auto& h) { return equalsNoCase(h.first, name); });
        // Replace is tested first, then add-if-new, then coalesce, so the earlier flag wins when
        // several are given. Without a flag, or when no line of that name exists yet, the header
        // is appended.
        if (modifiers & HTTP_ADDREQ_FLAG_REPLACE) {
            if (same != list.end()) {
                list.erase(same);
            }
            // Replacing with an empty value just removes the old line. A new value goes to the end
            // of the list, not to the old place.
            if (!value.empty()) {
                list.emplace_back(name, value);
            }
        } else if ((modifiers & HTTP_ADDREQ_FLAG_ADD_IF_NEW) && same != list.end()) {
            allAdded = false;
        } else if ((modifiers & HTTP_ADDREQ_FLAG_COALESCE) && same != list.end()) {
            // Joins into the existing line: "Accept: a" and a new "b" become "a, b".
            same->second += ", " + value;
        } else {
            list.emplace_back(name, value);
        }
    }
    return allAdded || failWith(ERROR_HTTP_HEADER_ALREADY_EXISTS);
}

BOOL HttpSendRequestW(HINTERNET requestHandle, LPCWSTR headers, DWORD headersLength, LPVOID optional,
                      DWORD optionalLength) {
    auto request = findAs<Request>(requestHandle);
    if (!request) {
        return failWith(ERROR_INVALID_HANDLE);
    }
    std::lock_guard<std::mutex> call(request->callLock);
    // These lines are appended as they are, without the look for an equal name that
    // HttpAddRequestHeadersW makes.
    if (headers) {
        for (auto& line : parseHeaderBlock(blockText(headers, headersLength))) {
            request->plan.headers.push_back(std::move(line));
        }
    }
    // An empty body here leaves one already in the plan untouched.
    if (optional && optionalLength) {
        request->plan.body.assign(static_cast<const char*>(optional), optionalLength);
    }
    return send(*request);
}

// Stores headers, first body part and announced size; nothing is sent until HttpEndRequestW. The
// two calls form a pair, and streamPending marks the time between them.
BOOL HttpSendRequestExW(HINTERNET requestHandle, LPINTERNET_BUFFERSW buffersIn,
                        LPINTERNET_BUFFERSW buffersOut, DWORD flags, DWORD_PTR context) {
    auto request = findAs<Request>(requestHandle);
    if (!request) {
        return failWith(ERROR_INVALID_HANDLE);
    }
    std::lock_guard<std::mutex> call(request->callLock);
    // Refuses a second start before HttpEndRequestW as well as a request that has been sent.
    if (request->sent || request->streamPending) {
        return failWith(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    }
    if (buffersIn) {
        if (buffersIn->lpcszHeader) {
            for (auto& line :
                 parseHeaderBlock(blockText(buffersIn->lpcszHeader, buffersIn->dwHeadersLength))) {
                request->plan.headers.push_back(std::move(line));
            }
        }
        if (buffersIn->lpvBuffer && buffersIn->dwBufferLength) {
            request->plan.body.assign(static_cast<const char*>(buffersIn->lpvBuffer),
                                      buffersIn->dwBufferLength);
        }
        request->streamTotal = buffersIn->dwBufferTotal;
    }
    request->streamPending = true;
    return TRUE;
}

BOOL HttpEndRequestW(HINTERNET requestHandle, LPINTERNET_BUFFERSW buffersOut, DWORD flags,
                     DWORD_PTR context) {
    auto request = findAs<Request>(requestHandle);
    if (!request) {
        return failWith(ERROR_INVALID_HANDLE);
    }
    std::lock_guard<std::mutex> call(request->callLock);
    if (!request->streamPending) {
        return failWith(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    }
    // Cleared before the size check, so a failed end also closes the pair. That failure leaves
    // sent false, and HttpSendRequestExW may start again.
    request->streamPending = false;
    // With 100 bytes announced and 40 in the body the call fails; a body as long as announced, or
    // longer, is sent.
    if (request->streamTotal > request->plan.body.size()) {
        return failWith(ERROR_INTERNET_INCORRECT_HANDLE_STATE); // the announced body never came
    }
    return send(*request);
}

// Status, version and raw headers are built from the transfer and share the ending below the
// switch, except the zero-separated form, which answers in place. Named headers go through the
// default case, where index picks among repeated lines.
BOOL HttpQueryInfoW(HINTERNET requestHandle, DWORD infoLevel, LPVOID buffer, LPDWORD bufferLength,
                    LPDWORD index) {
    auto request = findAs<Request>(requestHandle);
    if (!request) {
        return failWith(ERROR_INVALID_HANDLE);
    }
    if (!bufferLength) {
        return failWith(ERROR_INVALID_PARAMETER);
    }
    std::lock_guard<std::mutex> call(request->callLock);
    // Set by the first send; before that there is no answer to query.
    if (!request->transfer) {
        return failWith(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    }
    if (infoLevel & (HTTP_QUERY_FLAG_REQUEST_HEADERS | HTTP_QUERY_FLAG_SYSTEMTIME)) {
        return failWith(ERROR_HTTP_INVALID_QUERY_REQUEST);
    }
    const bool number = (infoLevel & HTTP_QUERY_FLAG_NUMBER) != 0;
    const DWORD level = infoLevel & HTTP_QUERY_HEADER_MASK;
    const Transfer& t = *request->transfer;
    const DWORD wanted = index ? *index : 0;

    std::string text;
    switch (level) {
    case HTTP_QUERY_STATUS_CODE:
        text = std::to_string(t.status());
        break;
    case HTTP_QUERY_STATUS_TEXT: {
        const std::string& line = t.statusLine();
        // The text follows the second space: "HTTP/1.1 404 Not Found" gives "Not Found". A line
        // without a second space, such as "HTTP/1.1 200", gives an empty string.
        const size_t first = line.find(' ');
        const size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
        text = second == std::string::npos ? std::string() : line.substr(second + 1);
        break;
    }
    case HTTP_QUERY_VERSION:
        text = t.statusLine().substr(0, t.statusLine().find(' '));
        break;
    case HTTP_QUERY_RAW_HEADERS_CRLF:
    case HTTP_QUERY_RAW_HEADERS: {
        // The zero needs the count constructor, since a "\0" literal would convert to an empty
        // string.
        const std::string separator = level == HTTP_QUERY_RAW_HEADERS_CRLF ? "\r\n" : std::string(1, '\0');
        text = t.statusLine() + separator;
        for (const auto& [name, value] : t.headers()) {
            text += name + ":" + value + separator;
        }
        // The extra separator ends the list: a blank line in the CR LF form, an empty string in
        // the other.
        text += separator;
        if (level == HTTP_QUERY_RAW_HEADERS) {
            // Terminated strings one after the other, then an empty one: answer the bytes as they are.
            const std::wstring wide = widen(text);
            const DWORD need = static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t));
            if (!buffer || *bufferLength < need) {
                *bufferLength = need;
                return failWith(ERROR_INSUFFICIENT_BUFFER);
            }
            std::memcpy(buffer, wide.data(), wide.size() * sizeof(wchar_t));
            static_cast<wchar_t*>(buffer)[wide.size()] = 0;
            *bufferLength = need - sizeof(wchar_t);
            return TRUE;
        }
        break;
    }
    default: {
        std::string name;
        // For a custom header the buffer carries the name in and the value out, so the name is
        // copied before the answer overwrites it. That is why a null buffer is an error here and
        // not a question for the size.
        if (level == HTTP_QUERY_CUSTOM) {
            if (!buffer) {
                return failWith(ERROR_INVALID_PARAMETER);
            }
            name = narrow(static_cast<const wchar_t*>(buffer));
        } else if (const char* known = headerNameOf(level)) {
            name = known;
        } else {
            return failWith(ERROR_HTTP_INVALID_QUERY_REQUEST);
        }
        const std::string* value = headerValue(t.headers(), name, wanted);
        if (!value) {
            return failWith(ERROR_HTTP_HEADER_NOT_FOUND);
        }
        text = trim(*value);
        const BOOL ok =
            number ? answerNumber(text, buffer, bufferLength) : answerText(text, buffer, bufferLength);
        // Advances on success alone, so a retry with a larger buffer gets the same line. Calling
        // again until ERROR_HTTP_HEADER_NOT_FOUND walks through all lines of a name.
        if (ok && index) {
            ++*index;
        }
        return ok;
    }
    }
    // Reached by the levels that have one answer; an index above 0 asks for a second one.
    if (wanted > 0) {
        return failWith(ERROR_HTTP_HEADER_NOT_FOUND);
    }
    return number ? answerNumber(text, buffer, bufferLength) : answerText(text, buffer, bufferLength);
}

// The count is zeroed before the other checks, so each later failure leaves the caller with 0
// bytes.
BOOL InternetReadFile(HINTERNET file, LPVOID buffer, DWORD numberOfBytesToRead, LPDWORD numberOfBytesRead) {
    if (!numberOfBytesRead) {
        return failWith(ERROR_INVALID_PARAMETER);
    }
    *numberOfBytesRead = 0;
    auto request = findAs<Request>(file);
    if (!request) {
        return failWith(ERROR_INVALID_HANDLE);
    }
    // A null buffer is accepted when no bytes are asked for.
    if (!buffer && numberOfBytesToRead) {
        return failWith(ERROR_INVALID_PARAMETER);
    }
    // Reads on one request take turns. InternetCloseHandle does not take this lock, so it can
    // cancel a read that is waiting.
    std::lock_guard<std::mutex> call(request->callLock);
    if (!request->transfer) {
        return failWith(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    }
    DWORD got = 0, error = 0;
    if (!request->transfer->read(static_cast<uint8_t*>(buffer), numberOfBytesToRead, got, error)) {
        return failWith(error);
    }
    *numberOfBytesRead = got;
    return TRUE;
}
