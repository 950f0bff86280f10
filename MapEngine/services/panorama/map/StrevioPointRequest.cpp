/*
 * Asks for the photographs around a point in two independent ways. requestAround keeps its
 * executor and reports to a listener, after which answer reads the result; findNearest blocks and
 * uses an executor of its own, leaving a background request untouched.
 */
#include "services/panorama/map/StrevioPointRequest.h"

#include "foundation/core/BasicString.h"
#include "services/panorama/map/StrevioMapHelpers.h"
#include "services/request/ApiRequest.h"
#include "services/search/SearchRequest.h"

using namespace strevio;

StrevioPointRequest::~StrevioPointRequest() {
    releaseAndClear(_executor);
}

void StrevioPointRequest::requestAround(const CoordPoint& point, float radius, SearchListener* listener) {
    // A new question replaces the previous one, and answer gives the earlier result no longer.
    releaseAndClear(_executor);
    _listener = listener;
    ApiRequest request;
    request.setType(kApiRequestStrevioInfo);
    request.addStrevioAroundParams(point, radius);
    _executor = ApiRequestExecutor::create();
    _executor->setTag(_tag);
    _executor->setListener(this);
    // When the start fails, the listener is told from inside this call, before requestAround
    // returns.
    if (_executor->start(request.buildUrl(), request.type()) != 0 && _listener) {
        _listener->onSearchDone(_executor, false);
    }
}

int StrevioPointRequest::findNearest(std::wstring& id, CoordPoint& coordinate, const CoordPoint& point,
                                     float radius) {
    bool answered = false;
    ApiRequestExecutor* executor = askAround(point, radius, &answered);
    // Takes the first entry of the answer; no distances are compared here.
    StrevioInfo* spot = answered ? firstSpot(executor) : nullptr;
    int found = 0;
    if (spot) {
        BasicString* spotId = spot->id();
        id = spotId ? spotId->c_str() : L"";
        coordinate = spot->coordinate();
        found = 1;
    }
    // Released only after id and coordinate are copied, since the photograph belongs to the
    // answer.
    executor->release();
    return found;
}

// Null before the first request and when the result is of another type.
StrevioStreet* StrevioPointRequest::answer() const {
    return _executor ? dynamic_cast<StrevioStreet*>(_executor->result()) : nullptr;
}

void StrevioPointRequest::onError(NetError*, ApiRequestExecutor*) {
    if (_listener) {
        _listener->onSearchDone(_executor, false);
    }
}

void StrevioPointRequest::onResult(BasicString*, ApiRequestType, bool ok) {
    if (_listener) {
        _listener->onSearchDone(_executor, ok);
    }
}
