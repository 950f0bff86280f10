// A worker thread that runs its runnable in a loop, one autorelease pool per pass, until stopped.
#pragma once

#include <cstdint>

#include "foundation/core/BaseObject.h"
#include "foundation/core/SeamSlot.h"
#include "platform/kernel.h"

class Thread;

class Runnable {
public:
    virtual ~Runnable() = default;
    virtual void run(Thread* thread) = 0;
};

class Thread : public BaseObject {
public:
    // New thread object (one reference, not autoreleased), counter 0, interval 0.01 s, not started.
    static Thread* create(Runnable* runnable);

    // Reference to the handle field once started, else null.
    HANDLE* nativeHandle() const { return _nativeHandle; }
    // Clears the runnable and closes the handle; does not stop the thread.
    void close();
    uint32_t threadId() const { return _threadId; }
    void setThreadId(uint32_t id) { _threadId = id; }
    // Starts the loop on a new system thread; false when no thread could be made (the object is then
    // left as before, counter back to its old value).
    bool start();
    bool retainRunning();
    // The loop ends after the pass in which the counter falls to 0.
    bool releaseRunning();
    bool isRunning() const;
    double interval() const { return _interval; }
    void setInterval(double seconds) { _interval = seconds; }
    // The name the system thread carries for debuggers and profilers (set before start; not copied).
    void setName(const char* name) { _name = name; }
    // Calls the runnable when both it and the handle reference are set.
    void runOnce(HANDLE* nativeHandle);

    using ThreadCreator = HANDLE (*)(LPSECURITY_ATTRIBUTES, DWORD, LPTHREAD_START_ROUTINE, LPVOID, DWORD,
                                     LPDWORD);

protected:
    explicit Thread(Runnable* runnable) : _runnable(runnable) {}
    ~Thread() override;

private:
    static DWORD threadProc(LPVOID parameter);

    volatile LONG _running = 0;
    HANDLE* _nativeHandle = nullptr;
    uint32_t _threadId = 0;
    double _interval = 0.01;
    const char* _name = "worker";
    Runnable* _runnable; // not retained
    HANDLE _handle = nullptr;
};

// What starts the system threads: empty, the system's CreateThread (tests fill it with one that fails).
struct ThreadParts {
    SeamSlot<Thread::ThreadCreator> creator;
};
inline ThreadParts threadParts;
