#include "CoreTestSupport.h"

#include <atomic>

#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/Mutex.h"
#include "foundation/core/Thread.h"
#include "real_time.h"

namespace {

class ThreadTest : public CoreTest {};

// Each pass autoreleases one object and checks that the previous pass's object is gone already.
class PassRecorder : public Runnable {
public:
    explicit PassRecorder(int stopAfter) : _stopAfter(stopAfter) {}

    void run(Thread* thread) override {
        int pass = _passes.load();
        if (AutoreleasePool::current() == nullptr) {
            _withoutPool = true;
        }
        if (pass > 0 && _destroyed.size() != static_cast<size_t>(pass)) {
            _previousAlive = true;
        }
        autorelease(new Tracked(&_destroyed, pass));
        _passes = pass + 1;
        if (pass + 1 == _stopAfter) {
            thread->releaseRunning();
        }
    }

    std::atomic<int> _passes{0};
    std::vector<int> _destroyed; // touched by the worker only until it has ended
    bool _withoutPool = false;
    bool _previousAlive = false;

private:
    int _stopAfter;
};

TEST_F(ThreadTest, EachPassRunsInItsOwnPoolAndReleaseRunningEndsTheLoop) {
    PassRecorder recorder(3);
    Thread* thread = Thread::create(&recorder);
    ASSERT_NE(thread, nullptr);
    EXPECT_FALSE(thread->isRunning());
    EXPECT_EQ(thread->nativeHandle(), nullptr);
    thread->setInterval(0.001);
    ASSERT_TRUE(thread->start());
    EXPECT_NE(thread->threadId(), 0u);
    ASSERT_NE(thread->nativeHandle(), nullptr);
    HANDLE handle = *thread->nativeHandle();
    ASSERT_EQ(WaitForSingleObject(handle, 10000), WAIT_OBJECT_0);

    EXPECT_EQ(recorder._passes.load(), 3);
    EXPECT_FALSE(thread->isRunning());
    EXPECT_FALSE(recorder._withoutPool);
    EXPECT_FALSE(recorder._previousAlive);
    EXPECT_EQ(recorder._destroyed, (std::vector<int>{0, 1, 2}));
    // The worker gave back its own reference when it ended.
    EXPECT_EQ(thread->retainCount(), 1);
    thread->release();
}

// Tells when the worker's last release destroyed the object.
class ObservedThread : public Thread {
public:
    ObservedThread(Runnable* runnable, std::atomic<bool>* destroyed)
        : Thread(runnable), _destroyed(destroyed) {}

protected:
    ~ObservedThread() override { _destroyed->store(true); }

private:
    std::atomic<bool>* _destroyed;
};

// Waits until the creator has let go, then stops its thread.
class GatedRunnable : public Runnable {
public:
    void run(Thread* thread) override {
        while (!creatorReleased.load()) {
            Sleep(1);
        }
        ++passes;
        thread->releaseRunning();
    }
    std::atomic<bool> creatorReleased{false};
    std::atomic<int> passes{0};
};

TEST_F(ThreadTest, CreatorMayReleaseRightAfterStart) {
    GatedRunnable runnable;
    std::atomic<bool> destroyed{false};
    Thread* thread = new ObservedThread(&runnable, &destroyed);
    thread->setInterval(0);
    ASSERT_TRUE(thread->start());
    // The worker's own reference exists from start on, even before its procedure has run.
    EXPECT_EQ(thread->retainCount(), 2);
    thread->release();
    EXPECT_FALSE(destroyed.load());
    runnable.creatorReleased = true;
    // the loop ended and the worker released the object
    EXPECT_TRUE(testsupport::waitUntil([&] { return destroyed.load(); }));
    EXPECT_EQ(runnable.passes.load(), 1);
}

HANDLE failingCreateThread(LPSECURITY_ATTRIBUTES, DWORD, LPTHREAD_START_ROUTINE, LPVOID, DWORD, LPDWORD) {
    return nullptr;
}

TEST_F(ThreadTest, FailedThreadCreationIsReported) {
    PassRecorder recorder(1);
    Thread* thread = Thread::create(&recorder);
    threadParts.creator.set(&failingCreateThread);
    bool started = thread->start();
    threadParts.creator.clear();
    EXPECT_FALSE(started);
    EXPECT_FALSE(thread->isRunning());
    EXPECT_EQ(thread->nativeHandle(), nullptr);
    EXPECT_EQ(thread->retainCount(), 1);
    thread->release();
}

TEST_F(ThreadTest, RunOnceNeedsRunnableAndHandle) {
    PassRecorder recorder(100);
    Thread* thread = Thread::create(&recorder);
    thread->runOnce(thread->nativeHandle()); // not started: null reference, nothing runs
    EXPECT_EQ(recorder._passes.load(), 0);
    HANDLE fake = nullptr;
    AutoreleasePoolScope pool;
    thread->runOnce(&fake);
    EXPECT_EQ(recorder._passes.load(), 1);
    thread->close(); // clears the runnable
    thread->runOnce(&fake);
    EXPECT_EQ(recorder._passes.load(), 1);
    thread->release();
}

TEST_F(ThreadTest, MutexIsRecursiveForItsOwner) {
    Mutex* mutex = Mutex::create();
    ASSERT_NE(mutex, nullptr);
    ASSERT_NE(mutex->handle(), nullptr);
    mutex->lock();
    EXPECT_EQ(WaitForSingleObject(mutex->handle(), 0), WAIT_OBJECT_0); // again, same thread
    ReleaseMutex(mutex->handle());

    struct Probe {
        HANDLE mutex;
        std::atomic<DWORD> result{WAIT_FAILED};
    } probe;
    probe.mutex = mutex->handle();
    HANDLE other = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
            auto* probe = static_cast<Probe*>(p);
            probe->result = WaitForSingleObject(probe->mutex, 0);
            return 0;
        },
        &probe, 0, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(WaitForSingleObject(other, 10000), WAIT_OBJECT_0);
    CloseHandle(other);
    EXPECT_EQ(probe.result.load(), static_cast<DWORD>(WAIT_TIMEOUT));
    mutex->unlock();
    mutex->release();
}

} // namespace
