#include "foundation/net/HttpJob.h"

#include <memory>
#include <new>
#include <utility>

#include "foundation/core/BasicString.h"
#include "foundation/net/NetError.h"
#include "foundation/net/NetHeaderMap.h"
#include "foundation/net/NetLimits.h"
#include "foundation/net/NetListener.h"
#include "foundation/net/NetResponse.h"
#include "platform/gdi.h"
#include "platform/win.h"

namespace {

HWND gNotifier = nullptr;
bool gNotifierTried = false;

bool endsRun(int32_t kind) {
    return kind == kHttpEventComplete || kind == kHttpEventStopped || kind == kHttpEventOpenFailed ||
           kind == kHttpEventSendFailed || kind == kHttpEventReadFailed;
}

LRESULT notifierProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != kHttpNotifierMessage) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    auto* event = reinterpret_cast<HttpRequest::Event*>(lParam);
    HttpRequest* owner = event ? event->owner : nullptr;
    const int32_t kind = static_cast<int32_t>(wParam);
    if (owner) {
        owner->dispatchEvent(kind, event);
        // A stopped run ends here too: its request would otherwise never be given back.
        if (endsRun(kind)) {
            owner->release();
        }
    } else {
        delete event;
    }
    return 0;
}

void makeNotifier() {
    if (gNotifier || gNotifierTried) {
        return;
    }
    gNotifierTried = true;
    WNDCLASSW wc = {};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = notifierProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = L"HIDDEN_HTTP_NOTIFIER";
    RegisterClassW(&wc);
    gNotifier = CreateWindowExW(0, L"HIDDEN_HTTP_NOTIFIER", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    if (!gNotifier) {
        gNotifierTried = false; // asked again by the next request
    }
}

struct ResponseHeaders {
    static bool add(const std::wstring& name, const std::wstring& value, void* context) {
        BasicString* text = new BasicString(value);
        static_cast<BasicNetHeaderMap*>(context)->set(name.c_str(), text);
        text->release();
        return true;
    }
};

NetResponse* buildResponse(HttpClient& client) {
    NetResponse* response = new NetResponse();
    response->setStatusCode(static_cast<int32_t>(client.queryNumber(HTTP_QUERY_STATUS_CODE, 0)));
    std::wstring type;
    if (!client.queryText(HTTP_QUERY_CONTENT_TYPE, type, 0)) {
        response->release();
        return nullptr;
    }
    BasicString* typeText = new BasicString(type);
    response->setContentType(typeText);
    typeText->release();
    BasicNetHeaderMap* headers = new BasicNetHeaderMap();
    client.forEachResponseHeader(&ResponseHeaders::add, headers);
    response->setHeaders(headers);
    headers->release();
    return response;
}

} // namespace

HttpRequest::Event::~Event() {
    if (response) {
        response->release();
    }
}

bool HttpRequest::dispatchEvent(int32_t kind, Event* event) {
    if (!_listener) {
        delete event;
        return false;
    }
    switch (kind) {
    case kHttpEventComplete:
        _listener->onComplete();
        break;
    case kHttpEventOpenFailed:
    case kHttpEventSendFailed:
    case kHttpEventReadFailed: {
        NetError* error = new NetError();
        _listener->onError(error, kind);
        error->release();
        break;
    }
    case kHttpEventData:
        _listener->onData(event ? event->bytes.get() : nullptr, event ? event->length : 0);
        break;
    case kHttpEventResponse: {
        NetResponse* response = event ? event->response : nullptr;
        if (event) {
            event->response = nullptr;
        }
        _listener->onResponse(response, kind);
        if (response) {
            response->release();
        }
        break;
    }
    default:
        break;
    }
    delete event;
    return endsRun(kind) && kind != kHttpEventStopped;
}

