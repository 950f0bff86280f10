// The common base of the engine's HTTP receivers (tiles, the request executor's adapter, panorama images):
// a counted object that a connection reports to through its NetListener part. Subclasses keep this
// runtime name.
#pragma once

#include "foundation/core/BaseObject.h"
#include "foundation/net/NetListener.h"

class BaseNetReceiver : public BaseObject, public NetListener {
    KIVO_RUNTIME_INFO(BaseNetReceiver)

protected:
    ~BaseNetReceiver() override = default;
};
