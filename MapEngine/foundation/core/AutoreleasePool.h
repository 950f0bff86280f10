// Autorelease pools: each thread has at most one current pool, kept in the ThreadLocal singleton.
// A pool holds one reference per entry (it does not retain) and gives them back when it is destroyed.
#pragma once

#include <vector>

#include "foundation/core/BaseObject.h"

class AutoreleasePool : public BaseObject {
public:
    AutoreleasePool() = default;

    // Appends without retaining; the entry stands for one reference that the drain gives back.
    void add(BaseObject* object);
    int pendingCount() const { return static_cast<int>(_pending.size()); }

    // The calling thread's current pool, or null.
    static AutoreleasePool* current();

protected:
    ~AutoreleasePool() override;

private:
    // Releases every entry once, in insertion order; entries appended during the walk are released too.
    void drain();

    std::vector<BaseObject*> _pending;
};

// Installs a fresh pool as the calling thread's current one (draining the previous pool) and clears the
// thread's pool again when it ends.
class AutoreleasePoolScope {
public:
    AutoreleasePoolScope();
    virtual ~AutoreleasePoolScope();
    AutoreleasePoolScope(const AutoreleasePoolScope&) = delete;
    AutoreleasePoolScope& operator=(const AutoreleasePoolScope&) = delete;
};

// Puts the object into the calling thread's current pool. Without a pool it logs
// "CANNOT add a object(%d) to a autorelease pool!!!, ..." and the reference is never given back.
void autorelease(BaseObject* object);

// The UI thread's global scope.
void createGlobalAutoreleasePool();
void renewGlobalAutoreleasePool();
void destroyGlobalAutoreleasePool();
