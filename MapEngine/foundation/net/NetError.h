// The error handed to NetListener::onError: it says only that the request failed, and lives for the call.
#pragma once

#include "foundation/core/BaseObject.h"

class NetError : public BaseObject {
    KIVO_RUNTIME_INFO(NetError)

public:
    NetError() = default;

protected:
    ~NetError() override = default;
};
