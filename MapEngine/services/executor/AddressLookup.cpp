/*
 * Fetches the address of a map point in one blocking request and reads it from the bound answer.
 * The string belongs to the answer the executor holds, so the free function copies it before its
 * local holder is destroyed.
 */
#include "services/executor/AddressLookup.h"

#include "foundation/core/BasicString.h"
#include "platform/win.h"
#include "services/executor/ApiRequestExecutor.h"
#include "services/model/SearchModels.h"
#include "services/request/ApiRequest.h"

AddressLookup::~AddressLookup() {
    releaseAndClear(_executor);
}

BasicString* AddressLookup::lookup(const CoordPoint& point) {
    releaseAndClear(_executor);
    ApiRequest request;
    request.addAddressParams(point.x, point.y);
    _executor = ApiRequestExecutor::create();
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    const int started = _executor->startSync(request.buildUrl(), request.type());
    SetCursor(nullptr);
    // A return of 0 alone does not prove an answer: without a root object result() is null, and
    // the cast then yields null too.
    auto* answer = started == 0 ? dynamic_cast<AddressResult*>(_executor->result()) : nullptr;
    return answer ? answer->address() : nullptr;
}

BasicString* lookupAddressAtPoint(const CoordPoint& point) {
    AddressLookup holder;
    BasicString* address = holder.lookup(point);
    return address && !address->isNull() ? BasicString::create(address->c_str()) : nullptr;
}
