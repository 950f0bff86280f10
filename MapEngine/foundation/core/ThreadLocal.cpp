#include "foundation/core/ThreadLocal.h"

#include "platform/kernel.h"

ThreadLocal::ThreadLocal() : _index(TlsCall(TLS_FUNCALLOC, 0)) {}

ThreadLocal::~ThreadLocal() {
    if (_index == kNoIndex) {
        return;
    }
    BaseObject* value = static_cast<BaseObject*>(TlsGetValue(_index));
    if (value) {
        value->release();
    }
    TlsCall(TLS_FUNCFREE, _index);
}

BaseObject* ThreadLocal::getValue() const {
    if (_index == kNoIndex) {
        return nullptr;
    }
    return static_cast<BaseObject*>(TlsGetValue(_index));
}

void ThreadLocal::setValue(BaseObject* value) {
    if (_index == kNoIndex) {
        return;
    }
    // The previous value is released while the slot still names it: a pool that drains here takes the
    // objects autoreleased by its own releases.
    if (value) {
        value->retain();
    }
    BaseObject* previous = static_cast<BaseObject*>(TlsGetValue(_index));
    if (previous) {
        previous->release();
    }
    TlsSetValue(_index, value);
}

ThreadLocal* ThreadLocal::instance() {
    // Never destroyed: worker threads may still use their pools while the process exits.
    static ThreadLocal* const singleton = new ThreadLocal();
    return singleton;
}
