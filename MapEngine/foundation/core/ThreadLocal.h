// A thread-local slot that holds a retained object per thread.
#pragma once

#include <cstdint>

#include "foundation/core/BaseObject.h"

class ThreadLocal : public BaseObject {
public:
    ThreadLocal();

    // The calling thread's value (null when none or when no index could be allocated).
    BaseObject* getValue() const;
    // Retains the new value, releases the thread's previous one and stores the new one.
    void setValue(BaseObject* value);
    bool hasIndex() const { return _index != kNoIndex; }

    // The process-wide slot of the current autorelease pools; made on first use, never destroyed.
    static ThreadLocal* instance();

protected:
    ~ThreadLocal() override;

private:
    static constexpr uint32_t kNoIndex = 0xFFFFFFFFu;
    uint32_t _index;
};
