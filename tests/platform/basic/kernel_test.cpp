/*
 * Checks a Win32-style kernel layer: threads, handles, mutexes, events, waits, thread-local slots,
 * critical sections, atomic operations, memory figures and the last error. The usual pattern is a
 * small thread function that gets a pointer to shared state, or a handle, and answers through its
 * exit code or a field of that state. The test waits for the thread before reading its final
 * answer and before state on the test's stack goes away, and that order must be kept. Waits with a
 * timeout of 0 ask whether an object can be taken right now.
 */
#include <gtest/gtest.h>
#include <malloc.h>

#include <atomic>
#include <string>

#include "platform/kernel.h"
#include "real_time.h"

namespace {

// A manual-reset event that starts unsignalled, so a thread waiting on it stays alive until the
// test opens it. It must outlive that thread, which holds a pointer to it.
struct Gate {
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ~Gate() { CloseHandle(event); }
};

DWORD waitOnGateThenAnswer42(LPVOID parameter) {
    WaitForSingleObject(static_cast<Gate*>(parameter)->event, INFINITE);
    return 42;
}

TEST(Threads, WaitEndsWithTheThreadAndGivesItsExitCode) {
    Gate gate;
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, waitOnGateThenAnswer42, &gate, 0, &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, GetCurrentThreadId());
    DWORD code = 0;
    // The gate is still shut, so the thread can't have ended: the exit code reads STILL_ACTIVE and
    // a poll times out. Neither check races with the thread.
    ASSERT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, DWORD(STILL_ACTIVE));
    EXPECT_EQ(WaitForSingleObject(thread, 0), DWORD(WAIT_TIMEOUT));
    SetEvent(gate.event);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), DWORD(WAIT_OBJECT_0));
    ASSERT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 42u);
    EXPECT_TRUE(CloseHandle(thread));
}

DWORD answerSeven(LPVOID) {
    return 7;
}

TEST(Threads, FailedCreationIsReportedAndSuspendedThreadsWaitForResume) {
    // Makes the next creation fail. The count of 1 is used up by it, so the suspended thread
    // further down can be created.
    platform::simulateThreadCreationFailures(1);
    SetLastError(0);
    EXPECT_EQ(CreateThread(nullptr, 0, answerSeven, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);

    HANDLE thread = CreateThread(nullptr, 0, answerSeven, nullptr, CREATE_SUSPENDED, nullptr);
    ASSERT_NE(thread, nullptr);
    // A running thread would end almost at once, so the timeout shows that it hasn't started.
    // ResumeThread answers the earlier suspend count, 1, and the count of 0 left lets it run.
    EXPECT_EQ(WaitForSingleObject(thread, 50), DWORD(WAIT_TIMEOUT));
    EXPECT_EQ(ResumeThread(thread), 1u);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), DWORD(WAIT_OBJECT_0));
    CloseHandle(thread);
}

TEST(Handles, ClosedNullAndUnknownHandlesFailQuietly) {
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    EXPECT_TRUE(CloseHandle(event));
    SetLastError(0);
    EXPECT_FALSE(CloseHandle(event));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(CloseHandle(nullptr));
    EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_FAILED);
    EXPECT_EQ(WaitForSingleObject(nullptr, 100), WAIT_FAILED);
    EXPECT_FALSE(SetEvent(event));
    DWORD code;
    EXPECT_FALSE(GetExitCodeThread(event, &code));
    // Handle values are never reused.
    HANDLE next = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    EXPECT_NE(next, event);
    CloseHandle(next);
}

// Tries the mutex once without waiting and hands the wait result back as the exit code. The
// parameter is the handle itself, not a pointer to one.
DWORD holdMutexBriefly(LPVOID parameter) {
    HANDLE mutex = parameter;
    return WaitForSingleObject(mutex, 0);
}

