#include "foundation/loop/PeriodicJob.h"

#include "foundation/core/TimeUtils.h"

void PeriodicJob::tickIfDue(int32_t loopState) {
    // nowSeconds is the 64-bit monotonic count, so a wrap of the 32-bit tick count cannot make the
    // difference negative and stall the job.
    if (nowSeconds() - _lastRun < interval()) {
        return;
    }
    _lastRun = nowSeconds();
    if (_mode == kJobModeAlways || (loopState == kLoopStateIdle && _mode == kJobModeIdleOnly) ||
        (loopState == kLoopStateGesture && _mode == kJobModeGestureOnly)) {
        run();
    }
}
