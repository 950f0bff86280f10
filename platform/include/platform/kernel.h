// The handset kernel: threads, synchronisation objects, TLS, interlocked operations, time, memory status,
// errors and the module. Every time reading goes through one clock service, which tests replace by a
// virtual clock that they set and advance.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/types.h"

// ---- errors -------------------------------------------------------------------------------------------
#define ERROR_SUCCESS 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_TOO_MANY_OPEN_FILES 4L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_INVALID_DATA 13L
#define ERROR_OUTOFMEMORY 14L
#define ERROR_NOT_SAME_DEVICE 17L
#define ERROR_NO_MORE_FILES 18L
#define ERROR_WRITE_FAULT 29L
#define ERROR_READ_FAULT 30L
#define ERROR_GEN_FAILURE 31L
#define ERROR_SHARING_VIOLATION 32L
#define ERROR_HANDLE_DISK_FULL 39L
#define ERROR_NOT_SUPPORTED 50L
#define ERROR_FILE_EXISTS 80L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_DISK_FULL 112L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_INVALID_NAME 123L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_NEGATIVE_SEEK 131L
#define ERROR_DIR_NOT_EMPTY 145L
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_FILENAME_EXCED_RANGE 206L
#define ERROR_DIRECTORY 267L
#define ERROR_NOT_OWNER 288L
#define ERROR_NO_UNICODE_TRANSLATION 1113L
#define ERROR_TIMEOUT 1460L

DWORD GetLastError();
void SetLastError(DWORD error);

// ---- handles ------------------------------------------------------------------------------------------
// Handle values are never reused in a run; closing a closed or unknown handle fails quietly
// (FALSE, ERROR_INVALID_HANDLE).
BOOL CloseHandle(HANDLE handle);

// ---- threads ------------------------------------------------------------------------------------------
typedef DWORD (*LPTHREAD_START_ROUTINE)(LPVOID parameter);
#define CREATE_SUSPENDED 0x00000004

// Returns null (and sets the last error) when no thread could be made; never a false success. The new
// thread starts with its creator's priority.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, DWORD stackSize, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD flags, LPDWORD threadId);
DWORD ResumeThread(HANDLE thread); // starts a thread made with CREATE_SUSPENDED; answers the old count
HANDLE GetCurrentThread();         // a pseudo handle that stands for the calling thread wherever it is used
DWORD GetCurrentThreadId();
DWORD GetCurrentProcessId();
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
#define STILL_ACTIVE 259

// Priorities: the 8-level scale (THREAD_PRIORITY_*) and the 256-level scale (CeGet/CeSet, 0 highest;
// the 8 levels are 248 to 255 on it). Priority and quantum are kept per thread and answered back; the
// host's scheduling is not changed (raising is not allowed to ordinary users), so every valid value is
// accepted.
#define THREAD_PRIORITY_TIME_CRITICAL 0
#define THREAD_PRIORITY_HIGHEST 1
#define THREAD_PRIORITY_ABOVE_NORMAL 2
#define THREAD_PRIORITY_NORMAL 3
#define THREAD_PRIORITY_BELOW_NORMAL 4
#define THREAD_PRIORITY_LOWEST 5
#define THREAD_PRIORITY_ABOVE_IDLE 6
#define THREAD_PRIORITY_IDLE 7
#define THREAD_PRIORITY_ERROR_RETURN 0x7fffffff
int GetThreadPriority(HANDLE thread);
BOOL SetThreadPriority(HANDLE thread, int priority);
int CeGetThreadPriority(HANDLE thread);
BOOL CeSetThreadPriority(HANDLE thread, int priority);
DWORD CeGetThreadQuantum(HANDLE thread);
BOOL CeSetThreadQuantum(HANDLE thread, DWORD milliseconds);

void Sleep(DWORD milliseconds);

// ---- waiting, mutexes, events -------------------------------------------------------------------------
#define INFINITE 0xFFFFFFFF
#define WAIT_OBJECT_0 0x00000000L
#define WAIT_ABANDONED 0x00000080L
#define WAIT_TIMEOUT 258L
#define WAIT_FAILED 0xFFFFFFFF
#define MAXIMUM_WAIT_OBJECTS 64

// Works on threads (signalled when they end), mutexes and events. A null or dead handle answers WAIT_FAILED.
// Time-outs are real time, whichever clock is in use. A mutex whose owner thread ended answers
// WAIT_ABANDONED to the next waiter, which then owns it.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);

// Mutexes are recursive for their owner. A name makes the mutex shared (GetLastError gives
// ERROR_ALREADY_EXISTS when it was made before, else ERROR_SUCCESS). Mutexes and events share one name
// space: a name held by the other kind fails with ERROR_INVALID_HANDLE. Mutex names are shared within the
// process; event names across the processes of the handset (below).
HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCWSTR name);
BOOL ReleaseMutex(HANDLE mutex);

