// Threads over pthreads, their records, priorities and quanta, and thread-local storage.
#include <cerrno>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>

#include "internal.h"
#include "platform/kernel.h"

namespace platform::kernel {
namespace {

std::atomic<int> simulatedFailures{0};

// Marks the thread's end: waiters on it wake, and mutexes it still owns are abandoned.
void finishThread(ThreadObject& thread, DWORD exitCode);

// Holds the calling thread's record; for threads the host made, its destructor marks their end.
struct CurrentThread {
    std::shared_ptr<ThreadObject> record;
    bool finished = false;
    ~CurrentThread() {
        if (record && !finished) {
            finishThread(*record, 0);
        }
    }
};
thread_local CurrentThread current;

struct StartInfo {
    std::shared_ptr<ThreadObject> record;
    LPTHREAD_START_ROUTINE start;
    LPVOID parameter;
};

void* threadMain(void* argument) {
    std::unique_ptr<StartInfo> info(static_cast<StartInfo*>(argument));
    current.record = info->record;
    {
        std::unique_lock<std::mutex> lock(waitLock());
        waitCondition().wait(lock, [&] { return info->record->suspendCount == 0; });
    }
    DWORD code = info->start(info->parameter);
    current.finished = true;
    finishThread(*info->record, code);
    return nullptr;
}

void finishThread(ThreadObject& thread, DWORD exitCode) {
    changeWaitState([&] {
        thread.ended = true;
        thread.exitCode = exitCode;
        for (auto& weak : thread.ownedMutexes) {
            if (auto mutex = weak.lock()) {
                abandonMutex(*mutex, thread.id);
            }
        }
        thread.ownedMutexes.clear();
    });
}

std::shared_ptr<ThreadObject> threadFor(HANDLE handle) {
    auto thread = std::dynamic_pointer_cast<ThreadObject>(resolveHandle(handle));
    if (!thread) {
        SetLastError(ERROR_INVALID_HANDLE);
    }
    return thread;
}

} // namespace

DWORD newThreadId() {
    // Ids start above the small numbers so that a zero or a stray small value is never an id.
    static std::atomic<DWORD> next{0x100};
    return next.fetch_add(4);
}

std::shared_ptr<ThreadObject> currentThreadObject() {
    if (!current.record) {
        current.record = std::make_shared<ThreadObject>();
        current.record->id = newThreadId();
    }
    return current.record;
}

} // namespace platform::kernel

namespace platform {
void simulateThreadCreationFailures(int count) {
    kernel::simulatedFailures = count;
}

void nameThread(const char* name) {
    char shown[16] = {};
    std::strncpy(shown, name ? name : "", sizeof shown - 1);
    pthread_setname_np(pthread_self(), shown);
}
} // namespace platform

using namespace platform::kernel;

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, DWORD stackSize, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD flags, LPDWORD threadId) {
    if (!start) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    for (int left = simulatedFailures.load(); left > 0;) {
        if (simulatedFailures.compare_exchange_weak(left, left - 1)) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
    }
    auto record = std::make_shared<ThreadObject>();
    record->id = newThreadId();
    record->suspendCount = (flags & CREATE_SUSPENDED) ? 1 : 0;
    // Inherit the creator's priority, as the handset does.
    record->priority = currentThreadObject()->priority.load();

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    // The handset's stack sizes are small; the host's default is kept unless more is asked.
    size_t defaultSize = 0;
    pthread_attr_getstacksize(&attributes, &defaultSize);
    if (stackSize > defaultSize) {
        pthread_attr_setstacksize(&attributes, stackSize);
    }
    auto* info = new StartInfo{record, start, parameter};
    pthread_t native;
    int rc = pthread_create(&native, &attributes, threadMain, info);
    pthread_attr_destroy(&attributes);
    if (rc != 0) {
        delete info;
        SetLastError(rc == EAGAIN ? ERROR_NOT_ENOUGH_MEMORY : platform::errorFromErrno(rc));
        return nullptr;
    }
    if (threadId) {
        *threadId = record->id;
    }
    SetLastError(ERROR_SUCCESS);
    return platform::registerHandle(record);
}

DWORD ResumeThread(HANDLE handle) {
    auto thread = threadFor(handle);
    if (!thread) {
        return DWORD(-1);
    }
    DWORD previous = 0;
    platform::changeWaitState([&] {
        previous = thread->suspendCount;
        if (thread->suspendCount > 0) {
            --thread->suspendCount;
        }
    });
    return previous;
}

