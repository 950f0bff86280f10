// The engine's route controller: the start and end points, the routers of the two route types, the search
// of a route and how its answer is shown on the map (overlays, hints, the fitted view, the history).
#pragma once

#include <cstdint>

#include "foundation/core/BaseObject.h"
#include "foundation/geo/CoordPoint.h"
#include "map/marker/MarkerRoles.h"
#include "services/route/RoutePoints.h"
#include "services/route/Router.h"

class BasicString;
class RouteOverlayGroup;
class RouteSelectionPointMarker;
class SearchResultItem;

class MapRouteController : public BaseObject, public RoutePointEditor {
    KIVO_RUNTIME_INFO(MapRouteController)

public:
    virtual void setRouter(RouteType type, Router* router);
    // Null for an index outside the table (route type none has no slot).
    virtual Router* routerFor(RouteType type) const;
    virtual void setPointCoordinate(int32_t kind, const CoordPoint& point);
    virtual void setPointTitle(int32_t kind, BasicString* title);
    void clearPointTitle(int32_t kind) override;
    virtual void swapPoints();
    virtual RouteSelectionPointMarker* selectingMarker();
    virtual void showSelectOnMapHint(int32_t kind);
    virtual void clearSelectingKind();
    virtual bool isSelectingPoint();
    virtual void focusRouteItem(RouteResultItem* item);
    virtual void focusPoint(int32_t kind);
    virtual bool hasRoute();
    virtual void clearRoute();
    virtual bool bothPointsSet();
    virtual void startIfReady();
    virtual bool checkPoints();
    void startIfBothSet() override;
    virtual void onRouterFinished(Router* router);
    virtual void showRoute(Router* router);
    virtual void showRouteHints(Router* router);
    virtual void adoptRouterPoints(Router* router);
    virtual void takePendingPoint();
    virtual void onMapModeChanged(int32_t mode);
    // The text the application shows for a point.
    virtual BasicString* pointText(int32_t kind) = 0;
    virtual void showPointText(int32_t kind, BasicString* text) = 0;
    virtual void showRouteOverlays(Router* router);
    virtual void fitRoute(Router* router);
    virtual void saveRouteHistory(Router* router);
    virtual void afterShowRoute(Router* router) {}

    // RoutePointEditor (the dragged point markers).
    RoutePointModel* pointModel(int32_t kind) override;
    RouteOverlayGroup* routeOverlayGroup() override;

    MapRouteModel* routeModel() const { return _routeModel; }
    Router* currentRouter() const { return _currentRouter; }
    void setPendingPoint(SearchResultItem* item, int32_t kind);
    SearchResultItem* pendingItem() const { return _pendingItem; }

    // The overview line: both titles shortened to 10 characters, blank ones as the current location.
    BasicString* routeOverviewText();

protected:
    MapRouteController();
    ~MapRouteController() override;

    void startRouteSearch();
    void readPointsFromMarkers();
    void writePointsToMarkers();
    uintptr_t busyWord() const { return reinterpret_cast<uintptr_t>(this); }

    Router* _routers[kRouterSlots] = {};
    MapRouteModel* _routeModel;
    Router* _currentRouter = nullptr;
    SearchResultItem* _pendingItem = nullptr;
    int32_t _pendingKind = 0;
};
