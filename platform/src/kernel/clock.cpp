// The one clock service: real or virtual, with listeners; time conversions and Sleep.
#include <sched.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/kernel.h"

namespace {

constexpr uint64_t kUnixEpochAs1601 = 116444736000000000ULL; // 1970-01-01 in 100 ns units since 1601
constexpr int64_t kDaysFrom1601To1970 = 134774;

struct VirtualClock {
    std::mutex lock;
    std::atomic<bool> active{false};
    std::atomic<uint64_t> ms{1000};
    uint64_t startMs = 1000;    // under lock
    uint64_t startFileTime = 0; // under lock
};

VirtualClock& virtualClock() {
    static VirtualClock* clock = new VirtualClock;
    return *clock;
}

struct Listener {
    int id;
    platform::ClockListener function;
    void* context;
};

struct Listeners {
    std::mutex lock;
    std::recursive_mutex calling; // held while listeners run; removal waits for a running call
    std::vector<Listener> list;
    int nextId = 1;
};

Listeners& listeners() {
    static Listeners* l = new Listeners;
    return *l;
}

void notifyListeners() {
    Listeners& l = listeners();
    std::lock_guard<std::recursive_mutex> calling(l.calling);
    std::vector<Listener> copy;
    {
        std::lock_guard<std::mutex> guard(l.lock);
        copy = l.list;
    }
    for (const Listener& listener : copy) {
        listener.function(listener.context);
    }
}

uint64_t realMonotonicMs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    uint64_t ms = uint64_t(now.tv_sec) * 1000 + uint64_t(now.tv_nsec) / 1000000;
    return ms == 0 ? 1 : ms;
}

