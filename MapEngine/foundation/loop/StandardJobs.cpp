#include "foundation/loop/StandardJobs.h"

#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/Log.h"
#include "foundation/core/MemoryStatus.h"
#include "foundation/core/NotificationCenter.h"
#include "foundation/core/Timer.h"
#include "foundation/loop/AsyncTaskWorkerRegistry.h"
#include "foundation/loop/DrawLoopSeams.h"
#include "foundation/loop/FrameRate.h"

using seam::DrawLoopTargets;

AutoreleasePoolJob::AutoreleasePoolJob() : PeriodicJob(1.0, kJobModeIdleOnly) {}
AutoreleasePoolJob::~AutoreleasePoolJob() {
    destroyGlobalAutoreleasePool();
}
void AutoreleasePoolJob::run() {
    renewGlobalAutoreleasePool();
}

TimerJob::TimerJob() : PeriodicJob(0.01, kJobModeAlways) {}
void TimerJob::run() {
    tickTimers();
}

NotificationJob::NotificationJob() : PeriodicJob(0.01, kJobModeAlways) {}
void NotificationJob::run() {
    NotificationCenter::getInstance()->deliverPending();
}

TileBeforeDrawJob::TileBeforeDrawJob() : PeriodicJob(1.0 / kDrawLoopFrameRate, kJobModeAlways) {}
void TileBeforeDrawJob::run() {
    if (seam::MapViewManager* manager = DrawLoopTargets::mapViewManager())
        manager->onBeforeDraw();
}

DrawFrameJob::DrawFrameJob() : PeriodicJob(1.0 / kDrawLoopFrameRate, kJobModeAlways) {}
void DrawFrameJob::run() {
    if (seam::MapViewManager* manager = DrawLoopTargets::mapViewManager())
        manager->draw();
}

AsyncTaskMainLoopJob::AsyncTaskMainLoopJob() : PeriodicJob(0.025, kJobModeAlways) {}
void AsyncTaskMainLoopJob::run() {
    AsyncTaskWorkerRegistry::getInstance()->mainLoop();
}

NetFlushJob::NetFlushJob() : PeriodicJob(0.1, kJobModeIdleOnly) {}
void NetFlushJob::run() {
    if (seam::TileClient* client = DrawLoopTargets::tileClient())
        client->flushReceivedIfAny();
}

TileRequestJob::TileRequestJob() : PeriodicJob(1.0 / 21.0, kJobModeIdleOnly) {}
void TileRequestJob::run() {
    if (seam::TileClient* client = DrawLoopTargets::tileClient())
        client->step();
}

DiskCacheJob::DiskCacheJob() : PeriodicJob(0.1, kJobModeIdleOnly) {}
void DiskCacheJob::run() {
    if (seam::DiskCache* cache = DrawLoopTargets::diskCache())
        cache->tick();
}

ImageCacheJob::ImageCacheJob() : PeriodicJob(1.0, kJobModeIdleOnly) {}
void ImageCacheJob::run() {
    if (seam::MemoryCache* cache = DrawLoopTargets::memoryCache())
        cache->releaseOffscreenTextures();
}

MemoryStatusJob::MemoryStatusJob() : PeriodicJob(2.0, kJobModeAlways) {}
void MemoryStatusJob::run() {
    logDebug(L"%s", globalMemoryStatus()->memoryLoadText());
}
