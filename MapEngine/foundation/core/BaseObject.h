// The counted object model: every engine class with virtual operations derives from BaseObject.
//
// Ownership is manual. An object is born with one reference; retain adds one, release removes one and
// destroys the object when the count reaches zero. Counts are plain (not atomic): an object is touched
// by one thread at a time and crosses threads only through the mutex-guarded queues.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "foundation/core/SmallBlocks.h"

// One record per class that names itself; filled on first use, never freed.
class RuntimeInfo {
public:
    explicit RuntimeInfo(const wchar_t* name) : _name(name) {}
    const wchar_t* name() const { return _name; }

private:
    const wchar_t* _name;
};

#define KIVO_WIDE_LITERAL(text) L##text
#define KIVO_WIDE_NAME(name) KIVO_WIDE_LITERAL(#name)

// Declares and defines getRuntimeInfo for a class that answers its own name. Leaves the access public.
#define KIVO_RUNTIME_INFO(ClassName)                                                                         \
public:                                                                                                      \
    const RuntimeInfo* getRuntimeInfo() const override {                                                     \
        static const RuntimeInfo info(KIVO_WIDE_NAME(ClassName));                                            \
        return &info;                                                                                        \
    }

// Root of the runtime class-name system.
class RuntimeInfoObject {
public:
    RuntimeInfoObject() = default;
    RuntimeInfoObject(const RuntimeInfoObject&) = delete;
    RuntimeInfoObject& operator=(const RuntimeInfoObject&) = delete;
    virtual ~RuntimeInfoObject() = default;

    virtual const RuntimeInfo* getRuntimeInfo() const;
};

class BaseObject : public RuntimeInfoObject {
public:
    BaseObject() : _retainCount(1) {}

    // No class overrides these three, so callers reach them without going through the table.
    virtual void retain() final { ++_retainCount; }
    // Destroys the object when the count falls from 1 to 0. A count already at 0 or below only decrements.
    virtual void release() final {
        if (_retainCount-- == 1) {
            delete this;
        }
    }
    virtual int32_t retainCount() const final { return _retainCount; }
    // "this=%d" with the low 32 bits of the address; answers what _snwprintf answers.
    virtual int toString(wchar_t* buffer, size_t size) const;
    virtual int description(wchar_t* buffer, size_t size) const;

    const RuntimeInfo* getRuntimeInfo() const override;

    // Counted objects come and go by the hundred (an answer's strings and models): their blocks are kept
    // for the next object of the same size.
    static void* operator new(std::size_t size) {
        if (void* block = allocateSmallBlock(size)) {
            return block;
        }
        throw std::bad_alloc();
    }
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
        return allocateSmallBlock(size);
    }
    static void operator delete(void* block, std::size_t size) noexcept { freeSmallBlock(block, size); }
    // A constructor that failed inside a new (std::nothrow): the block goes back to the heap.
    static void operator delete(void* block, const std::nothrow_t&) noexcept { ::operator delete(block); }

protected:
    ~BaseObject() override = default;

private:
    int32_t _retainCount;
};

// The low 32 bits of an address, as the handset's "%d" shows it.
inline int32_t addressNumber(const void* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)));
}

// The retaining-setter convention: the same pointer changes nothing; otherwise the held object is
// released, the new one retained, and the new pointer stored.
template <class T, class U> inline void setRetained(T*& slot, U* value) {
    T* next = value;
    if (slot == next) {
        return;
    }
    if (next) {
        next->retain();
    }
    T* old = slot;
    slot = next;
    if (old) {
        old->release();
    }
}

// Releases a held member (if any) and clears it; destructors use it for every held member.
template <class T> inline void releaseAndClear(T*& slot) {
    T* old = slot;
    slot = nullptr;
    if (old) {
        old->release();
    }
}

// The minimal non-counted polymorphic base (plain controls, rows, singleton holders).
class PolymorphicRoot {
public:
    PolymorphicRoot() = default;
    virtual ~PolymorphicRoot() = default;
};

// A boxed double (REAL column values, cache times in seconds since 1970).
class DoubleValue : public BaseObject {
public:
    explicit DoubleValue(double value = 0.0) : _value(value) {}
    double value() const { return _value; }

private:
    double _value;
};
