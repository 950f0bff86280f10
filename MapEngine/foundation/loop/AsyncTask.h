// Background tasks: small state machines whose steps say on which side the next step runs, the UI
// thread (main) or a worker thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/core/BaseObject.h"

// What a step returns.
constexpr int32_t kTaskStatusKeep = 1;
constexpr int32_t kTaskStatusFailed = 2;
constexpr int32_t kTaskStatusNextOnMain = 10;
constexpr int32_t kTaskStatusNextOnWorker = 11;
constexpr int32_t kTaskStatusDone = 20;
constexpr int32_t kTaskStatusFailedDone = 21;

// Scheduling states.
constexpr int32_t kTaskStateNoTask = -1; // answered by a handle without a task
constexpr int32_t kTaskStateNew = 1;
constexpr int32_t kTaskStatePrepared = 2;
constexpr int32_t kTaskStateMain = 100;
constexpr int32_t kTaskStateWorker = 101;
constexpr int32_t kTaskStateDone = 200;
constexpr int32_t kTaskStateFailed = 201;

class AsyncTask : public BaseObject {
public:
    AsyncTask() = default;

    // The first step; by default the next step runs on a worker.
    virtual int32_t start() { return kTaskStatusNextOnWorker; }
    virtual int32_t step() { return kTaskStatusDone; }
    // Called on the UI thread once the task is finished.
    virtual int32_t finish() { return kTaskStatusKeep; }
    virtual int32_t cancel() { return kTaskStatusFailedDone; }

    // Both sides read the state, so it changes only by atomic exchange.
    int32_t schedulingState() const { return _schedulingState.load(); }
    void setSchedulingState(int32_t state) { _schedulingState.exchange(state); }
    bool isCompleted() const { return _completed; }
    void setCompleted(bool completed) { _completed = completed; }
    // A worker sets it while the UI side may read it, so it is atomic too.
    int32_t progress() const { return _progress.load(); }
    void setProgress(int32_t progress) { _progress.store(progress); }

protected:
    ~AsyncTask() override = default;

private:
    std::atomic<int32_t> _schedulingState{kTaskStateNew};
    std::atomic<int32_t> _progress{0};
    bool _completed = false;
};

// Carries one task (retained) through the worker group's lists.
class AsyncTaskHandle : public BaseObject {
public:
    explicit AsyncTaskHandle(AsyncTask* task);

    // State 2, then the task's start.
    virtual bool prepare();
    // One UI step when the task is main; answers whether it is still main.
    virtual bool runMainSteps();
    // One worker step when the task is on the worker side; answers whether it still is.
    virtual bool runWorkerSteps();
    virtual bool isMain() const;
    virtual bool isWorker() const;
    virtual bool isFinished() const;
    // The task's finish, then its completed flag.
    virtual void finish();
    // Every step on the calling thread; answers whether the task ended done.
    virtual bool runToEnd();
    virtual int32_t state() const;

    AsyncTask* task() const { return _task; }

    // Status to state: 1 keeps the state, 10 -> 100, 11 -> 101, 20 -> 200, 2 and 21 -> 201.
    void applyStatus(int32_t status);

protected:
    ~AsyncTaskHandle() override;

private:
    AsyncTask* _task = nullptr;
};
