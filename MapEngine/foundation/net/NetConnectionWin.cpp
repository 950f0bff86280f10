#include "foundation/net/NetConnectionWin.h"

#include <atomic>
#include <deque>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/BasicString.h"
#include "foundation/core/Log.h"
#include "foundation/loop/DrawLoop.h"
#include "foundation/net/NetHeaderMap.h"
#include "foundation/net/NetLimits.h"
#include "foundation/net/NetListener.h"
#include "foundation/net/NetQuery.h"
#include "foundation/net/NetResponse.h"
#include "platform/inet.h"
#include "platform/kernel.h"

// One request of the pool, shared by the connection and the queues. Its count, state, cancels and
// delivered flag are atomics: the UI thread and a worker touch them at once.
class NetRequestRecord {
public:
    struct Chunk {
        std::unique_ptr<uint8_t[]> bytes;
        int32_t length = 0;
        int32_t capacity = 0;
    };

    NetRequestRecord() { InitializeCriticalSection(&_handleLock); }
    virtual ~NetRequestRecord();

    void retain() { refCount.fetch_add(1); }
    void release() {
        if (refCount.fetch_sub(1) - 1 < 1) {
            delete this;
        }
    }

    // The handles are also closed by cancel on the UI thread, so they are read and changed under a lock.
    void setSession(HINTERNET h) { lockedSet(session, h); }
    void setUrlHandle(HINTERNET h) { lockedSet(urlHandle, h); }
    HINTERNET openedUrl() { return lockedGet(urlHandle); }
    // Hands the session over to the caller, who closes it; the record forgets it.
    HINTERNET takeSession();
    // Closes the URL handle, then the session; each is closed once and forgotten.
    void closeHandles();
    void freeChunks();

    std::atomic<LONG> refCount{1};
    BasicString* url = nullptr;
    std::atomic<LONG> state{NetConnectionWin::kStateIdle};
    std::vector<Chunk> chunks;
    NetResponse* response = nullptr;
    NetListener* listener = nullptr;
    std::atomic<LONG> delivered{0};
    std::atomic<LONG> cancels{0};
    std::wstring headerBlock;

private:
    void lockedSet(HINTERNET& slot, HINTERNET h) {
        platform::CriticalSectionGuard guard(&_handleLock);
        slot = h;
    }
    HINTERNET lockedGet(HINTERNET& slot) {
        platform::CriticalSectionGuard guard(&_handleLock);
        return slot;
    }

    HINTERNET session = nullptr;
    HINTERNET urlHandle = nullptr;
    CRITICAL_SECTION _handleLock;
};

void NetRequestRecord::closeHandles() {
    HINTERNET u = nullptr, s = nullptr;
    {
        platform::CriticalSectionGuard guard(&_handleLock);
        std::swap(u, urlHandle);
        std::swap(s, session);
    }
    if (u) {
        InternetCloseHandle(u);
    }
    if (s) {
        InternetCloseHandle(s);
    }
}

HINTERNET NetRequestRecord::takeSession() {
    platform::CriticalSectionGuard guard(&_handleLock);
    HINTERNET s = session;
    session = nullptr;
    return s;
}

void NetRequestRecord::freeChunks() {
    chunks.clear();
}

NetRequestRecord::~NetRequestRecord() {
    closeHandles();
    freeChunks();
    listener = nullptr;
    releaseAndClear(url);
    releaseAndClear(response);
    DeleteCriticalSection(&_handleLock);
}

namespace {

constexpr DWORD kRequestQueueWaitMs = 100;
constexpr DWORD kFinishedQueueWaitMs = 300000;
// A worker that finds the waiting queue busy waits this long for it rather than spinning.
constexpr DWORD kWorkerQueueWaitMs = 20;
constexpr int kWorkerCount = 4;

struct WorkerEntry {
    DWORD threadId = 0;
    HANDLE thread = nullptr;
};

struct Pool {
    Pool() { InitializeCriticalSection(&setUpLock); }