uint64_t realFileTime() {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return platform::fileTimeFromUnix(now.tv_sec, uint32_t(now.tv_nsec));
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian), and back.
void civilFromDays(int64_t days, int64_t& year, unsigned& month, unsigned& day) {
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned dayOfEra = unsigned(days - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned mp = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    year = int64_t(yearOfEra) + era * 400 + (month <= 2);
}

int64_t daysFromCivil(int64_t year, unsigned month, unsigned day) {
    year -= month <= 2;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yearOfEra = unsigned(year - era * 400);
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + int64_t(dayOfEra) - 719468;
}

bool leapYear(unsigned year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

SYSTEMTIME systemTimeOf(uint64_t fileTime) {
    SYSTEMTIME st{};
    uint64_t ms = fileTime / 10000;
    int64_t days = int64_t(ms / 86400000);
    uint64_t msOfDay = ms % 86400000;
    int64_t year;
    unsigned month, day;
    civilFromDays(days - kDaysFrom1601To1970, year, month, day);
    st.wYear = WORD(year);
    st.wMonth = WORD(month);
    st.wDay = WORD(day);
    st.wDayOfWeek = WORD((days + 1) % 7); // 1601-01-01 was a Monday
    st.wHour = WORD(msOfDay / 3600000);
    st.wMinute = WORD(msOfDay / 60000 % 60);
    st.wSecond = WORD(msOfDay / 1000 % 60);
    st.wMilliseconds = WORD(msOfDay % 1000);
    return st;
}

} // namespace

namespace platform {

uint64_t fileTimeFromUnix(int64_t seconds, uint32_t nanoseconds) {
    return uint64_t(seconds * 10000000 + int64_t(kUnixEpochAs1601)) + nanoseconds / 100;
}

uint64_t monotonicMs() {
    VirtualClock& v = virtualClock();
    return v.active.load(std::memory_order_acquire) ? v.ms.load() : realMonotonicMs();
}

uint64_t fileTimeNow() {
    VirtualClock& v = virtualClock();
    if (!v.active.load(std::memory_order_acquire)) {
        return realFileTime();
    }
    std::lock_guard<std::mutex> guard(v.lock);
    int64_t elapsedMs = int64_t(v.ms.load() - v.startMs);
    return uint64_t(int64_t(v.startFileTime) + elapsedMs * 10000);
}

void useVirtualClock(uint64_t startMs, uint64_t fileTime100ns) {
    VirtualClock& v = virtualClock();
    {
        std::lock_guard<std::mutex> guard(v.lock);
        v.startMs = startMs == 0 ? 1 : startMs;
        v.startFileTime = fileTime100ns;
        v.ms = v.startMs;
        v.active.store(true, std::memory_order_release);
    }
    notifyListeners();
}

void setVirtualClock(uint64_t ms) {
    VirtualClock& v = virtualClock();
    {
        std::lock_guard<std::mutex> guard(v.lock);
        v.ms = ms == 0 ? 1 : ms; // the clock never reads 0
    }
    notifyListeners();
}

void advanceVirtualClock(uint64_t ms) {
    VirtualClock& v = virtualClock();
    {
        std::lock_guard<std::mutex> guard(v.lock);
        uint64_t next = v.ms.load() + ms;
        v.ms = next == 0 ? 1 : next;
    }
    notifyListeners();
}

void useRealClock() {
    virtualClock().active.store(false, std::memory_order_release);
    notifyListeners();
}

bool virtualClockActive() {
    return virtualClock().active.load();
}

int addClockListener(ClockListener listener, void* context) {
    Listeners& l = listeners();
    std::lock_guard<std::mutex> guard(l.lock);
    int id = l.nextId++;
    l.list.push_back(Listener{id, listener, context});
    return id;
}

void removeClockListener(int id) {
    Listeners& l = listeners();
    std::lock_guard<std::recursive_mutex> calling(l.calling);
    std::lock_guard<std::mutex> guard(l.lock);
    std::erase_if(l.list, [id](const Listener& listener) { return listener.id == id; });
}

} // namespace platform

DWORD GetTickCount() {
    return DWORD(platform::monotonicMs());
}

void GetCurrentFT(LPFILETIME fileTime) {
    *fileTime = platform::toFILETIME(platform::fileTimeNow());
}
void GetSystemTimeAsFileTime(LPFILETIME fileTime) {
    GetCurrentFT(fileTime);
}
void GetSystemTime(LPSYSTEMTIME systemTime) {
    *systemTime = systemTimeOf(platform::fileTimeNow());
}

void GetLocalTime(LPSYSTEMTIME systemTime) {
    uint64_t now = platform::fileTimeNow();
    time_t unixSeconds = time_t((int64_t(now) - int64_t(kUnixEpochAs1601)) / 10000000);
    tm local{};
    localtime_r(&unixSeconds, &local);
    *systemTime = systemTimeOf(uint64_t(int64_t(now) + int64_t(local.tm_gmtoff) * 10000000));
}

BOOL FileTimeToSystemTime(const FILETIME* fileTime, LPSYSTEMTIME systemTime) {
    if (!fileTime || !systemTime || (fileTime->dwHighDateTime & 0x80000000)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *systemTime = systemTimeOf(platform::fromFILETIME(*fileTime));
    return TRUE;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* st, LPFILETIME fileTime) {
    static const unsigned daysIn[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (!st || !fileTime || st->wYear < 1601 || st->wYear > 30827 || st->wMonth < 1 || st->wMonth > 12 ||
        st->wDay < 1 || st->wDay > daysIn[st->wMonth - 1] + (st->wMonth == 2 && leapYear(st->wYear)) ||
        st->wHour > 23 || st->wMinute > 59 || st->wSecond > 59 || st->wMilliseconds > 999) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    int64_t days = daysFromCivil(st->wYear, st->wMonth, st->wDay) + kDaysFrom1601To1970;
    uint64_t ms = uint64_t(days) * 86400000 + st->wHour * 3600000ULL + st->wMinute * 60000ULL +
                  st->wSecond * 1000ULL + st->wMilliseconds;
    *fileTime = platform::toFILETIME(ms * 10000);
    return TRUE;
}

void Sleep(DWORD milliseconds) {
    if (milliseconds == 0) {
        sched_yield();
        return;
    }
    if (milliseconds == INFINITE) {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::hours(24));
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
