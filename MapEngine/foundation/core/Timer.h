// Timers of the UI thread, ticked by the draw loop's timer job through tickTimers.
#pragma once

#include <cstdint>

#include "foundation/core/BaseObject.h"

class Timer;

class TimerListener {
public:
    virtual ~TimerListener() = default;
    virtual void onTimer(Timer* timer) = 0;
};

class Timer : public BaseObject {
public:
    // Interval 1.0 s, repeat count 1, not started, no listener.
    Timer() = default;

    void setListener(TimerListener* listener) { _listener = listener; } // not retained
    void setInterval(double seconds) { _interval = seconds; }
    void setRepeatCount(int32_t count) { _repeatCount = count; } // negative: for ever

    // Only the first start counts: records nowSeconds and adds the timer to the running list.
    virtual void start();
    // Records the finish time; the list drops the timer on its next pass.
    virtual void stop();
    // Fires once when more than one interval has passed since the last due firing.
    virtual void tick();

    bool isStarted() const { return _startTime > 0; }
    bool isFinished() const { return isStarted() && _finishTime > 0; }
    int32_t firedCount() const { return _firedCount; }
    int32_t repeatCount() const { return _repeatCount; }
    double interval() const { return _interval; }
    double startTime() const { return _startTime; }
    double finishTime() const { return _finishTime; }

private:
    TimerListener* _listener = nullptr;
    int32_t _repeatCount = 1;
    double _startTime = 0;
    double _finishTime = 0;
    double _interval = 1.0;
    int32_t _firedCount = 0;
};

// Retains and appends a timer that is not yet in the running list.
void addTimer(Timer* timer);
// One pass: drops finished timers, ticks the others (timers added during the pass are visited too).
void tickTimers();
// Number of timers in the running list.
int runningTimerCount();
bool isTimerRunningListed(const Timer* timer);
