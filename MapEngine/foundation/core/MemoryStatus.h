// The system's memory status, refilled on every question.
#pragma once

#include <cstdint>

#include "foundation/core/BaseObject.h"
#include "platform/kernel.h"

class MemoryStatus : public PolymorphicRoot {
public:
    uint32_t availableVirtual();
    double memoryLoad(); // fraction: the system's percent * 0.01
    uint32_t totalPhysical();
    // "memory load = %f" in one shared buffer (UI thread only); every call overwrites it.
    const wchar_t* memoryLoadText();

private:
    void refresh();

    MEMORYSTATUS _status{};
};

// The process-wide instance, made at start-up and never freed.
MemoryStatus* globalMemoryStatus();
