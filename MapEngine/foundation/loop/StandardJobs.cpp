#include "foundation/loop/StandardJobs.h"

#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/Log.h"
#include "foundation/core/MemoryStatus.h"
#include "foundation/core/NotificationCenter.h"
#include "foundation/core/Timer.h"
#include "foundation/loop/AsyncTaskWorkerRegistry.h"
#include "foundation/loop/DrawLoopSeams.h"
#include "foundation/loop/FrameRate.h"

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
    if (seam::MapFrame* manager = seam::drawLoopParts.frame.get()) {
        manager->onBeforeDraw();
    }
}

DrawFrameJob::DrawFrameJob() : PeriodicJob(1.0 / kDrawLoopFrameRate, kJobModeAlways) {}
void DrawFrameJob::run() {
    if (seam::MapFrame* manager = seam::drawLoopParts.frame.get()) {
        manager->draw();
    }
}

AsyncTaskMainLoopJob::AsyncTaskMainLoopJob() : PeriodicJob(0.025, kJobModeAlways) {}
void AsyncTaskMainLoopJob::run() {
    AsyncTaskWorkerRegistry::getInstance()->mainLoop();
}

NetFlushJob::NetFlushJob() : PeriodicJob(0.1, kJobModeIdleOnly) {}
void NetFlushJob::run() {
    if (seam::TilePump* client = seam::drawLoopParts.tiles.get()) {
        client->flushReceivedIfAny();
    }
}

TileRequestJob::TileRequestJob() : PeriodicJob(1.0 / 21.0, kJobModeIdleOnly) {}
void TileRequestJob::run() {
    if (seam::TilePump* client = seam::drawLoopParts.tiles.get()) {
        client->step();
    }
}

DiskCacheJob::DiskCacheJob() : PeriodicJob(0.1, kJobModeIdleOnly) {}
void DiskCacheJob::run() {
    if (seam::DiskUpkeep* cache = seam::drawLoopParts.diskUpkeep.get()) {
        cache->tick();
    }
}

ImageCacheJob::ImageCacheJob() : PeriodicJob(1.0, kJobModeIdleOnly) {}
void ImageCacheJob::run() {
    if (seam::TextureUpkeep* cache = seam::drawLoopParts.textureUpkeep.get()) {
        cache->releaseOffscreenTextures();
    }
}

MemoryStatusJob::MemoryStatusJob() : PeriodicJob(2.0, kJobModeAlways) {}
void MemoryStatusJob::run() {
    logDebug(L"%s", globalMemoryStatus()->memoryLoadText());
}
