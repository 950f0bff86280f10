#include "foundation/core/TimeUtils.h"

#include "platform/kernel.h"

uint32_t nowTicks() {
    return GetTickCount();
}

double nowSeconds() {
    // The 64-bit count: jobs and timers compare against earlier readings, which a 32-bit wrap would
    // put in the future for 49.7 days.
    return static_cast<double>(platform::monotonicMs()) * 0.001;
}

double unixTimeSeconds() {
    FILETIME ft;
    GetCurrentFT(&ft);
    uint64_t units = (uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    return static_cast<double>(units) * 1e-7 - 11644473600.0;
}