// Events, auto-reset or manual-reset. A named event is shared by every process of the handset: SetEvent
// in one releases a wait in another (waits on such events look again every few milliseconds), an
// auto-reset event releases one waiter in all, and the event starts afresh once no process holds it.
// ERROR_ALREADY_EXISTS tells that some process held it already. PulseEvent reaches this process only.
HANDLE CreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCWSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
BOOL PulseEvent(HANDLE event);

// ---- critical sections --------------------------------------------------------------------------------
typedef struct _CRITICAL_SECTION {
    void* impl; // the layer's recursive lock, made by InitializeCriticalSection
} CRITICAL_SECTION, *LPCRITICAL_SECTION;
void InitializeCriticalSection(LPCRITICAL_SECTION section);
void DeleteCriticalSection(LPCRITICAL_SECTION section);
void EnterCriticalSection(LPCRITICAL_SECTION section);
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section);
void LeaveCriticalSection(LPCRITICAL_SECTION section);

// ---- interlocked --------------------------------------------------------------------------------------
LONG InterlockedIncrement(LONG volatile* value);
LONG InterlockedDecrement(LONG volatile* value);
LONG InterlockedExchange(LONG volatile* target, LONG value);
LONG InterlockedCompareExchange(LONG volatile* target, LONG exchange, LONG comparand);
LONG InterlockedExchangeAdd(LONG volatile* target, LONG value);

// ---- thread-local storage -----------------------------------------------------------------------------
#define TLS_OUT_OF_INDEXES 0xFFFFFFFF
#define TLS_FUNCALLOC 0
#define TLS_FUNCFREE 1
DWORD TlsAlloc();
BOOL TlsFree(DWORD index);
LPVOID TlsGetValue(DWORD index);
BOOL TlsSetValue(DWORD index, LPVOID value);
// The handset's combined entry: code 0 allocates (answers the index), code 1 frees the given index.
DWORD TlsCall(DWORD code, DWORD index);

// ---- time ---------------------------------------------------------------------------------------------
// Milliseconds since start, 32 bits: the low half of platform::monotonicMs, so it wraps after about
// 49.7 days, as on the handset.
DWORD GetTickCount();
// 100-nanosecond units since 1601-01-01 UTC.
void GetCurrentFT(LPFILETIME fileTime);
void GetSystemTimeAsFileTime(LPFILETIME fileTime);
void GetSystemTime(LPSYSTEMTIME systemTime);
void GetLocalTime(LPSYSTEMTIME systemTime); // the host's time zone
BOOL FileTimeToSystemTime(const FILETIME* fileTime, LPSYSTEMTIME systemTime);
BOOL SystemTimeToFileTime(const SYSTEMTIME* systemTime, LPFILETIME fileTime);

// ---- memory -------------------------------------------------------------------------------------------
// From /proc/meminfo: physical = MemTotal / MemAvailable, page file = swap, virtual = the address-space
// limit (or physical plus swap when there is none) less the process's resident size.
typedef struct _MEMORYSTATUS {
    DWORD dwLength;
    DWORD dwMemoryLoad;
    DWORD dwTotalPhys;
    DWORD dwAvailPhys;
    DWORD dwTotalPageFile;
    DWORD dwAvailPageFile;
    DWORD dwTotalVirtual;
    DWORD dwAvailVirtual;
} MEMORYSTATUS, *LPMEMORYSTATUS;
// Byte counts above 32 bits are clamped to 0xFFFFFFFF.
void GlobalMemoryStatus(LPMEMORYSTATUS status);

// ---- the module ---------------------------------------------------------------------------------------
// The module's file name as a handset path ("\Program Files\Kivo Maps\Kivo Maps.exe" when installed):
// the handset path of the executable when it lies below the handset root; else what
// platform::setModuleFileName set; else "\Program Files\<name>\<name>.exe" from the executable's name.
// A buffer too small gets the cut, terminated name, the answer size and ERROR_INSUFFICIENT_BUFFER.
// (Implemented by the fs area, which owns the path mapping.)
DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);
// The program's own module for a null name (or its own file name); null for any other module.
HMODULE GetModuleHandleW(LPCWSTR moduleName);

