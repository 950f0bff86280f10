// A thread that runs one job of its owner, framed by the trace lines "start thread..." and "end
// thread...". Deleting it closes its handle without waiting: the owner waits first when it must.
#pragma once

#include "platform/kernel.h"
#include "platform/win.h"

class WorkerJobs {
public:
    enum Job { kCheck, kUpdate };
    virtual ~WorkerJobs() = default;
    virtual void runJob(Job job) = 0;
};

class WorkerThread {
public:
    WorkerThread(WorkerJobs* owner, WorkerJobs::Job job);
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    HANDLE handle() const { return m_thread; }
    bool running() const;
    // Whether any worker's job is under way, from its creation to the end of its job: a scripted run
    // waits for it before it takes the program as settled (the check's connection and download come
    // before anything shows).
    static bool anyUnderWay();
    // true when the thread has ended within timeoutMs (INFINITE waits as long as it takes).
    bool waitFor(DWORD timeoutMs) const;

private:
    static DWORD WINAPI threadProc(LPVOID self);

    HANDLE m_thread = nullptr;
    DWORD m_threadId = 0;
    WorkerJobs* m_owner;
    WorkerJobs::Job m_job;
};
