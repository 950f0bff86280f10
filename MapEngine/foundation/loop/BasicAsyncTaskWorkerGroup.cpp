#include "foundation/loop/BasicAsyncTaskWorkerGroup.h"

#include "foundation/core/Log.h"
#include "foundation/core/Mutex.h"
#include "foundation/loop/AsyncTask.h"

namespace {

class Lock {
public:
    explicit Lock(Mutex* mutex) : _mutex(mutex) {
        if (_mutex) {
            _mutex->lock();
        }
    }
    ~Lock() {
        if (_mutex) {
            _mutex->unlock();
        }
    }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    Mutex* _mutex;
};

} // namespace

BasicAsyncTaskWorkerGroup::BasicAsyncTaskWorkerGroup()
    : _workerSide(this), _incomingMutex(Mutex::create()), _mainMutex(Mutex::create()),
      _workerMutex(Mutex::create()), _finishedMutex(Mutex::create()) {}

BasicAsyncTaskWorkerGroup::~BasicAsyncTaskWorkerGroup() {
    // The threads must not step into a destroyed group: their loops end after the current pass.
    for (Thread* thread : _threads) {
        thread->releaseRunning();
        thread->release();
    }
    releaseAll(_finishedMutex, _finished);
    releaseAll(_workerMutex, _worker);
    releaseAll(_mainMutex, _main);
    releaseAll(_incomingMutex, _incoming);
    releaseAndClear(_finishedMutex);
    releaseAndClear(_workerMutex);
    releaseAndClear(_mainMutex);
    releaseAndClear(_incomingMutex);
}

void BasicAsyncTaskWorkerGroup::append(Mutex* mutex, HandleList& list, AsyncTaskHandle* handle) {
    Lock lock(mutex);
    list.push_back(handle);
}

AsyncTaskHandle* BasicAsyncTaskWorkerGroup::takeFirst(Mutex* mutex, HandleList& list) {
    Lock lock(mutex);
    if (list.empty()) {
        return nullptr;
    }
    AsyncTaskHandle* handle = list.front();
    list.pop_front();
    return handle;
}

void BasicAsyncTaskWorkerGroup::releaseAll(Mutex* mutex, HandleList& list) {
    Lock lock(mutex);
    for (AsyncTaskHandle* handle : list) {
        handle->release();
    }
    list.clear();
}

void BasicAsyncTaskWorkerGroup::startWorkers(int count) {
    for (int i = 0; i < count; ++i) {
        Thread* thread = Thread::create(&_workerSide);
        if (!thread) {
            logError(L"cannot create thread");
            continue;
        }
        thread->setName("task-worker");
        // A thread that could not be started is reported as well: the group must not believe it has a
        // worker that never runs.
        if (!thread->start()) {
            logError(L"cannot create thread");
            thread->release();
            continue;
        }
        _threads.push_back(thread);
    }
}

bool BasicAsyncTaskWorkerGroup::submit(AsyncTaskHandle* handle) {
    if (!handle) {
        return true;
    }
    // Taken in: from now on the task belongs to the group, so nobody may submit or run it again.
    if (AsyncTask* task = handle->task()) {
        task->setSchedulingState(kTaskStatePrepared);
    }
    handle->retain();
    append(_incomingMutex, _incoming, handle);
    return true;
}

void BasicAsyncTaskWorkerGroup::onMainLoop() {
    {
        Lock lock(_incomingMutex);
        // By index, re-reading the size: a task's start may submit another task on this thread (the
        // mutex is recursive), which appends here and is prepared in the same pass.
        for (size_t i = 0; i < _incoming.size(); ++i) {
            AsyncTaskHandle* handle = _incoming[i];
            handle->prepare();
            if (handle->isMain()) {
                append(_mainMutex, _main, handle);
            } else if (handle->isWorker()) {
                append(_workerMutex, _worker, handle);
            } else if (handle->isFinished()) {
                append(_finishedMutex, _finished, handle);
            } else {
                logWarn(L"BasicAsyncTaskWorkerGroup::onMainLoop invalid operation");
                handle->release(); // dropped: its reference must not leak
            }
        }
        _incoming.clear();
    }

    if (AsyncTaskHandle* handle = takeFirst(_mainMutex, _main)) {
        handle->runMainSteps();
        if (handle->isFinished()) {
            append(_finishedMutex, _finished, handle);
        } else if (handle->isWorker()) {
            append(_workerMutex, _worker, handle);
        } else {
            logWarn(L"BasicAsyncTaskWorkerGroup::onMainLoop invalid operation");
            append(_finishedMutex, _finished, handle);
        }
    }

    // Take the finished handles out first so that no task's finish runs with a list locked.
    HandleList finished;
    {
        Lock lock(_finishedMutex);
        finished.swap(_finished);
    }
    for (AsyncTaskHandle* handle : finished) {
        handle->finish();
        handle->release();
    }
}

void BasicAsyncTaskWorkerGroup::onThread() {
    AsyncTaskHandle* handle = takeFirst(_workerMutex, _worker);
    if (!handle) {
        return;
    }
    while (handle->runWorkerSteps()) {
    }
    if (handle->isFinished()) {
        append(_finishedMutex, _finished, handle);
    } else if (handle->isMain()) {
        append(_mainMutex, _main, handle);
    } else {
        logWarn(L"BasicAsyncTaskWorkerGroup::onThread invalid operation");
        append(_finishedMutex, _finished, handle);
    }
}
