#include "foundation/loop/AsyncTaskWorkerRegistry.h"

#include "foundation/core/Log.h"
#include "foundation/loop/AsyncTask.h"
#include "foundation/loop/BasicAsyncTaskWorkerGroup.h"

AsyncTaskWorkerRegistry* AsyncTaskWorkerRegistry::getInstance() {
    static AsyncTaskWorkerRegistry* instance = new AsyncTaskWorkerRegistry();
    return instance;
}

AsyncTaskWorkerRegistry::~AsyncTaskWorkerRegistry() {
    for (BasicAsyncTaskWorkerGroup* group : _groups) {
        group->release();
    }
}

bool AsyncTaskWorkerRegistry::onInitialize() {
    BasicAsyncTaskWorkerGroup* group = new BasicAsyncTaskWorkerGroup();
    _groups.push_back(group);
    group->startWorkers(kWorkerThreads);
    return true;
}

BasicAsyncTaskWorkerGroup* AsyncTaskWorkerRegistry::group() {
    return _groups.empty() ? nullptr : _groups[0];
}

bool AsyncTaskWorkerRegistry::submit(AsyncTask* task) {
    if (!task) {
        return false;
    }
    BasicAsyncTaskWorkerGroup* target = group();
    if (!target) {
        logError(L"THE WORKER GROUP NOT FOUND");
        return false;
    }
    AsyncTaskHandle* handle = new AsyncTaskHandle(task);
    bool submitted = target->submit(handle);
    handle->release();
    return submitted;
}

bool AsyncTaskWorkerRegistry::runNow(AsyncTask* task) {
    if (!task) {
        return false;
    }
    AsyncTaskHandle* handle = new AsyncTaskHandle(task);
    bool done = handle->runToEnd();
    handle->release();
    return done;
}

void AsyncTaskWorkerRegistry::mainLoop() {
    for (BasicAsyncTaskWorkerGroup* group : _groups) {
        group->onMainLoop();
    }
}
