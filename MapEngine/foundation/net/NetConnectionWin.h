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
    // The pool's limits on a server's answer are the asynchronous road's of NetLimits.h: a stalled or
    // hostile server must not hold a worker or memory for as long as it likes.

    // The pool's delivery step (the NetDeliveryJob's run), on the UI thread.
    static void deliverFinished();
    // Whether the pool has been set up.
    static bool poolReady();
    // Requests asked for and not yet delivered (or dropped), from any thread.
    static int32_t requestsUnderWay();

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
