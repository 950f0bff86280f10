// The service that owns the background-task worker group and its two worker threads.
#pragma once

#include <vector>

#include "foundation/core/Service.h"

class AsyncTask;
class BasicAsyncTaskWorkerGroup;

class AsyncTaskWorkerRegistry : public Service {
public:
    // Created on first use, never freed.
    static AsyncTaskWorkerRegistry* getInstance();

    AsyncTaskWorkerRegistry() = default;

    // The first group, or null before initialisation.
    virtual BasicAsyncTaskWorkerGroup* group();
    // Hands the task to the group; false for null or without a group ("THE WORKER GROUP NOT FOUND").
    virtual bool submit(AsyncTask* task);
    // Runs every step of the task on the calling thread; true when it ended done.
    virtual bool runNow(AsyncTask* task);
    // The UI thread's pass of every group.
    virtual void mainLoop();

    static constexpr int kWorkerThreads = 2;

protected:
    ~AsyncTaskWorkerRegistry() override;
    bool onInitialize() override;

private:
    std::vector<BasicAsyncTaskWorkerGroup*> _groups;
};
