#include "foundation/net/NetLimits.h"

void NetRoadLimits::store(const Values& values) {
    timeoutMs.store(values.timeoutMs);
    minimumRateBytesPerSecond.store(values.minimumRateBytesPerSecond);
    minimumRateWindowMs.store(values.minimumRateWindowMs);
    deadlineMs.store(values.deadlineMs);
}

void NetLimits::reset() {
    pool.store(kPoolLimitDefaults);
    sync.store(kSyncLimitDefaults);
    bodyLimitBytes.store(kDefaultBodyLimitBytes);
}

NetLimits& netLimits() {
    static NetLimits limits;
    return limits;
}
