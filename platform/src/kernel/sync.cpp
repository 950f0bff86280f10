// Waiting, mutexes, events (named and unnamed), critical sections and interlocked operations.
#include <chrono>
#include <map>
#include <mutex>
#include <string>

#include "internal.h"

namespace platform::kernel {

std::mutex& waitLock() {
    static std::mutex* lock = new std::mutex; // never destroyed: threads may end after static destruction
    return *lock;
}

std::condition_variable& waitCondition() {
    static std::condition_variable* condition = new std::condition_variable;
    return *condition;
}

uint64_t& waitMark() {
    static uint64_t mark = 1;
    return mark;
}

class NamedObject : public WaitableObject {
public:
    std::wstring name; // empty for an unnamed object
    ~NamedObject() override;
};

class MutexObject : public NamedObject, public std::enable_shared_from_this<MutexObject> {
public:
    DWORD owner = 0;
    DWORD count = 0;
    bool abandoned = false;

    bool isSignaled(DWORD threadId, uint64_t) const override { return owner == 0 || owner == threadId; }
    DWORD acquire(DWORD threadId, uint64_t) override {
        if (owner == threadId) {
            ++count;
            return WAIT_OBJECT_0;
        }
        // The thread's list keeps the mutexes it holds, for abandonment when it ends. Those it has let go
        // (this one among them: it is not held yet) leave the list first, so that a mutex taken again and
        // again is listed once and the list stays as short as the set of mutexes held.
        auto& owned = currentThreadObject()->ownedMutexes;
        std::erase_if(owned, [&](const std::weak_ptr<MutexObject>& weak) {
            auto mutex = weak.lock();
            return !mutex || mutex->owner != threadId;
        });
        owner = threadId;
        count = 1;
        owned.push_back(weak_from_this());
        if (abandoned) {
            abandoned = false;
            return WAIT_ABANDONED;
        }
        return WAIT_OBJECT_0;
    }
};

void abandonMutex(MutexObject& mutex, DWORD ownerId) {
    if (mutex.owner == ownerId) {
        mutex.owner = 0;
        mutex.count = 0;
        mutex.abandoned = true;
    }
}

class EventObject : public NamedObject {
public:
    bool manualReset = false;
    bool signaled = false;
    uint64_t pulseAll = 0;               // a manual event's last pulse: releases the waits begun before it
    uint64_t pulseOne = 0;               // an auto event's pending pulse: releases one wait begun before it
    std::unique_ptr<SharedEvent> shared; // a named event: its state lives there, for every process

    bool isSignaled(DWORD, uint64_t waitStart) const override {
        bool on = shared ? shared->state->signaled.load() != 0 : signaled;
        return on || (manualReset ? pulseAll > waitStart : pulseOne > waitStart);
    }
    DWORD acquire(DWORD, uint64_t waitStart) override {
        if (manualReset) {
            return WAIT_OBJECT_0;
        }
        if (shared) {
            // Another process may have taken the signal since it was seen: then keep waiting.
            uint32_t expected = 1;
            if (shared->state->signaled.compare_exchange_strong(expected, 0)) {
                return WAIT_OBJECT_0;
            }
            if (pulseOne > waitStart) {
                pulseOne = 0;
                return WAIT_OBJECT_0;
            }
            return WAIT_TIMEOUT;
        }
        if (signaled) {
            signaled = false;
        } else {
            pulseOne = 0;
        }
        return WAIT_OBJECT_0;
    }
    void set(bool on) {
        if (shared) {
            shared->state->signaled.store(on ? 1 : 0);
        } else {
            signaled = on;
        }
    }
};

namespace {

// The name space of named mutexes and events. Within one process for now; a name lives while some
// handle to its object is open. This is where sharing across processes plugs in.
class NamedObjectSpace {
public:
    static NamedObjectSpace& instance() {
        static NamedObjectSpace* space = new NamedObjectSpace;
        return *space;
    }

    // Finds the live object of that name, or makes one with make. existed tells which happened.
    std::shared_ptr<NamedObject> findOrCreate(const std::wstring& name,
                                              const std::function<std::shared_ptr<NamedObject>()>& make,
                                              bool& existed) {
        std::lock_guard<std::mutex> guard(_lock);
        auto it = _objects.find(name);
        if (it != _objects.end()) {
            if (auto object = it->second.lock()) {
                existed = true;
                return object;
            }
        }
        existed = false;
        auto object = make();
        object->name = name;
        _objects[name] = object;
        return object;
    }