TEST(Mutexes, NamedMutexesAreOneObjectAndRecursiveForTheOwner) {
    HANDLE first = CreateMutexW(nullptr, FALSE, L"KivoTest/Pool");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
    HANDLE second = CreateMutexW(nullptr, FALSE, L"KivoTest/Pool");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    EXPECT_NE(first, second);

    // The owner takes the mutex twice, once through each handle, so it needs two releases; the
    // third fails because nobody owns it any more. The other thread probes between the takes and
    // the releases, while the mutex is held.
    EXPECT_EQ(WaitForSingleObject(first, INFINITE), DWORD(WAIT_OBJECT_0));
    EXPECT_EQ(WaitForSingleObject(second, 0), DWORD(WAIT_OBJECT_0)); // recursive, through either handle
    HANDLE other = CreateThread(nullptr, 0, holdMutexBriefly, second, 0, nullptr);
    WaitForSingleObject(other, INFINITE);
    DWORD result;
    GetExitCodeThread(other, &result);
    EXPECT_EQ(result, DWORD(WAIT_TIMEOUT)); // another thread can't take it
    CloseHandle(other);

    EXPECT_TRUE(ReleaseMutex(first));
    EXPECT_TRUE(ReleaseMutex(second));
    SetLastError(0);
    EXPECT_FALSE(ReleaseMutex(first));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_OWNER));

    // An event can't take a mutex's name.
    EXPECT_EQ(CreateEventW(nullptr, FALSE, FALSE, L"KivoTest/Pool"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    CloseHandle(first);
    CloseHandle(second);
    // With every handle closed the name is free again.
    HANDLE again = CreateMutexW(nullptr, TRUE, L"KivoTest/Pool");
    // The failed event creation set ERROR_INVALID_HANDLE, so creating a new object must set the
    // last error back to success; callers tell new from existing by it.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
    EXPECT_TRUE(ReleaseMutex(again)); // initially owned
    CloseHandle(again);
}

DWORD takeMutexAndEnd(LPVOID parameter) {
    return WaitForSingleObject(parameter, 0);
}

TEST(Mutexes, AnOwnerThatEndsAbandonsItsMutex) {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
    HANDLE thread = CreateThread(nullptr, 0, takeMutexAndEnd, mutex, 0, nullptr);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    // WAIT_ABANDONED is given once and passes ownership on. After the release the mutex is
    // ordinary again, so the next wait answers WAIT_OBJECT_0.
    EXPECT_EQ(WaitForSingleObject(mutex, 1000), DWORD(WAIT_ABANDONED));
    EXPECT_TRUE(ReleaseMutex(mutex)); // the waiter owns it now
    EXPECT_EQ(WaitForSingleObject(mutex, 0), DWORD(WAIT_OBJECT_0));
    ReleaseMutex(mutex);
    CloseHandle(mutex);
}

// Both mutexes are free when this runs, so the zero timeouts succeed. The last take has no
// release: the thread ends owning the second mutex but not the first.
DWORD takeBothOftenThenEndHoldingTheSecond(LPVOID parameter) {
    HANDLE* mutexes = static_cast<HANDLE*>(parameter);
    for (int i = 0; i < 1000; ++i) {
        WaitForSingleObject(mutexes[0], 0);
        WaitForSingleObject(mutexes[1], 0);
        ReleaseMutex(mutexes[1]);
        ReleaseMutex(mutexes[0]);
    }
    return WaitForSingleObject(mutexes[1], 0);
}

// A worker loop takes the same mutex again and again: the thread's record of what it holds must not grow
// with it (it once kept one entry per take), and only what it holds at its end is abandoned.
TEST(Mutexes, TakingAMutexAgainAndAgainKeepsTheHoldersRecordSmall) {
    HANDLE mutexes[2] = {CreateMutexW(nullptr, FALSE, nullptr), CreateMutexW(nullptr, FALSE, nullptr)};
    // Bytes in use, the allocator's mapped blocks included (a large array lives there).
    auto inUse = [] {
        struct mallinfo2 m = mallinfo2();
        return m.uordblks + m.hblkhd;
    };
    const size_t before = inUse();
    // One 8-byte entry kept per take would come to 160000 bytes here, well past the 64 KiB
    // allowed, while small unrelated allocations stay below it.
    for (int i = 0; i < 20000; ++i) {
        ASSERT_EQ(WaitForSingleObject(mutexes[0], 0), DWORD(WAIT_OBJECT_0));
        ReleaseMutex(mutexes[0]);
    }
    const size_t after = inUse();
    EXPECT_LT(after, before + 64 * 1024) << "bytes in use grew from " << before << " to " << after;

    HANDLE thread = CreateThread(nullptr, 0, takeBothOftenThenEndHoldingTheSecond, mutexes, 0, nullptr);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    // The first mutex was taken 1000 times but released each time, so it isn't abandoned. Both
    // waits give ownership, which the releases below need.
    EXPECT_EQ(WaitForSingleObject(mutexes[0], 0), DWORD(WAIT_OBJECT_0));
    EXPECT_EQ(WaitForSingleObject(mutexes[1], 0), DWORD(WAIT_ABANDONED));
    for (HANDLE m : mutexes) {
        ReleaseMutex(m);
        CloseHandle(m);
    }
}

TEST(Events, NamedEventsAreOneObject) {
    HANDLE first = CreateEventW(nullptr, FALSE, FALSE, L"KivoMaps/Button1");
    // Asks for manual reset and a signalled start, but the name exists, so both wishes are ignored
    // and only a handle to the first event comes back.
    HANDLE second = CreateEventW(nullptr, TRUE, TRUE, L"KivoMaps/Button1");
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(WaitForSingleObject(second, 0), DWORD(WAIT_TIMEOUT)); // the first creation's state holds
    SetEvent(first);
    EXPECT_EQ(WaitForSingleObject(second, 0), DWORD(WAIT_OBJECT_0));
    EXPECT_EQ(WaitForSingleObject(first, 0), DWORD(WAIT_TIMEOUT)); // auto-reset, from the first creation
    CloseHandle(first);
    CloseHandle(second);
}

struct Waiters {
    HANDLE event;
    std::atomic<int> woken{0};
};

DWORD waitAndCount(LPVOID parameter) {
    auto* waiters = static_cast<Waiters*>(parameter);
    // The limit of 5000 ms lets a thread whose signal never comes end uncounted, so a lost wake-up
    // shows as a wrong count rather than a test that hangs.
    if (WaitForSingleObject(waiters->event, 5000) == WAIT_OBJECT_0) {
        ++waiters->woken;
    }
    return 0;
}

TEST(Events, AutoResetWakesOneWaiterAndKeepsTheSignalForNobody) {
    Waiters waiters;
    waiters.event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    SetEvent(waiters.event); // nobody waits: the signal is kept
    EXPECT_EQ(WaitForSingleObject(waiters.event, 0), DWORD(WAIT_OBJECT_0));
    EXPECT_EQ(WaitForSingleObject(waiters.event, 0), DWORD(WAIT_TIMEOUT));

    HANDLE threads[3];
    for (HANDLE& t : threads) {
        t = CreateThread(nullptr, 0, waitAndCount, &waiters, 0, nullptr);
    }
    Sleep(50); // let them wait
    SetEvent(waiters.event);
    EXPECT_TRUE(testsupport::waitUntil([&] { return waiters.woken.load() >= 1; }));
    Sleep(100); // a second waiter would have woken by now
    EXPECT_EQ(waiters.woken.load(), 1);
    // Signals don't add up: each one given while nobody took the last is the same signal.
    for (int expected = 2; expected <= 3; ++expected) {
        SetEvent(waiters.event);
        EXPECT_TRUE(testsupport::waitUntil([&] { return waiters.woken.load() >= expected; }));
        EXPECT_EQ(waiters.woken.load(), expected);
    }
    EXPECT_EQ(WaitForMultipleObjects(3, threads, TRUE, INFINITE), DWORD(WAIT_OBJECT_0));
    EXPECT_EQ(waiters.woken.load(), 3);
    for (HANDLE t : threads) {
        CloseHandle(t);
    }
    CloseHandle(waiters.event);
}

TEST(Events, ManualResetWakesEveryWaiterAndPulsesLeaveNoSignal) {
    Waiters waiters;
    waiters.event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE threads[3];
    for (HANDLE& t : threads) {
        t = CreateThread(nullptr, 0, waitAndCount, &waiters, 0, nullptr);
    }
    Sleep(50);
    // The event stays signalled, so even a thread that reaches its wait late passes; the sleep
    // above only makes it likely that they are waiting already.
    SetEvent(waiters.event);
    EXPECT_EQ(WaitForMultipleObjects(3, threads, TRUE, INFINITE), DWORD(WAIT_OBJECT_0));
    EXPECT_EQ(waiters.woken.load(), 3);
    ResetEvent(waiters.event);
    // No thread waits now, so the pulse has nobody to release, and unlike SetEvent it leaves
    // nothing for the poll that follows.
    PulseEvent(waiters.event);
    EXPECT_EQ(WaitForSingleObject(waiters.event, 0), DWORD(WAIT_TIMEOUT));
    for (HANDLE t : threads) {
        CloseHandle(t);
    }
    CloseHandle(waiters.event);
}

// The events are manual-reset, so a successful wait doesn't use up the signal and the same pair
// can serve all the steps. With only the second set, waiting for any gives index 1, while waiting
// for all times out.
TEST(Waits, AnyAnswersTheIndexOfTheSignalledObject) {
    HANDLE events[2] = {CreateEventW(nullptr, TRUE, FALSE, nullptr),
                        CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    EXPECT_EQ(WaitForMultipleObjects(2, events, FALSE, 0), DWORD(WAIT_TIMEOUT));
    SetEvent(events[1]);
    EXPECT_EQ(WaitForMultipleObjects(2, events, FALSE, 0), DWORD(WAIT_OBJECT_0 + 1));
    EXPECT_EQ(WaitForMultipleObjects(2, events, TRUE, 0), DWORD(WAIT_TIMEOUT));
    SetEvent(events[0]);
    EXPECT_EQ(WaitForMultipleObjects(2, events, TRUE, 0), DWORD(WAIT_OBJECT_0));
    EXPECT_EQ(WaitForMultipleObjects(0, events, FALSE, 0), WAIT_FAILED);
    CloseHandle(events[0]);
    CloseHandle(events[1]);
}

// The starting values are the opposite of what the thread should find, a non-null first and a null
// second, so a field it never wrote fails the test.
struct TlsProbe {
    DWORD index;
    LPVOID seenBefore = reinterpret_cast<LPVOID>(1);
    LPVOID seenAfter = nullptr;
};

DWORD probeTls(LPVOID parameter) {
    auto* probe = static_cast<TlsProbe*>(parameter);
    probe->seenBefore = TlsGetValue(probe->index);
    TlsSetValue(probe->index, probe);
    probe->seenAfter = TlsGetValue(probe->index);
    return 0;
}

TEST(ThreadLocalStorage, ValuesArePerThreadAndFreshIndexesReadNull) {
    TlsProbe probe;
    probe.index = TlsCall(TLS_FUNCALLOC, 0);
    ASSERT_NE(probe.index, TLS_OUT_OF_INDEXES);
    int mine = 0;
    ASSERT_TRUE(TlsSetValue(probe.index, &mine));
    HANDLE thread = CreateThread(nullptr, 0, probeTls, &probe, 0, nullptr);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    EXPECT_EQ(probe.seenBefore, nullptr);
    EXPECT_EQ(probe.seenAfter, &probe);
    EXPECT_EQ(TlsGetValue(probe.index), &mine);

    EXPECT_EQ(TlsCall(TLS_FUNCFREE, probe.index), DWORD(TRUE));
    EXPECT_EQ(TlsGetValue(probe.index), nullptr);
    EXPECT_FALSE(TlsSetValue(probe.index, &mine));
    DWORD again = TlsAlloc();
    EXPECT_EQ(again, probe.index); // the lowest free index comes back empty
    EXPECT_EQ(TlsGetValue(again), nullptr);
    TlsFree(again);
}

DWORD reportPriority(LPVOID) {
    return DWORD(GetThreadPriority(GetCurrentThread()));
}

TEST(Threads, PriorityAndQuantumAreKeptAndInherited) {
    HANDLE self = GetCurrentThread();
    const int original = CeGetThreadPriority(self);
    EXPECT_EQ(GetThreadPriority(self), THREAD_PRIORITY_NORMAL);
    EXPECT_EQ(original, 251);
    // Smaller numbers mean higher priority. One step up moves both scales by one, from normal to
    // above normal and from 251 to 250.
    EXPECT_TRUE(SetThreadPriority(self, GetThreadPriority(self) - 1));
    EXPECT_EQ(GetThreadPriority(self), THREAD_PRIORITY_ABOVE_NORMAL);
    EXPECT_EQ(CeGetThreadPriority(self), 250);
    HANDLE thread = CreateThread(nullptr, 0, reportPriority, nullptr, 0, nullptr);
    WaitForSingleObject(thread, INFINITE);
    DWORD inherited;
    GetExitCodeThread(thread, &inherited);
    EXPECT_EQ(int(inherited), THREAD_PRIORITY_ABOVE_NORMAL);
    CloseHandle(thread);
    EXPECT_FALSE(SetThreadPriority(self, 8));
    // Puts the priority back, since later tests run on this same thread.
    EXPECT_TRUE(CeSetThreadPriority(self, original));
    EXPECT_TRUE(CeSetThreadQuantum(self, 20));
    EXPECT_EQ(CeGetThreadQuantum(self), 20u);
}

struct SectionProbe {
    CRITICAL_SECTION section;
    BOOL entered = TRUE;
};

// Leaves only after a successful try, since a thread must not leave a section it doesn't own.
DWORD tryEnter(LPVOID parameter) {
    auto* probe = static_cast<SectionProbe*>(parameter);
    probe->entered = TryEnterCriticalSection(&probe->section);
    if (probe->entered) {
        LeaveCriticalSection(&probe->section);
    }
    return 0;
}

TEST(CriticalSections, RecursiveForTheOwnerAndExclusiveForOthers) {
    SectionProbe probe;
    InitializeCriticalSection(&probe.section);
    EnterCriticalSection(&probe.section);
    EXPECT_TRUE(TryEnterCriticalSection(&probe.section));
    HANDLE thread = CreateThread(nullptr, 0, tryEnter, &probe, 0, nullptr);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    EXPECT_FALSE(probe.entered);
    LeaveCriticalSection(&probe.section);
    LeaveCriticalSection(&probe.section);
    thread = CreateThread(nullptr, 0, tryEnter, &probe, 0, nullptr);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    EXPECT_TRUE(probe.entered);
    DeleteCriticalSection(&probe.section);
}

TEST(CriticalSections, TheGuardLeavesOnEveryWayOut) {
    SectionProbe probe;
    InitializeCriticalSection(&probe.section);
    // The probe needs its own thread: the section is recursive, so trying from the thread that
    // holds it would succeed and prove nothing.
    auto probeFromAnotherThread = [&probe] {
        HANDLE thread = CreateThread(nullptr, 0, tryEnter, &probe, 0, nullptr);
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
        return probe.entered;
    };
    {
        platform::CriticalSectionGuard guard(&probe.section);
        EXPECT_FALSE(probeFromAnotherThread());
    }
    EXPECT_TRUE(probeFromAnotherThread());
    auto leaveEarly = [&probe](bool early) {
        // The guard's destructor runs on the early return as well; the probe afterwards shows that
        // the section is free.
        platform::CriticalSectionGuard guard(&probe.section);
        if (early) {
            return 1;
        }
        return 2;
    };
    EXPECT_EQ(leaveEarly(true), 1);
    EXPECT_TRUE(probeFromAnotherThread());
    DeleteCriticalSection(&probe.section);
}

TEST(Interlocked, AnswersAsTheHandsetDoes) {
    LONG volatile value = 5;
    // Increment and decrement answer the new value, while the exchange functions and ExchangeAdd
    // answer the old one: 1 plus 10 stores 11 but returns 1.
    EXPECT_EQ(InterlockedIncrement(&value), 6);
    EXPECT_EQ(InterlockedDecrement(&value), 5);
    EXPECT_EQ(InterlockedExchange(&value, 9), 5);
    // The last argument is the expected value and the middle one the replacement. 3 doesn't match
    // 9, so nothing is stored.
    EXPECT_EQ(InterlockedCompareExchange(&value, 1, 3), 9); // no exchange: answers what is there
    EXPECT_EQ(value, 9);
    EXPECT_EQ(InterlockedCompareExchange(&value, 1, 9), 9);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(InterlockedExchangeAdd(&value, 10), 1);
    EXPECT_EQ(value, 11);
}

TEST(System, MemoryStatusIsConsistent) {
    MEMORYSTATUS status;
    GlobalMemoryStatus(&status);
    EXPECT_EQ(status.dwLength, sizeof(MEMORYSTATUS));
    EXPECT_GT(status.dwTotalPhys, 0u);
    EXPECT_LE(status.dwAvailPhys, status.dwTotalPhys);
    EXPECT_LE(status.dwMemoryLoad, 100u);
    EXPECT_LE(status.dwAvailPageFile, status.dwTotalPageFile);
    EXPECT_LE(status.dwAvailVirtual, status.dwTotalVirtual);
    EXPECT_GT(status.dwAvailVirtual, 0u);
}

TEST(Errors, LastErrorIsPerThread) {
    SetLastError(1234);
    // The thread starts with 0, although its creator has just set 1234, and passes what it sees
    // back as its exit code.
    HANDLE thread = CreateThread(
        nullptr, 0, [](LPVOID) -> DWORD { return GetLastError(); }, nullptr, 0, nullptr);
    WaitForSingleObject(thread, INFINITE);
    DWORD seen;
    GetExitCodeThread(thread, &seen);
    CloseHandle(thread);
    EXPECT_EQ(seen, 0u);
    SetLastError(1234);
    EXPECT_EQ(GetLastError(), 1234u);
}

} // namespace
