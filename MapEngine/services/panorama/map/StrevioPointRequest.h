// The pages' question for the photographs around a point: in the background with a listener, or at once
// for the nearest one.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/geo/CoordPoint.h"
#include "services/executor/ApiRequestExecutor.h"
#include "services/model/StrevioModels.h"

class SearchListener;

class StrevioPointRequest : public ApiRequestListener {
public:
    StrevioPointRequest() = default;
    ~StrevioPointRequest() override;

    // The photographs within the radius, asked in the background; the listener hears the end with the
    // executor as sender (its result is the answer).
    void requestAround(const CoordPoint& point, float radius, SearchListener* listener);
    // The nearest photograph's id and position, asked at once; 1 when found, else 0 (outputs untouched).
    int findNearest(std::wstring& id, CoordPoint& coordinate, const CoordPoint& point, float radius);
    // The last answer, while the request is kept.
    StrevioStreet* answer() const;

    void onError(NetError* error, ApiRequestExecutor* source) override;
    void onResult(BasicString* url, ApiRequestType type, bool ok) override;

private:
    ApiRequestExecutor* _executor = nullptr;
    SearchListener* _listener = nullptr;
    uint8_t _tag = 1;
};
