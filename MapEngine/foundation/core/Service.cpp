#include "foundation/core/Service.h"

bool Service::initialize() {
    if (_initialized) {
        return true;
    }
    _initialized = onInitialize();
    return _initialized;
}

void Service::terminate() {
    if (_initialized) {
        onTerminate();
        _initialized = false;
    }
}

Service::~Service() {
    if (_initialized) {
        onTerminate();
    }
}