HANDLE GetCurrentThread() {
    return currentThreadPseudoHandle();
}
DWORD GetCurrentThreadId() {
    return currentThreadObject()->id;
}
DWORD GetCurrentProcessId() {
    return DWORD(getpid());
}

BOOL GetExitCodeThread(HANDLE handle, LPDWORD exitCode) {
    auto thread = threadFor(handle);
    if (!thread || !exitCode) {
        if (thread) {
            SetLastError(ERROR_INVALID_PARAMETER);
        }
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(waitLock());
    *exitCode = thread->ended ? thread->exitCode : DWORD(STILL_ACTIVE);
    return TRUE;
}

int GetThreadPriority(HANDLE handle) {
    auto thread = threadFor(handle);
    if (!thread) {
        return THREAD_PRIORITY_ERROR_RETURN;
    }
    // Levels above the 8-level band read as its highest level.
    return std::max(thread->priority.load(), 248) - 248;
}

BOOL SetThreadPriority(HANDLE handle, int priority) {
    auto thread = threadFor(handle);
    if (!thread) {
        return FALSE;
    }
    if (priority < THREAD_PRIORITY_TIME_CRITICAL || priority > THREAD_PRIORITY_IDLE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    thread->priority = 248 + priority;
    return TRUE;
}

int CeGetThreadPriority(HANDLE handle) {
    auto thread = threadFor(handle);
    return thread ? thread->priority.load() : THREAD_PRIORITY_ERROR_RETURN;
}

BOOL CeSetThreadPriority(HANDLE handle, int priority) {
    auto thread = threadFor(handle);
    if (!thread) {
        return FALSE;
    }
    if (priority < 0 || priority > 255) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    thread->priority = priority;
    return TRUE;
}

DWORD CeGetThreadQuantum(HANDLE handle) {
    auto thread = threadFor(handle);
    return thread ? thread->quantum.load() : DWORD(0xFFFFFFFF);
}

BOOL CeSetThreadQuantum(HANDLE handle, DWORD milliseconds) {
    auto thread = threadFor(handle);
    if (!thread) {
        return FALSE;
    }
    thread->quantum = milliseconds;
    return TRUE;
}

// ---- thread-local storage -------------------------------------------------------------------------------
// An index's generation is odd while it is allocated; each thread keeps the generation it stored its value
// under, so a freed and reallocated index reads null on every thread, as a new index must.
namespace {
constexpr DWORD kTlsSlots = 64;
std::mutex tlsAllocLock;
std::atomic<uint64_t> tlsGeneration[kTlsSlots];
struct ThreadSlots {
    uint64_t generation[kTlsSlots] = {};
    void* value[kTlsSlots] = {};
};
thread_local ThreadSlots threadSlots;

bool tlsAllocated(DWORD index, uint64_t& generation) {
    if (index >= kTlsSlots) {
        return false;
    }
    generation = tlsGeneration[index].load();
    return (generation & 1) != 0;
}
} // namespace

DWORD TlsAlloc() {
    std::lock_guard<std::mutex> guard(tlsAllocLock);
    for (DWORD i = 0; i < kTlsSlots; ++i) {
        if ((tlsGeneration[i].load() & 1) == 0) {
            tlsGeneration[i].fetch_add(1);
            return i;
        }
    }
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return TLS_OUT_OF_INDEXES;
}

BOOL TlsFree(DWORD index) {
    std::lock_guard<std::mutex> guard(tlsAllocLock);
    uint64_t generation;
    if (!tlsAllocated(index, generation)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    tlsGeneration[index].fetch_add(1);
    return TRUE;
}

LPVOID TlsGetValue(DWORD index) {
    uint64_t generation;
    if (!tlsAllocated(index, generation)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    SetLastError(ERROR_SUCCESS); // lets a caller tell a stored null from a failure
    return threadSlots.generation[index] == generation ? threadSlots.value[index] : nullptr;
}

BOOL TlsSetValue(DWORD index, LPVOID value) {
    uint64_t generation;
    if (!tlsAllocated(index, generation)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    threadSlots.generation[index] = generation;
    threadSlots.value[index] = value;
    return TRUE;
}

DWORD TlsCall(DWORD code, DWORD index) {
    switch (code) {
    case TLS_FUNCALLOC:
        return TlsAlloc();
    case TLS_FUNCFREE:
        return TlsFree(index);
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
}
