// The synchronous road's GET: HttpJob runs it with an HttpClient on the calling thread and reports what
// happens as events, which reach the listener through the hidden window "HIDDEN_HTTP_NOTIFIER".
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/core/BaseObject.h"
#include "foundation/net/HttpClient.h"
#include "platform/kernel.h"

class NetListener;
class NetResponse;
class HttpJob;

// Event kinds: the first parameter of the notifier message.
enum HttpEventKind : int32_t {
    kHttpEventComplete = 0,
    kHttpEventStopped = 1,
    kHttpEventOpenFailed = 2,
    kHttpEventSendFailed = 3,
    kHttpEventReadFailed = 4,
    kHttpEventData = 5,
    kHttpEventResponse = 6,
};

constexpr UINT kHttpNotifierMessage = 0x6C0;

// One run of a job and its listener; the run's last event releases it.
class HttpRequest : public BaseObject {
public:
    HttpRequest(NetListener* listener, HttpJob* job) : _listener(listener), _job(job) {}

    NetListener* listener() const { return _listener; }
    HttpJob* job() const { return _job; }

    struct Event;
    // Calls the listener for the kind; destroys the event. True for the kinds that end a run with an
    // answer or a failure (complete, open, send and read failures).
    bool dispatchEvent(int32_t kind, Event* event);
    // From the run's thread: through the notifier window when there is one, else directly.
    static void postEvent(HttpRequest* request, int32_t kind, Event* event);

protected:
    ~HttpRequest() override = default;

private:
    NetListener* _listener; // not retained
    HttpJob* _job;          // not retained
};

// A plain record, owned by whoever holds it: body bytes for data events, the answer for response events.
struct HttpRequest::Event {
    HttpRequest* owner = nullptr;
    std::unique_ptr<uint8_t[]> bytes;
    int32_t length = 0;
    NetResponse* response = nullptr;
    ~Event();
};

class HttpJob {
public:
    HttpJob();
    virtual ~HttpJob();
    HttpJob(const HttpJob&) = delete;
    HttpJob& operator=(const HttpJob&) = delete;

    // A null listener changes nothing; otherwise the next run reports to it.
    void setListener(NetListener* listener);
    // The request-header block the next run adds to its request.
    void setHeaderBlock(const std::wstring& block) { _headerBlock = block; }
    // Makes sure the notifier window exists, then runs the GET on this thread. Answers true.
    bool runNow(const wchar_t* url);
    virtual void run();
    void stop();
    bool stopRequested();

    static constexpr int32_t kChunkSize = 6144;
    // The notifier window (made on the first request, kept for the life of the process), or null.
    static HWND notifierWindow();

private:
    void post(HttpRequest* request, int32_t kind, HttpRequest::Event* event = nullptr);

    // Set by stop on any thread, read by the run: under the lock.
    bool _stopRequested = false;
    CRITICAL_SECTION _lock;
    HttpClient _client;
    std::wstring _url;
    NetListener* _listener = nullptr;
    HttpRequest* _currentRequest = nullptr;
    std::wstring _headerBlock;
};