    void forget(const std::wstring& name) {
        std::lock_guard<std::mutex> guard(_lock);
        auto it = _objects.find(name);
        if (it != _objects.end() && it->second.expired()) {
            _objects.erase(it);
        }
    }

private:
    std::mutex _lock;
    std::map<std::wstring, std::weak_ptr<NamedObject>> _objects;
};

} // namespace

NamedObject::~NamedObject() {
    if (!name.empty()) {
        NamedObjectSpace::instance().forget(name);
    }
}

namespace {

// Creates or opens a named object of type T; answers its new handle.
template <class T> HANDLE createNamed(LPCWSTR name, const std::function<void(T&)>& initialise) {
    std::shared_ptr<T> object;
    bool existed = false;
    if (name && *name) {
        if (std::wcslen(name) >= MAX_PATH) {
            SetLastError(ERROR_FILENAME_EXCED_RANGE);
            return nullptr;
        }
        auto found = NamedObjectSpace::instance().findOrCreate(
            name,
            [&] {
                auto made = std::make_shared<T>();
                initialise(*made);
                return made;
            },
            existed);
        object = std::dynamic_pointer_cast<T>(found);
        if (!object) {
            SetLastError(ERROR_INVALID_HANDLE); // the name belongs to an object of the other kind
            return nullptr;
        }
    } else {
        object = std::make_shared<T>();
        initialise(*object);
    }
    HANDLE handle = registerHandle(object);
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

DWORD waitFor(DWORD count, const HANDLE* handles, bool waitAll, DWORD milliseconds) {
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    std::shared_ptr<WaitableObject> objects[MAXIMUM_WAIT_OBJECTS];
    for (DWORD i = 0; i < count; ++i) {
        objects[i] = std::dynamic_pointer_cast<WaitableObject>(resolveHandle(handles[i]));
        if (!objects[i]) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
    }
    const DWORD self = GetCurrentThreadId();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // Another process's SetEvent wakes nobody here: waits on shared events look again now and then.
    bool polls = false;
    for (DWORD i = 0; i < count; ++i) {
        auto* event = dynamic_cast<EventObject*>(objects[i].get());
        polls = polls || (event && event->shared);
    }
    std::unique_lock<std::mutex> lock(waitLock());
    const uint64_t start = waitMark();
    // Counted as sleeping on each object from here to the return (the lock is held at both ends).
    struct Sleeping {
        std::shared_ptr<WaitableObject>* objects;
        DWORD count;
        Sleeping(std::shared_ptr<WaitableObject>* o, DWORD n) : objects(o), count(n) {
            for (DWORD i = 0; i < count; ++i) {
                ++objects[i]->sleepers;
            }
        }
        ~Sleeping() {
            for (DWORD i = 0; i < count; ++i) {
                --objects[i]->sleepers;
            }
        }
    } sleeping(objects, count);
    for (;;) {
        if (waitAll) {
            bool all = true;
            for (DWORD i = 0; i < count && all; ++i) {
                all = objects[i]->isSignaled(self, start);
            }
            if (all) {
                DWORD result = WAIT_OBJECT_0;
                for (DWORD i = 0; i < count; ++i) {
                    if (objects[i]->acquire(self, start) == WAIT_ABANDONED && result == WAIT_OBJECT_0) {
                        result = WAIT_ABANDONED + i;
                    }
                }
                return result;
            }
        } else {
            for (DWORD i = 0; i < count; ++i) {
                if (objects[i]->isSignaled(self, start)) {
                    DWORD taken = objects[i]->acquire(self, start);
                    if (taken != WAIT_TIMEOUT) {
                        return taken + i;
                    }
                }
            }
        }
        if (milliseconds == 0 || (milliseconds != INFINITE && std::chrono::steady_clock::now() >= deadline)) {
            return WAIT_TIMEOUT;
        }
        auto until = deadline;
        if (polls) {
            auto slice = std::chrono::steady_clock::now() + std::chrono::milliseconds(5);
            until = milliseconds == INFINITE || slice < deadline ? slice : deadline;
        }
        if (milliseconds == INFINITE && !polls) {
            waitCondition().wait(lock);
        } else {
            waitCondition().wait_until(lock, until);
        }
    }
}

template <class T> std::shared_ptr<T> objectFor(HANDLE handle) {
    auto object = std::dynamic_pointer_cast<T>(resolveHandle(handle));
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
    }
    return object;
}

} // namespace
} // namespace platform::kernel

using namespace platform::kernel;

