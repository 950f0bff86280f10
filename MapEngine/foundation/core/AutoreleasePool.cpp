#include "foundation/core/AutoreleasePool.h"

#include "foundation/core/Log.h"
#include "foundation/core/ThreadLocal.h"

AutoreleasePool::~AutoreleasePool() {
    drain();
}

void AutoreleasePool::add(BaseObject* object) {
    _pending.push_back(object);
}

void AutoreleasePool::drain() {
    if (_pending.empty()) {
        return;
    }
    // The thread-local slot still names this pool while it drains, so a destructor that autoreleases
    // appends to this very array: the end is read again on every step and entries are taken by index.
    for (size_t i = 0; i < _pending.size(); ++i) {
        BaseObject* object = _pending[i];
        if (object) {
            object->release();
        }
    }
    _pending.clear();
}

AutoreleasePool* AutoreleasePool::current() {
    return static_cast<AutoreleasePool*>(ThreadLocal::instance()->getValue());
}

AutoreleasePoolScope::AutoreleasePoolScope() {
    AutoreleasePool* pool = new AutoreleasePool();
    // The slot retains the new pool and releases the previous one, which drains.
    ThreadLocal::instance()->setValue(pool);
    pool->release();
}

AutoreleasePoolScope::~AutoreleasePoolScope() {
    ThreadLocal::instance()->setValue(nullptr);
}

void autorelease(BaseObject* object) {
    AutoreleasePool* pool = AutoreleasePool::current();
    if (!pool) {
        logError(L"CANNOT add a object(%d) to a autorelease pool!!!, Please initialize the autorelease pool "
                 L"before use.",
                 addressNumber(object));
        return;
    }
    pool->add(object);
}

namespace {
AutoreleasePoolScope* gGlobalScope = nullptr;
}

void createGlobalAutoreleasePool() {
    if (!gGlobalScope) {
        gGlobalScope = new AutoreleasePoolScope();
    }
}

void renewGlobalAutoreleasePool() {
    destroyGlobalAutoreleasePool();
    gGlobalScope = new AutoreleasePoolScope();
}

void destroyGlobalAutoreleasePool() {
    if (gGlobalScope) {
        AutoreleasePoolScope* old = gGlobalScope;
        gGlobalScope = nullptr;
        delete old;
    }
}
