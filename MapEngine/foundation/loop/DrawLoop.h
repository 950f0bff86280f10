// The UI thread's frame schedule: every regular job is a PeriodicJob of the DrawLoop singleton, and the
// host calls DrawLoop::tick once per frame tick.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/core/BaseObject.h"
#include "foundation/loop/FrameRate.h"
#include "foundation/loop/PeriodicJob.h"

class DrawFrameJob;

class DrawLoop : public BaseObject {
public:
    // Created on first use, never freed.
    static DrawLoop* getInstance();

    DrawLoop() = default;

    // Retains and appends. A job added during a tick is visited in the same tick.
    virtual void addJob(PeriodicJob* job);
    // The standard jobs: pool, timers, notifications, draw, background tasks, tiles, caches.
    virtual void registerAll();
    virtual void addDrawJobs();
    virtual void addAsyncTaskJob();
    virtual void addTileJobs();
    virtual void addTimerJob();
    virtual void addNotificationJob();
    virtual void addCacheJobs();
    virtual void addPoolJob();
    virtual void addMemoryJob();

    void setLoopState(int32_t state) { _loopState = state; }
    int32_t loopState() const { return _loopState; }

    // One frame: frame statistics (unless busy), then every due job in order inside the budgets' frame.
    void tick();

    int jobCount() const { return static_cast<int>(_jobs.size()); }
    PeriodicJob* jobAt(int index) const { return _jobs[index]; }

    // Frame statistics.
    DrawFrameJob* drawFrameJob() const { return _drawFrameJob; }
    int32_t countedFrames() const { return _frameCount; }
    double frameTimeSum() const { return _frameTimeSum; }
    double previousTickTime() const { return _previousTickTime; }

protected:
    ~DrawLoop() override;

private:
    void updateFrameStatistics(double dt);

    int32_t _loopState = kLoopStateIdle;
    std::vector<PeriodicJob*> _jobs;

    double _previousTickTime = 0;
    double _frameTimeSum = 0;
    int32_t _frameCount = 0;
    DrawFrameJob* _drawFrameJob = nullptr; // owned by the job list
};
