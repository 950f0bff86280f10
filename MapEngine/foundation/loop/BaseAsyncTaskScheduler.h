// A bounded queue in front of the worker registry that starts at most one queued task per call.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/core/BaseObject.h"

class AsyncTask;

class BaseAsyncTaskScheduler : public BaseObject {
    KIVO_RUNTIME_INFO(BaseAsyncTaskScheduler)

public:
    BaseAsyncTaskScheduler() = default;

    virtual void setMaxQueueLength(int32_t length) { _maxQueueLength = length; }
    // Values above 0 are not implemented (startQueued says so).
    virtual void setConcurrentMax(int32_t count) { _concurrentMax = count; }
    virtual int32_t count() const { return static_cast<int32_t>(_queue.size()); }
    // Drops the oldest first when the queue already holds more than the maximum, then retains and appends.
    virtual void add(AsyncTask* task);
    // Submits the oldest task that has not been submitted yet; tasks stay queued.
    virtual void startQueued();
    // Runs every task that was never submitted to its end on the calling thread, and empties the queue.
    virtual void runAllNow();
    // Drops the null entries and the tasks whose completed flag is set.
    virtual void removeFinished();

    AsyncTask* taskAt(int index) const { return _queue[index]; }

protected:
    ~BaseAsyncTaskScheduler() override;

private:
    std::vector<AsyncTask*> _queue;
    int32_t _maxQueueLength = 10000;
    int32_t _concurrentMax = 0;
};
