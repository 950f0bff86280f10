// An unnamed system mutex, recursive for its owner.
#pragma once

#include "foundation/core/BaseObject.h"
#include "platform/kernel.h"

class Mutex : public BaseObject {
public:
    // One reference for the caller (not autoreleased). When the system has no mutex to give, the handle
    // is null (and an error line says so); waits on it then fail at once.
    static Mutex* create();

    HANDLE handle() const { return _handle; }
    // Waits without limit / releases; as users of the handle do it.
    void lock() { WaitForSingleObject(_handle, INFINITE); }
    void unlock() { ReleaseMutex(_handle); }

protected:
    explicit Mutex(HANDLE handle) : _handle(handle) {}
    ~Mutex() override;

private:
    HANDLE _handle;
};