    HANDLE waitingMutex = nullptr;
    HANDLE finishedMutex = nullptr;
    HANDLE wakeEvent = nullptr;
    std::deque<NetRequestRecord*> waiting;
    std::deque<NetRequestRecord*> finished;
    std::vector<WorkerEntry> workers;
    std::atomic<LONG> running{0};
    std::atomic<LONG> poolReady{0};
    // Connections made on two threads at once set the pool up once.
    CRITICAL_SECTION setUpLock;
};

Pool& pool() {
    static Pool* instance = new Pool(); // lives until the process ends, as its workers do
    return *instance;
}

// Requests from their queueing to their delivery on the UI thread (or their drop).
std::atomic<int32_t> gUnderWay{0};

// Holds one of the pool's queue mutexes for its scope, when the wait got it.
class QueueLock {
public:
    QueueLock(HANDLE mutex, DWORD waitMs)
        : _mutex(mutex), _held(WaitForSingleObject(mutex, waitMs) == WAIT_OBJECT_0) {}
    ~QueueLock() {
        if (_held) {
            ReleaseMutex(_mutex);
        }
    }
    QueueLock(const QueueLock&) = delete;
    QueueLock& operator=(const QueueLock&) = delete;

    bool held() const { return _held; }

private:
    HANDLE _mutex;
    bool _held;
};

void buildResponse(NetRequestRecord* record, HINTERNET handle) {
    NetResponse* response = record->response;
    response->setStatusCode(static_cast<int32_t>(netQueryNumber(handle, HTTP_QUERY_STATUS_CODE, 0)));
    std::wstring type;
    if (!netQueryText(handle, HTTP_QUERY_CONTENT_TYPE, type)) {
        releaseAndClear(record->response);
        return;
    }
    BasicString* typeText = new BasicString(type);
    response->setContentType(typeText);
    typeText->release();

    BasicNetHeaderMap* headers = new BasicNetHeaderMap();
    forEachRawHeaderLine(handle, [headers](const std::wstring& name, const std::wstring& rest) {
        const size_t start = rest.find_first_not_of(L' ');
        BasicString* value =
            new BasicString(start == std::wstring::npos ? std::wstring() : rest.substr(start));
        headers->set(name.c_str(), value);
        value->release();
        return true;
    });
    response->setHeaders(headers);
    headers->release();
}

void setLimitOption(HINTERNET handle, DWORD option, uint32_t value) {
    DWORD v = value;
    InternetSetOptionW(handle, option, &v, sizeof v);
}

// Reads the whole body into chunks. A read that fails, or a body cut short, fails the request: the
// listener must never take part of an answer for all of it. So does a body beyond the limit.
void readBody(NetRequestRecord* record) {
    HINTERNET handle = record->openedUrl();
    DWORD announced = 0;
    DWORD size = sizeof announced;
    int32_t capacity = NetConnectionWin::kChunkSize;
    const uint64_t limit = netLimits().bodyLimitBytes.load();
    const bool known = HttpQueryInfoW(handle, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &announced,
                                      &size, nullptr) != FALSE;
    if (known && announced <= static_cast<DWORD>(NetConnectionWin::kMaxFirstChunk)) {
        capacity = static_cast<int32_t>(announced);
    }
    if (!record->response) {
        record->response = new NetResponse();
        buildResponse(record, handle);
    }
    bool failed = limit != 0 && known && announced > limit;
    uint64_t total = 0;
    while (!failed) {
        NetRequestRecord::Chunk chunk;
        chunk.capacity = capacity;
        chunk.bytes.reset(new (std::nothrow) uint8_t[capacity > 0 ? capacity : 1]);
        if (!chunk.bytes) {
            failed = true;
            break;
        }
        DWORD got = 0;
        if (!InternetReadFile(handle, chunk.bytes.get(), static_cast<DWORD>(capacity), &got)) {
            failed = true;
            break;
        }
        if (got == 0) {
            break;
        }
        chunk.length = static_cast<int32_t>(got);
        record->chunks.push_back(std::move(chunk));
        capacity = NetConnectionWin::kChunkSize;
        total += got;
        if (limit != 0 && total > limit) {
            failed = true;
            record->freeChunks(); // not held until delivery
        }
    }
    record->state.store(failed ? NetConnectionWin::kStateFailed : NetConnectionWin::kStateDone);
}

bool openRecord(NetRequestRecord* record) {
    if (record->state.load() == NetConnectionWin::kStateReading) {
        readBody(record);
        return true;
    }
    HINTERNET session = InternetOpenW(L"HttpClient", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    if (!session) {
        logError(L"_sessionHandle is null");
        return false;
    }
    const NetRoadLimits& road = netLimits().pool;
    DWORD timeout = road.timeoutMs.load();
    InternetSetOptionW(session, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof timeout);
    InternetSetOptionW(session, INTERNET_OPTION_SEND_TIMEOUT, &timeout, sizeof timeout);
    InternetSetOptionW(session, INTERNET_OPTION_CONNECT_TIMEOUT, &timeout, sizeof timeout);
    setLimitOption(session, KIVO_INTERNET_OPTION_MIN_RATE, road.minimumRateBytesPerSecond.load());
    setLimitOption(session, KIVO_INTERNET_OPTION_MIN_RATE_WINDOW, road.minimumRateWindowMs.load());
    setLimitOption(session, KIVO_INTERNET_OPTION_DEADLINE, road.deadlineMs.load());
    record->setSession(session);
    if (record->cancels.load() > 0) { // a cancel that came while the session was being opened
        return false;
    }
    const wchar_t* block = record->headerBlock.empty() ? nullptr : record->headerBlock.c_str();
    HINTERNET opened = InternetOpenUrlW(session, record->url->c_str(), block, 0xFFFFFFFF,
                                        INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE,
                                        reinterpret_cast<DWORD_PTR>(record));
    if (!opened) {
        // A cancel closes the session under a running open; that failure is the cancel, not an error.
        if (record->cancels.load() <= 0) {
            logError(L"_httpClientHandle is null - NetConnectionWin");
        }
        return false;
    }
    record->setUrlHandle(opened);
    record->state.store(NetConnectionWin::kStateReading);
    return true;
}

// Takes one cancel, if there is one. Only the record's worker takes them, but the UI thread may add one
// at any moment: the take is one atomic step.
bool takeCancel(NetRequestRecord* record) {
    LONG cancels = record->cancels.load();
    while (cancels >= 1) {
        if (record->cancels.compare_exchange_weak(cancels, cancels - 1)) {
            return true;
        }
    }
    return false;
}

bool step(NetRequestRecord* record) {
    if (takeCancel(record)) {
        record->state.store(NetConnectionWin::kStateFailed);
    } else if (record->state.load() == NetConnectionWin::kStateIdle) {
        // A record without a URL would never move on: it fails instead of holding the worker.
        record->state.store(record->url ? NetConnectionWin::kStateOpening : NetConnectionWin::kStateFailed);
    }
    const LONG state = record->state.load();
    if (state == NetConnectionWin::kStateOpening || state == NetConnectionWin::kStateReading) {
        if (!openRecord(record)) {
            record->state.store(NetConnectionWin::kStateFailed);
        }
        return true;
    }
    return false;
}

// Takes the oldest waiting record, or null when the queue is empty (*empty) or busy.
NetRequestRecord* takeWaiting(bool* empty) {
    Pool& p = pool();
    *empty = false;
    QueueLock lock(p.waitingMutex, kWorkerQueueWaitMs);
    if (!lock.held()) {
        return nullptr;
    }
    NetRequestRecord* record = nullptr;
    if (p.waiting.empty()) {
        *empty = true;
    } else {
        record = p.waiting.front();
        p.waiting.pop_front();
        // The wake event keeps one signal however many were set: pass the work on to a sleeping worker.
        if (!p.waiting.empty()) {
            SetEvent(p.wakeEvent);
        }
    }
    return record;
}

void finish(NetRequestRecord* record) {
    Pool& p = pool();
    while (step(record)) {
    }
    record->closeHandles();
    QueueLock lock(p.finishedMutex, kFinishedQueueWaitMs);
    if (lock.held()) {
        p.finished.push_back(record);
        return;
    }
    // Never delivered: the queue's reference is given back rather than lost.
    logError(L"NetConnectionWin: finished queue unavailable, request dropped");
    gUnderWay.fetch_sub(1);
    record->release();
}

DWORD workerMain(LPVOID) {
    platform::nameThread("http-worker");
    Pool& p = pool();
    HANDLE self = GetCurrentThread();
    CeSetThreadQuantum(self, 20);
    SetThreadPriority(self, GetThreadPriority(self) - 1);
    while (p.running.load() > 0) {
        bool empty = false;
        {
            AutoreleasePoolScope scope;
            if (NetRequestRecord* record = takeWaiting(&empty)) {
                finish(record);
            }
        }
        if (empty) {
            WaitForSingleObject(p.wakeEvent, INFINITE);
        }
    }
    return 0;
}

void setUpPool() {
    Pool& p = pool();
    p.waitingMutex = CreateMutexW(nullptr, FALSE, L"NetConnectionWin::waitingQueueMutex");
    p.finishedMutex = CreateMutexW(nullptr, FALSE, L"NetConnectionWin::finishedQueueMutex");
    p.wakeEvent = CreateEventW(nullptr, FALSE, FALSE, L"NetConnectionWin::workerLoopSyncEvent");
    if (!p.wakeEvent) {
        logError(L"Cannot create Event!!");
        return;
    }
    if (!p.waitingMutex || !p.finishedMutex) {
        logError(L"Cannot create mutexes!!");
        return;
    }
    p.running.fetch_add(1);
    for (int i = 0; i < kWorkerCount; ++i) {
        WorkerEntry entry;
        entry.thread = CreateThread(nullptr, 0, workerMain, nullptr, 0, &entry.threadId);
        if (!entry.thread) {
            logError(L"NetConnectionWin: cannot start a worker thread");
            continue;
        }
        p.workers.push_back(entry);
    }
    if (p.workers.empty()) {
        return; // nothing would serve the queue: try again with the next connection
    }
    NetDeliveryJob* job = new NetDeliveryJob();
    DrawLoop::getInstance()->addJob(job);
    job->release();
    p.poolReady.fetch_add(1);
}

void deliver(NetRequestRecord* record) {
    if (record->delivered.load() > 0 || !record->listener) {
        return;
    }
    // A listener may cancel (and so leave) in any of its calls: the pointer is read again before each one.
    const LONG state = record->state.load();
    if (state == NetConnectionWin::kStateFailed) {
        record->listener->onError(nullptr, NetConnectionWin::kStateFailed);
        record->freeChunks();
    } else {
        NetResponse* response = record->response;
        record->response = nullptr;
        record->listener->onResponse(response, state);
        if (response) {
            response->release();
        }
        for (size_t i = 0; i < record->chunks.size() && record->listener; ++i) {
            record->listener->onData(record->chunks[i].bytes.get(), record->chunks[i].length);
        }
        record->freeChunks();
        if (record->listener) {
            record->listener->onComplete();
        }
    }
    record->delivered.fetch_add(1);
}

} // namespace

NetConnectionWin::NetConnectionWin() : _record(new NetRequestRecord()) {
    Pool& p = pool();
    if (p.poolReady.load() == 0) {
        platform::CriticalSectionGuard guard(&p.setUpLock);
        if (p.poolReady.load() == 0) {
            setUpPool();
        }
    }
}

NetConnectionWin::~NetConnectionWin() {
    _record->release();
    _record = nullptr;
}

void NetConnectionWin::setListener(NetListener* listener) {
    NetConnection::setListener(listener);
    _record->listener = listener;
}

bool NetConnectionWin::request(const wchar_t* url) {
    // One request per connection: a second one would sit in the queues and reach nobody.
    if (!url || _requested) {
        return false;
    }
    Pool& p = pool();
    if (p.poolReady.load() == 0) {
        return false;
    }
    BasicString* text = new BasicString(url);
    setRetained(_record->url, text);
    text->release();
    _record->headerBlock = applyRequestHeaders(_requestHeaders, url);
    {
        QueueLock lock(p.waitingMutex, kRequestQueueWaitMs);
        if (!lock.held()) {
            return false;
        }
        _requested = true;
        _record->retain();
        gUnderWay.fetch_add(1);
        p.waiting.push_back(_record);
    }
    SetEvent(p.wakeEvent);
    return true;
}

void NetConnectionWin::cancel() {
    setListener(nullptr);
    _record->cancels.fetch_add(1);
    // A transfer in progress is aborted: closing the session ends the worker's current call at once. The
    // record forgets the session, so that the worker does not close it a second time.
    if (HINTERNET session = _record->takeSession()) {
        InternetCloseHandle(session);
    }
}

int32_t NetConnectionWin::requestsUnderWay() {
    return gUnderWay.load();
}

bool NetConnectionWin::poolReady() {
    return pool().poolReady.load() > 0;
}

void NetConnectionWin::deliverFinished() {
    Pool& p = pool();
    if (p.running.load() <= 0) {
        return;
    }
    QueueLock lock(p.finishedMutex, 0);
    if (!lock.held()) {
        return;
    }
    // Listeners run under the mutex; they may start new requests, which take only the waiting queue.
    while (!p.finished.empty()) {
        NetRequestRecord* record = p.finished.front();
        p.finished.pop_front();
        if (!record) {
            continue;
        }
        deliver(record);
        gUnderWay.fetch_sub(1);
        record->release();
    }
}
