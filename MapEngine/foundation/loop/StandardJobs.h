// The draw loop's standard jobs, in the order DrawLoop::registerAll adds them, and the optional memory job.
#pragma once

#include "foundation/loop/PeriodicJob.h"

// Renews the UI thread's global autorelease pool; destroying the job destroys the global scope.
class AutoreleasePoolJob : public PeriodicJob {
public:
    AutoreleasePoolJob();
    void run() override;

protected:
    ~AutoreleasePoolJob() override;
};

class TimerJob : public PeriodicJob {
public:
    TimerJob();
    void run() override;
};

class NotificationJob : public PeriodicJob {
public:
    NotificationJob();
    void run() override;
};

class TileBeforeDrawJob : public PeriodicJob {
public:
    TileBeforeDrawJob();
    void run() override;
};

// Its interval follows the measured frame period (DrawLoop::tick).
class DrawFrameJob : public PeriodicJob {
public:
    DrawFrameJob();
    void run() override;
};

class AsyncTaskMainLoopJob : public PeriodicJob {
public:
    AsyncTaskMainLoopJob();
    void run() override;
};

// Received tiles go to the tile layer.
class NetFlushJob : public PeriodicJob {
public:
    NetFlushJob();
    void run() override;
};

class TileRequestJob : public PeriodicJob {
public:
    TileRequestJob();
    void run() override;
};

class DiskCacheJob : public PeriodicJob {
public:
    DiskCacheJob();
    void run() override;
};

class ImageCacheJob : public PeriodicJob {
public:
    ImageCacheJob();
    void run() override;
};

// Not registered by registerAll; its text goes to the debug log, which prints nothing.
class MemoryStatusJob : public PeriodicJob {
public:
    MemoryStatusJob();
    void run() override;
};
