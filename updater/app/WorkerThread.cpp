#include "updater/app/WorkerThread.h"

#include "updater/system/Trace.h"

WorkerThread::WorkerThread(WorkerJobs* owner, WorkerJobs::Job job) : m_owner(owner), m_job(job) {
    m_thread = CreateThread(nullptr, 0, threadProc, this, 0, &m_threadId);
}

WorkerThread::~WorkerThread() {
    if (m_thread) {
        CloseHandle(m_thread);
    }
}

bool WorkerThread::running() const {
    DWORD code = 0;
    return m_thread && GetExitCodeThread(m_thread, &code) && code == STILL_ACTIVE;
}

bool WorkerThread::waitFor(DWORD timeoutMs) const {
    return !running() || WaitForSingleObject(m_thread, timeoutMs) == WAIT_OBJECT_0;
}

DWORD WINAPI WorkerThread::threadProc(LPVOID self) {
    platform::nameThread("updater-job");
    auto* worker = static_cast<WorkerThread*>(self);
    updater::trace(L"start thread...\n");
    worker->m_owner->runJob(worker->m_job);
    updater::trace(L"end thread...\n");
    return 0;
}