// ---- the layer's own services -------------------------------------------------------------------------
namespace platform {

// The one clock behind GetTickCount, GetCurrentFT, timers and waits with a time-out.
// The monotonic count is 64 bits and never reads 0.
uint64_t monotonicMs();
uint64_t fileTimeNow(); // 100 ns units since 1601-01-01 UTC

// Test control: switch to a virtual clock that moves only when advanced. startMs must not be 0.
// Sleep() and waits with a time-out still take real time under the virtual clock; window timers and
// the engine's jobs read the virtual count.
void useVirtualClock(uint64_t startMs = 1000, uint64_t fileTime100ns = 133000000000000000ULL);
void setVirtualClock(uint64_t ms);
void advanceVirtualClock(uint64_t ms);
void useRealClock();
bool virtualClockActive();

// Called (on the advancing thread) after every change of the clock (set, advance, switching between
// virtual and real), so that waiters on clock-driven events (window timers) can look again. Returns an
// id for removeClockListener, which waits for a call in progress on another thread to end (so don't
// call it while holding a lock that the listener takes).
typedef void (*ClockListener)(void* context);
int addClockListener(ClockListener listener, void* context);
void removeClockListener(int id);

// Work under way beside the UI thread that a scripted run waits for before it calls the program settled
// (its "idle"): an HTTP exchange, a stream being opened. The areas that do such work count it; the count
// is read from any thread.
void beginOutsideWork();
void endOutsideWork();
int outsideWorkUnderWay();

// The host folder where named events live, shared by the programs of one handset. The file-system area
// points it at the handset's "\Windows\Temp\kivo-events"; a program without that area uses the same
// folder below the default handset root ($KIVO_HANDSET_ROOT, ...).
void setNamedObjectFolder(std::function<std::string()> folder);
std::string namedObjectFolder();

// Test control: the next count calls of CreateThread fail (null, ERROR_NOT_ENOUGH_MEMORY), as they do
// when the handset runs out of threads.
void simulateThreadCreationFailures(int count);

// Names the calling thread as debuggers and profilers show it (the host keeps the first 15 bytes).
// Called first thing by each thread the programs start.
void nameThread(const char* name);

// The module's handset path, for programs and tests that stand somewhere else than the handset root.
// A null path forgets it.
void setModuleFileName(const wchar_t* handsetPath);
std::wstring moduleFileNameSetting(); // what setModuleFileName set, empty when nothing

// Time conversions shared by the areas (file times are 100 ns units since 1601-01-01 UTC).
uint64_t fileTimeFromUnix(int64_t seconds, uint32_t nanoseconds);
inline FILETIME toFILETIME(uint64_t value) {
    return FILETIME{DWORD(value), DWORD(value >> 32)};
}
inline uint64_t fromFILETIME(const FILETIME& value) {
    return (uint64_t(value.dwHighDateTime) << 32) | value.dwLowDateTime;
}

// Holds a critical section for the guard's scope: entered on construction, left on every way out.
class CriticalSectionGuard {
public:
    explicit CriticalSectionGuard(LPCRITICAL_SECTION section) : _section(section) {
        EnterCriticalSection(section);
    }
    ~CriticalSectionGuard() { LeaveCriticalSection(_section); }
    CriticalSectionGuard(const CriticalSectionGuard&) = delete;
    CriticalSectionGuard& operator=(const CriticalSectionGuard&) = delete;

private:
    LPCRITICAL_SECTION _section;
};

// The Win32 error for an errno value (ENOENT -> ERROR_FILE_NOT_FOUND, ENOSPC -> ERROR_DISK_FULL,
// EACCES/EPERM/EROFS -> ERROR_ACCESS_DENIED, ...).
DWORD errorFromErrno(int error);

// ---- kernel objects, for the layer's other areas ------------------------------------------------------
// Every handle of the layer (threads, mutexes, events, files, finds, and what other areas add) stands
// for one KernelObject in one table; the object lives while a handle or a user holds it.
class KernelObject {
public:
    virtual ~KernelObject() = default;
};
HANDLE registerHandle(std::shared_ptr<KernelObject> object); // a new handle value, never used before
std::shared_ptr<KernelObject> handleObject(HANDLE handle);   // null for a closed or unknown handle
template <class T> std::shared_ptr<T> handleAs(HANDLE handle) {
    return std::dynamic_pointer_cast<T>(handleObject(handle));
}

// Objects that WaitForSingleObject / WaitForMultipleObjects accept. Both calls are made with the wait
// lock held; waitStart marks when the wait began (a pulse releases only waits begun before it).
class WaitableObject : public KernelObject {
public:
    virtual bool isSignaled(DWORD threadId, uint64_t waitStart) const = 0;
    // Takes the signal for the waiter (an auto-reset event resets, a mutex is owned); answers
    // WAIT_OBJECT_0 or WAIT_ABANDONED.
    virtual DWORD acquire(DWORD threadId, uint64_t waitStart) = 0;

    // Waits now sleeping on this object (under the wait lock).
    uint32_t sleepers = 0;
};
// Runs change with the wait lock held, then wakes every waiter to look again. Use it for any change
// that can signal a WaitableObject.
void changeWaitState(const std::function<void()>& change);
// The same for a change of one object: waiters are woken only when one sleeps on it, so that the many
// takes and releases of a mutex nobody waits for do not wake every sleeping thread of the process.
void changeWaitState(const WaitableObject& object, const std::function<void()>& change);

} // namespace platform
