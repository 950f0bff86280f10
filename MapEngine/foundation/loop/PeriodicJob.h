// A unit of regular UI-thread work, run by the draw loop whenever its interval has passed.
#pragma once

#include <cstdint>

#include "foundation/core/BaseObject.h"

// Loop states: 0 no touch gesture, 1 a gesture in progress.
constexpr int32_t kLoopStateIdle = 0;
constexpr int32_t kLoopStateGesture = 1;

// Job modes: run in every loop state, only without a gesture, or only during one.
constexpr int32_t kJobModeAlways = 0;
constexpr int32_t kJobModeIdleOnly = 1;
constexpr int32_t kJobModeGestureOnly = 2;

class PeriodicJob : public BaseObject {
public:
    explicit PeriodicJob(double interval = 1.0, int32_t mode = kJobModeAlways)
        : _mode(mode), _interval(interval) {}

    virtual double interval() const { return _interval; }
    virtual void setInterval(double seconds) { _interval = seconds; }
    virtual void run() = 0;

    // When due, stamps the job (even when its mode then skips it) and runs it if the mode allows.
    void tickIfDue(int32_t loopState);

    double lastRun() const { return _lastRun; }
    int32_t mode() const { return _mode; }

protected:
    ~PeriodicJob() override = default;

private:
    double _lastRun = 0;
    int32_t _mode;
    double _interval;
};
