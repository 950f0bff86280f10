// Shared inside the kernel area: the wait lock and the thread records.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <string>
#include <mutex>
#include <vector>

#include "platform/kernel.h"

namespace platform::kernel {

// One lock and one condition for every waitable object: waits on several objects at once (waitAll)
// stay simple and correct, and the program has few threads.
std::mutex& waitLock();
std::condition_variable& waitCondition();
// A mark that grows with every pulse; a wait remembers the mark at its start.
uint64_t& waitMark(); // under waitLock

class MutexObject;

// One record per thread that the layer has seen: made by CreateThread, or on first use for threads the
// host made (the main thread).
class ThreadObject : public WaitableObject {
public:
    DWORD id = 0;
    bool ended = false;              // under waitLock
    DWORD exitCode = STILL_ACTIVE;   // under waitLock
    std::atomic<int> priority{251};  // the 256-level scale; 251 is THREAD_PRIORITY_NORMAL
    std::atomic<DWORD> quantum{100}; // milliseconds
    DWORD suspendCount = 0;          // under waitLock
    std::vector<std::weak_ptr<MutexObject>> ownedMutexes; // under waitLock

    bool isSignaled(DWORD, uint64_t) const override { return ended; }
    DWORD acquire(DWORD, uint64_t) override { return WAIT_OBJECT_0; }
};

// Frees a mutex whose owner ended (under waitLock): the next waiter gets WAIT_ABANDONED.
void abandonMutex(MutexObject& mutex, DWORD ownerId);

std::shared_ptr<ThreadObject> currentThreadObject();
DWORD newThreadId();

// The pseudo handle that GetCurrentThread answers.
inline HANDLE currentThreadPseudoHandle() {
    return reinterpret_cast<HANDLE>(intptr_t(-2));
}

// Looks a handle up, the pseudo handle of the calling thread included.
std::shared_ptr<KernelObject> resolveHandle(HANDLE handle);

} // namespace platform::kernel

namespace platform::kernel {

// The state of a named event that every process of the handset shares: a small file in the named-object
// folder, mapped into each process that holds the event. Each holder keeps a shared lock on the file;
// the one that finds no other holder starts the event afresh, as the handset makes a new event once the
// last handle to the old one is closed.
struct SharedEventState {
    std::atomic<uint32_t> signaled;
    uint32_t manualReset;
    uint32_t reserved[2];
};

class SharedEvent {
public:
    // Null when the folder or file cannot be used (the event then stays within the process).
    static std::unique_ptr<SharedEvent> open(const std::wstring& name, bool manualReset, bool initialState,
                                             bool& existed);
    ~SharedEvent();
    SharedEventState* state = nullptr;

private:
    int _fd = -1;
};

} // namespace platform::kernel
