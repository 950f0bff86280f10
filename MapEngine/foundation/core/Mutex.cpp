#include "foundation/core/Mutex.h"

#include <new>

#include "foundation/core/Log.h"

Mutex* Mutex::create() {
    HANDLE handle = CreateMutexW(nullptr, FALSE, nullptr);
    if (!handle) {
        logError(L"cannot create mutex");
    }
    Mutex* mutex = new (std::nothrow) Mutex(handle);
    if (!mutex && handle) {
        CloseHandle(handle);
    }
    return mutex;
}

Mutex::~Mutex() {
    if (_handle) {
        CloseHandle(_handle);
    }
}
