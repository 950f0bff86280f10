#include "foundation/core/BaseObject.h"

#include "platform/text.h"

const RuntimeInfo* RuntimeInfoObject::getRuntimeInfo() const {
    static const RuntimeInfo info(L"RuntimeInfoObject");
    return &info;
}

int BaseObject::toString(wchar_t* buffer, size_t size) const {
    return _snwprintf(buffer, size, L"this=%d", addressNumber(this));
}

int BaseObject::description(wchar_t* buffer, size_t size) const {
    return toString(buffer, size);
}

const RuntimeInfo* BaseObject::getRuntimeInfo() const {
    static const RuntimeInfo info(L"BaseObject");
    return &info;
}