void HttpRequest::postEvent(HttpRequest* request, int32_t kind, Event* event) {
    if (!request || !request->job()) {
        delete event;
        return;
    }
    if (!event) {
        event = new Event();
        event->owner = request;
    }
    if (gNotifier && !IsWindow(gNotifier)) {
        gNotifier = nullptr; // the window went away: events are handed over directly
    }
    if (gNotifier) {
        SendMessageW(gNotifier, kHttpNotifierMessage, static_cast<WPARAM>(kind),
                     reinterpret_cast<LPARAM>(event));
        return;
    }
    request->dispatchEvent(kind, event);
    if (endsRun(kind)) {
        request->release();
    }
}

HttpJob::HttpJob() {
    InitializeCriticalSection(&_lock);
}

HttpJob::~HttpJob() {
    releaseAndClear(_currentRequest);
    stop();
    DeleteCriticalSection(&_lock);
}

HWND HttpJob::notifierWindow() {
    return gNotifier;
}

void HttpJob::setListener(NetListener* listener) {
    if (!listener) {
        return;
    }
    _listener = listener;
    releaseAndClear(_currentRequest);
    _currentRequest = new HttpRequest(listener, this);
}

bool HttpJob::runNow(const wchar_t* url) {
    makeNotifier();
    _url = url ? url : L"";
    run();
    return true;
}

void HttpJob::stop() {
    platform::CriticalSectionGuard guard(&_lock);
    _stopRequested = true;
}

bool HttpJob::stopRequested() {
    platform::CriticalSectionGuard guard(&_lock);
    return _stopRequested;
}

void HttpJob::post(HttpRequest* request, int32_t kind, HttpRequest::Event* event) {
    if (request) {
        HttpRequest::postEvent(request, kind, event);
    } else {
        delete event;
    }
}

void HttpJob::run() {
    // The run owns the request from here; its last event gives it back. Without one the GET still
    // happens, silently. The request's handles are closed before each last event: a listener may start
    // the next run on this job from it.
    HttpRequest* request = _currentRequest;
    _currentRequest = nullptr;
    const std::wstring headerBlock = _headerBlock;
    _headerBlock.clear();

    if (!_client.open(L"GET", _url.c_str(), INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE)) {
        _client.closeRequest();
        post(request, kHttpEventOpenFailed);
        return;
    }
    if (stopRequested()) {
        _client.closeRequest();
        post(request, kHttpEventStopped);
        return;
    }
    if (!headerBlock.empty()) {
        HttpAddRequestHeadersW(_client.requestHandle(), headerBlock.c_str(), 0xFFFFFFFF,
                               HTTP_ADDREQ_FLAG_ADD_IF_NEW);
    }
    if (!_client.send(nullptr, 0xFFFFFFFF, nullptr, 0)) {
        _client.closeRequest();
        post(request, kHttpEventSendFailed);
        return;
    }
    if (stopRequested()) {
        _client.closeRequest();
        post(request, kHttpEventStopped);
        return;
    }
    if (request) {
        HttpRequest::Event* event = new HttpRequest::Event();
        event->owner = request;
        event->response = buildResponse(_client);
        post(request, kHttpEventResponse, event);
    }
    // The body limit of the asynchronous road holds here too: chunks are handed on as they come, so past it
    // the run ends as a failed read, never as a complete answer.
    const uint64_t limit = netLimits().bodyLimitBytes.load();
    if (limit != 0 && _client.queryNumber(HTTP_QUERY_CONTENT_LENGTH, 0) > limit) {
        _client.closeRequest();
        post(request, kHttpEventReadFailed);
        return;
    }
    uint64_t total = 0;
    for (;;) {
        std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kChunkSize]);
        DWORD got = 0;
        const bool ok = buffer && InternetReadFile(_client.requestHandle(), buffer.get(), kChunkSize, &got);
        if (ok && got == 0) {
            _client.closeRequest();
            post(request, kHttpEventComplete);
            return;
        }
        total += got;
        if (!ok || stopRequested() || (limit != 0 && total > limit)) {
            _client.closeRequest();
            post(request, stopRequested() ? kHttpEventStopped : kHttpEventReadFailed);
            return;
        }
        HttpRequest::Event* event = new HttpRequest::Event();
        event->owner = request;
        event->bytes = std::move(buffer);
        event->length = static_cast<int32_t>(got);
        post(request, kHttpEventData, event);
    }
}
