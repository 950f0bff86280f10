#include "foundation/core/MemoryStatus.h"

#include <cstring>

#include "platform/text.h"

void MemoryStatus::refresh() {
    std::memset(&_status, 0, sizeof(_status));
    _status.dwLength = sizeof(_status);
    GlobalMemoryStatus(&_status);
}

uint32_t MemoryStatus::availableVirtual() {
    refresh();
    return _status.dwAvailVirtual;
}

double MemoryStatus::memoryLoad() {
    refresh();
    return _status.dwMemoryLoad * 0.01;
}

uint32_t MemoryStatus::totalPhysical() {
    refresh();
    return _status.dwTotalPhys;
}

const wchar_t* MemoryStatus::memoryLoadText() {
    static wchar_t buffer[1024];
    _snwprintf(buffer, 1024, L"memory load = %f", memoryLoad());
    return buffer;
}

MemoryStatus* globalMemoryStatus() {
    // Never freed: jobs may still ask while the process exits.
    static MemoryStatus* const instance = new MemoryStatus();
    return instance;
}

namespace {
// Made at program start, as the handset's static initialisation did.
[[maybe_unused]] MemoryStatus* const gMadeAtStart = globalMemoryStatus();
} // namespace
