// What the route controller asks of the request of one route type, the steps it answers with, and the
// route type each map mode asks for.
#pragma once

#include <cstdint>

#include "foundation/core/BaseObject.h"
#include "map/mode/MapMode.h"
#include "services/model/ResultList.h"
#include "services/model/RouteModels.h"

class BasicString;
class MapRouteModel;

// 200 car, 201 transit, every other mode none.
RouteType routeTypeForMode(int32_t mode);
inline bool isCarRoute(const RouteType& type) {
    return type.kind == kRouteTypeCar.kind;
}
inline bool isTransitRoute(const RouteType& type) {
    return type.kind == kRouteTypeTransit.kind;
}

// The steps of a route, in order, each retained.
class RouteResultItemList : public RetainedResultList {
    KIVO_RUNTIME_INFO(RouteResultItemList)

public:
    static RouteResultItemList* create(); // one reference for the caller

    void append(RouteResultItem* item) { appendObject(item); }
    RouteResultItem* item(int32_t index) const { return static_cast<RouteResultItem*>(itemAt(index)); }

protected:
    RouteResultItemList() = default;
    ~RouteResultItemList() override = default;
};

class Router : public BaseObject {
public:
    virtual void search(MapRouteModel* model) = 0;
    virtual RouteType routeType() = 0;
    virtual bool succeeded() = 0;
    virtual bool hasResult() = 0;
    virtual void showFailure() = 0;
    // Autoreleased.
    virtual BasicString* summaryText() = 0;
    virtual BasicString* pointText(int32_t kind) = 0;
    virtual RouteLine* routeLine() = 0;
    virtual RouteResultItemList* steps() = 0;
    // Drops the answer and the steps.
    virtual void resetAll() = 0;
    // The route type the held answer was asked for (the map mode may have changed since).
    virtual RouteType shownRouteType() { return routeType(); }

protected:
    ~Router() override = default;
};

constexpr int32_t kRouterSlots = 16;
