/*
 * Keeps one route overlay group and one marker for each end of the route, and swaps each through
 * the entry manager's replaceRegistered. The setters taking a seam::PlacedView cast to the
 * concrete type and forward to the typed ones.
 */
#include "services/route/RouteServiceHolder.h"

#include "map/entry/MapViewEntryManager.h"
#include "map/marker/RouteMarkers.h"
#include "map/overlay/RouteOverlayGroup.h"
#include "services/route/RoutePoints.h"

RouteServiceHolder* RouteServiceHolder::instance() {
    static RouteServiceHolder* holder = new RouteServiceHolder();
    return holder;
}

RouteServiceHolder::RouteServiceHolder() : _entryManager(MapViewEntryManager::instance()) {}

void RouteServiceHolder::setOverlayGroup(RouteOverlayGroup* group) {
    _entryManager->replaceRegistered(_group, group);
}

void RouteServiceHolder::setPointMarker(int32_t kind, RouteSelectionPointMarker* marker) {
    _entryManager->replaceRegistered(kind == kPointKindStart ? _startMarker : _endMarker, marker);
}

RouteSelectionPointMarker* RouteServiceHolder::pointMarkerFor(int32_t kind) const {
    return kind == kPointKindStart ? _startMarker : _endMarker;
}

void RouteServiceHolder::setOverlayGroup(seam::PlacedView* group) {
    // A view of another type casts to null, so the typed setter then gets null, just as for a null
    // group.
    setOverlayGroup(dynamic_cast<RouteOverlayGroup*>(group));
}

void RouteServiceHolder::setPointMarker(int32_t kind, seam::PlacedView* marker) {
    setPointMarker(kind, dynamic_cast<RouteSelectionPointMarker*>(marker));
}
