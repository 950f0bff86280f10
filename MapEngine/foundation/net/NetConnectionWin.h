// The asynchronous road: four worker threads shared by every connection of the process fetch URLs and
// park the results in a finished queue; a draw-loop job on the UI thread hands each finished request to
// its listener (response, then the data chunks, then completion; or one error).
//
// A connection serves one request. Callers make a new connection for each request.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/loop/PeriodicJob.h"
#include "foundation/net/NetConnection.h"

class NetRequestRecord;

class NetConnectionWin : public NetConnection {
public:
    // Sets the shared pool up on first use (and again after a failed set-up).
    NetConnectionWin();

    void setListener(NetListener* listener) override;
    // Queues the URL. False for a null URL, for a second request on this connection, or when the queue
    // could not be had within 100 ms or the pool is not set up: the listener will then never be called.
    bool request(const wchar_t* url) override;
    // The listener is never called again; a transfer in progress is aborted.
    void cancel() override;

    // Request states of the pool.
    static constexpr int32_t kStateIdle = 1;
    static constexpr int32_t kStateOpening = 2;
    static constexpr int32_t kStateReading = 3;
    static constexpr int32_t kStateFailed = 4;
    static constexpr int32_t kStateDone = 5;

    // Body chunk size, and the largest first buffer a Content-Length may ask for: a bigger announcement
    // is not trusted with one allocation and the body comes in chunks instead.
    static constexpr int32_t kChunkSize = 6144;
    static constexpr int32_t kMaxFirstChunk = 4 * 1024 * 1024;
    // No byte received for this long fails the request, so a stalled server cannot hold a worker.
    static constexpr uint32_t kDefaultInactivityTimeoutMs = 30000;
    // Tests shorten it; applies to requests opened afterwards.
    static void setInactivityTimeoutMs(uint32_t ms);

    // A hostile server must not hold memory or a worker for as long as it likes. The body is held whole
    // until delivery: past this many bytes (announced or received) the request fails instead.
    static constexpr uint64_t kDefaultBodyLimitBytes = 32 * 1024 * 1024;
    // Fewer bytes per second than this over a whole window fails the request, as does a request that
    // has lasted the deadline; far below and above anything an honest answer needs.
    static constexpr uint32_t kDefaultMinimumRateBytesPerSecond = 128;
    static constexpr uint32_t kDefaultMinimumRateWindowMs = 30000;
    static constexpr uint32_t kDefaultDeadlineMs = 120000;
    // Tests change them; they apply to requests opened afterwards. 0 turns a limit off.
    static void setBodyLimitBytes(uint64_t bytes);
    // The body limit in force, which the synchronous road keeps as well (0: none).
    static uint64_t bodyLimitBytes();
    static void setMinimumRate(uint32_t bytesPerSecond, uint32_t windowMs);
    static void setDeadlineMs(uint32_t ms);

    // The pool's delivery step (the NetDeliveryJob's run), on the UI thread.
    static void deliverFinished();
    // Whether the pool has been set up.
    static bool poolReady();

protected:
    ~NetConnectionWin() override;

private:
    NetRequestRecord* _record;
    bool _requested = false;
};

// Every 0.05 s, whatever the loop state: delivers the finished requests.
class NetDeliveryJob : public PeriodicJob {
    KIVO_RUNTIME_INFO(NetDeliveryJob)

public:
    NetDeliveryJob() : PeriodicJob(0.05, kJobModeAlways) {}
    void run() override { NetConnectionWin::deliverFinished(); }
};
