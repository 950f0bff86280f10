#include "foundation/core/Timer.h"

#include <algorithm>
#include <vector>

#include "foundation/core/TimeUtils.h"

namespace {

// The running timers, in the order they were started. Never destroyed (see ThreadLocal::instance).
std::vector<Timer*>& runningTimers() {
    static std::vector<Timer*>* const timers = new std::vector<Timer*>();
    return *timers;
}

} // namespace

void Timer::start() {
    if (isStarted()) {
        return;
    }
    _startTime = nowSeconds();
    addTimer(this);
}

void Timer::stop() {
    if (isFinished()) {
        return;
    }
    _finishTime = nowSeconds();
}

void Timer::tick() {
    if (!isStarted() || isFinished()) {
        return;
    }
    double now = nowSeconds();
    if (now - (_startTime + _firedCount * _interval) > _interval) {
        if (_listener) {
            _listener->onTimer(this);
        }
        ++_firedCount;
        if (_repeatCount >= 0 && _repeatCount <= _firedCount) {
            stop();
        }
    }
}

void addTimer(Timer* timer) {
    if (!timer || isTimerRunningListed(timer)) {
        return;
    }
    timer->retain();
    runningTimers().push_back(timer);
}

void tickTimers() {
    std::vector<Timer*>& timers = runningTimers();
    // By index and re-reading the size: listeners may start timers during the pass.
    for (size_t i = 0; i < timers.size();) {
        Timer* timer = timers[i];
        if (timer->isFinished()) {
            timers.erase(timers.begin() + static_cast<std::ptrdiff_t>(i));
            timer->release();
            continue;
        }
        timer->tick();
        ++i;
    }
}

int runningTimerCount() {
    return static_cast<int>(runningTimers().size());
}

bool isTimerRunningListed(const Timer* timer) {
    const std::vector<Timer*>& timers = runningTimers();
    return std::find(timers.begin(), timers.end(), timer) != timers.end();
}
