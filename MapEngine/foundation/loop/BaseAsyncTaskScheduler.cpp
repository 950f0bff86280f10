#include "foundation/loop/BaseAsyncTaskScheduler.h"

#include "foundation/core/Log.h"
#include "foundation/loop/AsyncTask.h"
#include "foundation/loop/AsyncTaskWorkerRegistry.h"

BaseAsyncTaskScheduler::~BaseAsyncTaskScheduler() {
    for (AsyncTask* task : _queue) {
        if (task) {
            task->release();
        }
    }
}

void BaseAsyncTaskScheduler::add(AsyncTask* task) {
    // A negative maximum must not drop from an empty queue.
    if (!_queue.empty() && static_cast<int32_t>(_queue.size()) > _maxQueueLength) {
        if (_queue.front()) {
            _queue.front()->release();
        }
        _queue.erase(_queue.begin());
    }
    if (task) {
        task->retain();
    }
    _queue.push_back(task);
}

void BaseAsyncTaskScheduler::startQueued() {
    if (_queue.empty()) {
        return;
    }
    if (_concurrentMax > 0) {
        notImplemented(L"_concurrentMax");
    }
    for (AsyncTask* task : _queue) {
        if (task && task->schedulingState() == kTaskStateNew) {
            AsyncTaskWorkerRegistry::getInstance()->submit(task);
            return;
        }
    }
}

void BaseAsyncTaskScheduler::runAllNow() {
    // A task that was submitted is in the worker group's hands: a worker may be stepping it right now,
    // so running it here as well would do its work twice at once. The group finishes it on its own.
    std::vector<AsyncTask*> queue;
    queue.swap(_queue);
    for (AsyncTask* task : queue) {
        if (!task) {
            continue;
        }
        if (task->schedulingState() == kTaskStateNew) {
            AsyncTaskWorkerRegistry::getInstance()->runNow(task);
        }
        task->release();
    }
}

void BaseAsyncTaskScheduler::removeFinished() {
    std::vector<AsyncTask*> kept;
    for (AsyncTask* task : _queue) {
        if (!task || task->isCompleted()) {
            if (task) {
                task->release();
            }
            continue;
        }
        kept.push_back(task);
    }
    _queue.swap(kept);
}
