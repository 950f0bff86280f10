/*
 * Turns a map mode into its route type and makes the empty step list of a route.
 */
#include "services/route/Router.h"

RouteType routeTypeForMode(int32_t mode) {
    if (mode == kMapModeCarRoute) {
        return kRouteTypeCar;
    }
    if (mode == kMapModeTransitRoute) {
        return kRouteTypeTransit;
    }
    return kRouteTypeNone;
}

RouteResultItemList* RouteResultItemList::create() {
    return new RouteResultItemList();
}
