// Long-lived engine components: initialise and terminate requests become at-most-once calls of the
// component's own onInitialize and onTerminate.
#pragma once

#include "foundation/core/BaseObject.h"

// The interface through which other code initialises and terminates a service.
class ServiceInterface {
public:
    virtual bool initialize() = 0;
    virtual void terminate() = 0;

protected:
    ~ServiceInterface() = default;
};

class Service : public BaseObject, public ServiceInterface {
public:
    Service() = default;

    // Calls onInitialize unless already initialised; its result becomes the flag.
    bool initialize() override;
    // Calls onTerminate when initialised and clears the flag.
    void terminate() override;
    bool isInitialized() const { return _initialized; }
    ServiceInterface* serviceInterface() { return this; }

protected:
    // A subclass whose onTerminate does work calls terminate() in its own destructor: by the time this
    // destructor runs, only the base onTerminate is left.
    ~Service() override;

    virtual bool onInitialize() { return true; }
    virtual void onTerminate() {}

private:
    bool _initialized = false;
};

// A service whose initialisation and termination do nothing.
class EmptyService : public Service {};
