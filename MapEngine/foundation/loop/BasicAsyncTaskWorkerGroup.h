// Moves background tasks between four mutex-guarded lists and runs each step on its side: the UI thread
// through onMainLoop, the group's worker threads through onThread.
#pragma once

#include <deque>
#include <vector>

#include "foundation/core/BaseObject.h"
#include "foundation/core/Thread.h"

class AsyncTaskHandle;
class Mutex;

class BasicAsyncTaskWorkerGroup : public BaseObject {
public:
    BasicAsyncTaskWorkerGroup();

    // Creates and starts count worker threads; one that cannot be made is logged ("cannot create
    // thread") and the group goes on with fewer.
    virtual void startWorkers(int count);
    // Retains the handle and queues it for the UI thread to prepare; callable from any thread.
    virtual bool submit(AsyncTaskHandle* handle);
    // The UI thread's pass: prepare what came in, one UI step, finish what is finished.
    virtual void onMainLoop();
    // One worker pass: every consecutive worker step of the first waiting task.
    void onThread();

    int workerCount() const { return static_cast<int>(_threads.size()); }

protected:
    ~BasicAsyncTaskWorkerGroup() override;

private:
    typedef std::deque<AsyncTaskHandle*> HandleList;

    class WorkerSide : public Runnable {
    public:
        explicit WorkerSide(BasicAsyncTaskWorkerGroup* group) : _group(group) {}
        void run(Thread*) override { _group->onThread(); }

    private:
        BasicAsyncTaskWorkerGroup* _group;
    };

    static void append(Mutex* mutex, HandleList& list, AsyncTaskHandle* handle);
    static AsyncTaskHandle* takeFirst(Mutex* mutex, HandleList& list);
    static void releaseAll(Mutex* mutex, HandleList& list);

    WorkerSide _workerSide;
    HandleList _incoming;
    Mutex* _incomingMutex;
    HandleList _main;
    Mutex* _mainMutex;
    HandleList _worker;
    Mutex* _workerMutex;
    HandleList _finished;
    Mutex* _finishedMutex;
    std::vector<Thread*> _threads;
};
