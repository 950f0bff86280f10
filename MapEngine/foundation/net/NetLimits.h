// The limits on a server's answer, one record for both HTTP roads (the asynchronous pool of
// NetConnectionWin and the synchronous HttpClient). The threads that make requests read them while tests
// change them, so every value is atomic. 0 turns a limit off; a change holds for requests opened afterwards.
#pragma once

#include <atomic>
#include <cstdint>

// The limits of one road.
struct NetRoadLimits {
    struct Values {
        // No byte sent or received for this long fails the request (also the pool's connect time-out).
        uint32_t timeoutMs;
        // Fewer bytes per second than this over a whole window fails the request, as does a request that has
        // lasted the deadline: a trickling server cannot hold the caller for ever.
        uint32_t minimumRateBytesPerSecond;
        uint32_t minimumRateWindowMs;
        uint32_t deadlineMs;
    };

    explicit NetRoadLimits(const Values& values) { store(values); }
    NetRoadLimits(const NetRoadLimits&) = delete;
    NetRoadLimits& operator=(const NetRoadLimits&) = delete;
    void store(const Values& values);

    std::atomic<uint32_t> timeoutMs;
    std::atomic<uint32_t> minimumRateBytesPerSecond;
    std::atomic<uint32_t> minimumRateWindowMs;
    std::atomic<uint32_t> deadlineMs;
};

// A stalled server must not hold a worker of the pool: far below and above what an honest answer needs.
constexpr NetRoadLimits::Values kPoolLimitDefaults{30000, 128, 30000, 120000};
// The synchronous road's callers wait on the UI thread for one answer at a time.
constexpr NetRoadLimits::Values kSyncLimitDefaults{60000, 128, 60000, 600000};
// A hostile server must not hold memory: past this many bytes of a body (announced or received) the request
// fails, on both roads.
constexpr uint64_t kDefaultBodyLimitBytes = 32 * 1024 * 1024;

struct NetLimits {
    NetRoadLimits pool{kPoolLimitDefaults};
    NetRoadLimits sync{kSyncLimitDefaults};
    std::atomic<uint64_t> bodyLimitBytes{kDefaultBodyLimitBytes};

    // Every limit back to its default (tests).
    void reset();
};

// The process's limits.
NetLimits& netLimits();
