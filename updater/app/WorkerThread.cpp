/*
 * Runs one job of an owner on a new thread and keeps a process-wide count of jobs under way,
 * raised by the constructor and lowered by threadProc after the job.
 */
#include "updater/app/WorkerThread.h"

#include <atomic>

#include "updater/system/Trace.h"

namespace {
std::atomic<int> gJobsUnderWay{0};
} // namespace

WorkerThread::WorkerThread(WorkerJobs* owner, WorkerJobs::Job job) : m_owner(owner), m_job(job) {
    // Counted before the thread exists: a quick job could otherwise lower the count first and take
    // it below zero. A failed CreateThread takes the count back.
    gJobsUnderWay.fetch_add(1);
    m_thread = CreateThread(nullptr, 0, threadProc, this, 0, &m_threadId);
    if (!m_thread) {
        gJobsUnderWay.fetch_sub(1);
    }
}

bool WorkerThread::anyUnderWay() {
    return gJobsUnderWay.load() > 0;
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
    // Without a thread running() is false, so the wait succeeds at once.
    return !running() || WaitForSingleObject(m_thread, timeoutMs) == WAIT_OBJECT_0;
}

DWORD WINAPI WorkerThread::threadProc(LPVOID self) {
    platform::nameThread("updater-job");
    auto* worker = static_cast<WorkerThread*>(self);
    updater::trace(L"start thread...\n");
    worker->m_owner->runJob(worker->m_job);
    updater::trace(L"end thread...\n");
    gJobsUnderWay.fetch_sub(1);
    return 0;
}
