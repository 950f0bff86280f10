#include "foundation/loop/DrawLoop.h"

#include "foundation/core/Log.h"
#include "foundation/core/TimeUtils.h"
#include "foundation/loop/DrawLoopSeams.h"
#include "foundation/loop/StandardJobs.h"
#include "foundation/loop/WorkBudget.h"

namespace {

// Each group creates its job, hands it to the loop and gives up its own reference.
template <class Job> Job* addNew(DrawLoop* loop) {
    Job* job = new Job();
    loop->addJob(job);
    job->release();
    return job;
}

} // namespace

DrawLoop* DrawLoop::getInstance() {
    static DrawLoop* instance = new DrawLoop();
    return instance;
}

DrawLoop::~DrawLoop() {
    for (PeriodicJob* job : _jobs) {
        if (job) {
            job->release();
        }
    }
}

void DrawLoop::addJob(PeriodicJob* job) {
    if (!job) {
        return;
    }
    job->retain();
    _jobs.push_back(job);
}

void DrawLoop::registerAll() {
    addPoolJob();
    addTimerJob();
    addNotificationJob();
    addDrawJobs();
    addAsyncTaskJob();
    addTileJobs();
    addCacheJobs();
}

void DrawLoop::addDrawJobs() {
    addNew<TileBeforeDrawJob>(this);
    _drawFrameJob = addNew<DrawFrameJob>(this);
}

void DrawLoop::addAsyncTaskJob() {
    addNew<AsyncTaskMainLoopJob>(this);
}

void DrawLoop::addTileJobs() {
    addNew<NetFlushJob>(this);
    addNew<TileRequestJob>(this);
}

void DrawLoop::addTimerJob() {
    addNew<TimerJob>(this);
}

void DrawLoop::addNotificationJob() {
    addNew<NotificationJob>(this);
}

void DrawLoop::addCacheJobs() {
    addNew<DiskCacheJob>(this);
    addNew<ImageCacheJob>(this);
}

void DrawLoop::addPoolJob() {
    addNew<AutoreleasePoolJob>(this);
}

void DrawLoop::addMemoryJob() {
    addNew<MemoryStatusJob>(this);
}

void DrawLoop::updateFrameStatistics(double dt) {
    double v = 1.3 * dt;
    if (v < 1.0 / kDrawLoopFrameRate) {
        v = 1.0 / kDrawLoopFrameRate;
    } else if (v > 1.0) {
        v = 1.0;
    }
    _frameTimeSum += v;
    _frameCount += 1;
    double mean = _frameTimeSum / _frameCount;
    if (_frameCount % 10 == 2) {
        _drawFrameJob->setInterval(mean);
        logDebug(L"drawLoop interval changed : %f", mean);
    }
    if (_frameCount > 10000) {
        _frameTimeSum = mean;
        _frameCount = 1;
    }
}

void DrawLoop::tick() {
    bool busy = seam::drawLoopParts.isBusy();
    double now = nowSeconds();
    double dt = now - _previousTickTime;
    bool counted = !busy && _previousTickTime != 0;
    _previousTickTime = now;
    if (counted && _drawFrameJob) {
        updateFrameStatistics(dt);
    }

    WorkBudget::beginFrame();
    int32_t state = _loopState;
    // The length is read again after every job: a job may add jobs behind itself.
    for (size_t i = 0; i < _jobs.size(); ++i) {
        if (PeriodicJob* job = _jobs[i]) {
            job->tickIfDue(state);
        }
    }
    WorkBudget::endFrame();
}
