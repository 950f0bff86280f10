#include "foundation/core/Thread.h"

#include <new>

#include "foundation/core/AutoreleasePool.h"

Thread* Thread::create(Runnable* runnable) {
    return new (std::nothrow) Thread(runnable);
}

Thread::~Thread() {
    close();
}

void Thread::close() {
    _runnable = nullptr;
    if (_handle) {
        CloseHandle(_handle);
    }
    _handle = nullptr;
    _nativeHandle = nullptr;
}

bool Thread::start() {
    retainRunning();
    // The system thread holds its own reference; taking it here, before the thread exists, keeps the
    // object alive even when the creator releases it at once.
    retain();
    _nativeHandle = &_handle;
    DWORD id = 0;
    ThreadCreator creator = threadParts.creator.get();
    HANDLE handle = (creator ? creator : &CreateThread)(nullptr, 0, &Thread::threadProc, this, 0, &id);
    if (!handle) {
        _nativeHandle = nullptr;
        releaseRunning();
        release();
        return false;
    }
    _handle = handle;
    setThreadId(id);
    return true;
}

bool Thread::retainRunning() {
    InterlockedIncrement(&_running);
    return true;
}

bool Thread::releaseRunning() {
    InterlockedDecrement(&_running);
    return true;
}

bool Thread::isRunning() const {
    return InterlockedCompareExchange(const_cast<volatile LONG*>(&_running), 0, 0) > 0;
}

void Thread::runOnce(HANDLE* nativeHandle) {
    if (_runnable && nativeHandle) {
        _runnable->run(this);
    }
}

DWORD Thread::threadProc(LPVOID parameter) {
    Thread* thread = static_cast<Thread*>(parameter);
    platform::nameThread(thread->_name);
    HANDLE self = GetCurrentThread();
    CeSetThreadQuantum(self, 20);
    // One step above the start priority (lower numbers are higher); best effort.
    int priority = CeGetThreadPriority(self);
    if (priority > 0 && priority != THREAD_PRIORITY_ERROR_RETURN) {
        CeSetThreadPriority(self, priority - 1);
    }
    while (thread->isRunning()) {
        {
            AutoreleasePoolScope scope;
            thread->runOnce(thread->nativeHandle());
        }
        double interval = thread->interval();
        if (interval > 0) {
            Sleep(static_cast<DWORD>(interval * 1000));
        }
    }
    thread->release();
    return 0;
}