void platform::changeWaitState(const std::function<void()>& change) {
    {
        std::lock_guard<std::mutex> lock(waitLock());
        change();
    }
    waitCondition().notify_all();
}

void platform::changeWaitState(const WaitableObject& object, const std::function<void()>& change) {
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(waitLock());
        change();
        wake = object.sleepers > 0;
    }
    if (wake) {
        waitCondition().notify_all();
    }
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    return waitFor(1, &handle, false, milliseconds);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
    return waitFor(count, handles, waitAll != FALSE, milliseconds);
}

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCWSTR name) {
    const DWORD self = GetCurrentThreadId();
    bool created = false;
    HANDLE handle = createNamed<MutexObject>(name, [&](MutexObject&) { created = true; });
    if (handle && created && initialOwner) {
        // Only the creator of a new mutex takes it; opening an existing one never does.
        DWORD error = GetLastError();
        auto mutex = platform::handleAs<MutexObject>(handle);
        platform::changeWaitState([&] { mutex->acquire(self, 0); });
        SetLastError(error);
    }
    return handle;
}

BOOL ReleaseMutex(HANDLE handle) {
    auto mutex = objectFor<MutexObject>(handle);
    if (!mutex) {
        return FALSE;
    }
    const DWORD self = GetCurrentThreadId();
    bool owned = false;
    platform::changeWaitState(*mutex, [&] {
        if (mutex->owner == self && mutex->count > 0) {
            owned = true;
            if (--mutex->count == 0) {
                mutex->owner = 0;
            }
        }
    });
    if (!owned) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    return TRUE;
}

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR name) {
    bool heldElsewhere = false;
    HANDLE handle = createNamed<EventObject>(name, [&](EventObject& event) {
        event.manualReset = manualReset != FALSE;
        event.signaled = initialState != FALSE;
        if (name && *name) {
            event.shared = SharedEvent::open(name, event.manualReset, event.signaled, heldElsewhere);
            if (event.shared) {
                event.manualReset = event.shared->state->manualReset != 0; // the first holder's kind
            }
        }
    });
    if (handle && heldElsewhere) {
        SetLastError(ERROR_ALREADY_EXISTS);
    }
    return handle;
}

namespace {
BOOL changeEvent(HANDLE handle, const std::function<void(EventObject&)>& change) {
    auto event = objectFor<EventObject>(handle);
    if (!event) {
        return FALSE;
    }
    platform::changeWaitState(*event, [&] { change(*event); });
    return TRUE;
}
} // namespace

BOOL SetEvent(HANDLE handle) {
    return changeEvent(handle, [](EventObject& event) { event.set(true); });
}

BOOL ResetEvent(HANDLE handle) {
    return changeEvent(handle, [](EventObject& event) { event.set(false); });
}

BOOL PulseEvent(HANDLE handle) {
    return changeEvent(handle, [](EventObject& event) {
        uint64_t mark = ++waitMark();
        (event.manualReset ? event.pulseAll : event.pulseOne) = mark;
        event.set(false);
    });
}

// ---- critical sections ------------------------------------------------------------------------------------
void InitializeCriticalSection(LPCRITICAL_SECTION section) {
    section->impl = new std::recursive_mutex;
}

void DeleteCriticalSection(LPCRITICAL_SECTION section) {
    delete static_cast<std::recursive_mutex*>(section->impl);
    section->impl = nullptr;
}

void EnterCriticalSection(LPCRITICAL_SECTION section) {
    static_cast<std::recursive_mutex*>(section->impl)->lock();
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section) {
    return static_cast<std::recursive_mutex*>(section->impl)->try_lock() ? TRUE : FALSE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION section) {
    static_cast<std::recursive_mutex*>(section->impl)->unlock();
}

// ---- interlocked ------------------------------------------------------------------------------------------
LONG InterlockedIncrement(LONG volatile* value) {
    return __atomic_add_fetch(value, 1, __ATOMIC_SEQ_CST);
}
LONG InterlockedDecrement(LONG volatile* value) {
    return __atomic_sub_fetch(value, 1, __ATOMIC_SEQ_CST);
}
LONG InterlockedExchange(LONG volatile* target, LONG value) {
    return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
LONG InterlockedCompareExchange(LONG volatile* target, LONG exchange, LONG comparand) {
    __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand; // the value found, whether or not it was exchanged
}
LONG InterlockedExchangeAdd(LONG volatile* target, LONG value) {
    return __atomic_fetch_add(target, value, __ATOMIC_SEQ_CST);
}
