/*
 * Takes a route from two chosen points to a drawn result. Start and end live both in the route
 * model and in the map markers; readPointsFromMarkers and writePointsToMarkers carry them across
 * around a search or a swap. startRouteSearch picks the router for the current map mode and hands
 * it the model; onRouterFinished then adopts the router's place texts, draws the route and saves
 * it to the history. The busy indicator spans that path and keeps a second search from starting. A
 * change of map mode places a pending point and sets what is visible.
 */
#include "services/route/MapRouteController.h"

#include "foundation/core/BasicString.h"
#include "foundation/core/Log.h"
#include "foundation/engine/BusyIndicatorHolder.h"
#include "foundation/store/RouteHistory.h"
#include "foundation/store/TextHelpers.h"
#include "map/advise/ViewpointAdviser.h"
#include "map/control/InfoPanelMessage.h"
#include "map/entry/MapViewEntryManager.h"
#include "map/factory/ViewFactoriesWin.h"
#include "map/marker/RouteMarkers.h"
#include "map/overlay/MapCoreViewHolder.h"
#include "map/overlay/PolylineOverlay.h"
#include "map/overlay/RouteOverlayGroup.h"
#include "map/view/MapViewManager.h"
#include "services/model/SearchModels.h"
#include "services/route/RouteServiceHolder.h"
#include "services/search/SearchManager.h"
#include "services/search/ServiceTexts.h"

namespace {

// Further notifications that dismiss the route's panel messages.
constexpr int32_t kNotificationRouteStart = 42;
constexpr int32_t kNotificationSelectOnMap = 21;
constexpr int32_t kNotificationStartSet = 40;
constexpr int32_t kNotificationEndSet = 41;
constexpr int32_t kOverviewTitleLength = 10;

} // namespace

MapRouteController::MapRouteController() : _routeModel(MapRouteModel::create()) {
    RouteHistory::getInstance()->install();
}

MapRouteController::~MapRouteController() {
    // The loop takes each slot by reference, so releaseAndClear empties the array itself and not a
    // copy of the pointer.
    for (Router*& router : _routers) {
        releaseAndClear(router);
    }
    releaseAndClear(_pendingItem);
    releaseAndClear(_currentRouter);
    releaseAndClear(_routeModel);
}

// The kind is the index into the router table; a kind outside the table is ignored here and gives
// null in routerFor.
void MapRouteController::setRouter(RouteType type, Router* router) {
    if (type.kind >= 0 && type.kind < kRouterSlots) {
        setRetained(_routers[type.kind], router);
    }
}

Router* MapRouteController::routerFor(RouteType type) const {
    return type.kind >= 0 && type.kind < kRouterSlots ? _routers[type.kind] : nullptr;
}

RoutePointModel* MapRouteController::pointModel(int32_t kind) {
    if (kind != kPointKindStart && kind != kPointKindEnd) {
        return nullptr;
    }
    return _routeModel->pointFor(kind);
}

RouteOverlayGroup* MapRouteController::routeOverlayGroup() {
    return RouteServiceHolder::instance()->overlayGroup();
}

// The model is updated first, so the point counts as set even while no marker exists to show it.
void MapRouteController::setPointCoordinate(int32_t kind, const CoordPoint& point) {
    RouteSelectionPointModel* model = _routeModel->pointFor(kind);
    model->setCoordinate(point);
    model->setSet(true);
    RouteSelectionPointMarker* marker = RouteServiceHolder::instance()->pointMarkerFor(kind);
    if (!marker) {
        return;
    }
    // The old position has to be read before the marker takes the new one. Both are converted to
    // the same system first, so one place given in two coordinate systems does not count as a
    // move.
    CoordPoint current = marker->coordinate();
    bool moved = !current.toWcong().equals(point.toWcong());
    marker->setCoordinate(point);
    marker->alignAnchor();
    marker->setVisibleAnimated(true, true, moved);
}

void MapRouteController::setPointTitle(int32_t kind, BasicString* title) {
    _routeModel->pointFor(kind)->setTitle(title);
    showPointText(kind, title);
}

void MapRouteController::clearPointTitle(int32_t kind) {
    setPointTitle(kind, BasicString::create(L""));
}

void MapRouteController::swapPoints() {
    clearSelectingKind();
    // Takes in the markers' positions and the shown texts first, so that the swap works on what
    // the user sees and not on older model values.
    readPointsFromMarkers();
    RouteSelectionPointModel* start = _routeModel->start();
    RouteSelectionPointModel* end = _routeModel->end();
    RouteSelectionPointModel* kept = RouteSelectionPointModel::create(kPointKindStart);
    kept->assign(*start);
    start->assign(*end);
    end->assign(*kept);
    kept->release();
    // Each model keeps its own role after the exchange: only the place has changed sides, so the
    // kinds are set again after assign.
    start->setKind(kPointKindStart);
    end->setKind(kPointKindEnd);
    writePointsToMarkers();
}

// Null unless a point is being selected and both markers exist, even though only one of them is
// returned; isSelectingPoint rests on this.
RouteSelectionPointMarker* MapRouteController::selectingMarker() {
    RouteServiceHolder* holder = RouteServiceHolder::instance();
    int32_t kind = _routeModel->selectingKind();
    if (kind == kPointKindNone || !holder->pointMarkerFor(kPointKindStart) ||
        !holder->pointMarkerFor(kPointKindEnd)) {
        return nullptr;
    }
    return holder->pointMarkerFor(kind);
}

// Starts selecting a point on the map: the drawn route is cleared and the point's marker hidden
// until a place is chosen. Without a marker nothing changes and no hint appears.
void MapRouteController::showSelectOnMapHint(int32_t kind) {
    RouteServiceHolder* holder = RouteServiceHolder::instance();
    RouteSelectionPointMarker* marker = holder->pointMarkerFor(kind);
    if (!marker) {
        return;
    }
    if (RouteOverlayGroup* group = holder->overlayGroup()) {
        group->clearOverlays();
    }
    showPanelMessage(serviceText(L"route.infoPanel.pleaseSelectOnMapWithLongPress"), kInfoPanelBottom,
                     {kNotificationMapModeChanged, kNotificationRouteStart, kNotificationSelectOnMap});
    _routeModel->setSelectingKind(kind);
    marker->setVisible(false);
}

void MapRouteController::clearSelectingKind() {
    _routeModel->setSelectingKind(kPointKindNone);
}

bool MapRouteController::isSelectingPoint() {
    return selectingMarker() != nullptr;
}

void MapRouteController::focusRouteItem(RouteResultItem* item) {
    if (!item) {
        return;
    }
    // A step without an overlay in the group is not tapped, but the map still moves to it.
    if (MapOverlay* marker = findOverlayFor(RouteServiceHolder::instance()->overlayGroup(), item)) {
        marker->onTap();
    }
    MapCommandFacade::instance()->focusOn(item->coordinate());
}

void MapRouteController::focusPoint(int32_t kind) {
    if (kind != kPointKindStart && kind != kPointKindEnd) {
        return;
    }
    RouteSelectionPointMarker* marker = RouteServiceHolder::instance()->pointMarkerFor(kind);
    if (!marker) {
        return;
    }
    marker->onTap();
    MapCommandFacade::instance()->focusOn(marker->coordinate());
}

bool MapRouteController::hasRoute() {
    return _currentRouter && _currentRouter->hasResult();
}

// Works on the titles and the overlay group only: the points' coordinates and set flags and the
// current router are left as they are, so hasRoute can still be true afterwards.
void MapRouteController::clearRoute() {
    clearPointTitle(kPointKindStart);
    clearPointTitle(kPointKindEnd);
    if (RouteOverlayGroup* group = RouteServiceHolder::instance()->overlayGroup()) {
        group->hide();
    }
}

bool MapRouteController::bothPointsSet() {
    return _routeModel->start()->isSet() && _routeModel->end()->isSet();
}

// Tells the user which point is missing, where startIfBothSet does nothing in silence.
void MapRouteController::startIfReady() {
    if (checkPoints()) {
        startRouteSearch();
    }
}

// The start is tested first, so with both points missing only the start message appears. The last
// notification in each list is the one for setting that very point, which makes the message go
// away once it is answered.
bool MapRouteController::checkPoints() {
    if (!_routeModel->start()->isSet()) {
        showPanelMessage(serviceText(L"route.infoPanel.pleaseSetStartPoint"), kInfoPanelTop,
                         {kNotificationMapModeChanged, kNotificationRouteStart, kNotificationStartSet});
        return false;
    }
    if (!_routeModel->end()->isSet()) {
        showPanelMessage(serviceText(L"route.infoPanel.pleaseSetEndPoint"), kInfoPanelTop,
                         {kNotificationMapModeChanged, kNotificationRouteStart, kNotificationEndSet});
        return false;
    }
    return true;
}

void MapRouteController::startIfBothSet() {
    if (bothPointsSet()) {
        startRouteSearch();
    }
}

void MapRouteController::startRouteSearch() {
    BusyIndicatorHolder* busy = BusyIndicatorHolder::instance();
    // A shown indicator means work is still running, so the call is dropped and not queued. From
    // here on, each early return has to hide the indicator again, or later searches would be
    // turned away at this test; otherwise onRouterFinished hides it.
    if (busy->isShown()) {
        return;
    }
    busy->show(busyWord());
    RouteType type = routeTypeForMode(getMapMode());
    // The type is tested before the table is read: route type none has no slot.
    if (type.kind < 0) {
        logError(L"routeType is undeinfed");
        releaseAndClear(_currentRouter);
        busy->hide(busyWord());
        return;
    }
    // A type without a registered router also clears the current router, so hasRoute is false
    // after this return.
    setRetained(_currentRouter, routerFor(type));
    if (!_currentRouter) {
        busy->hide(busyWord());
        return;
    }
    // The search reads only the model, so the markers' present positions must be in it before the
    // router gets it.
    readPointsFromMarkers();
    // The router may finish at once (a refused first request), which can replace the current router.
    Router* router = _currentRouter;
    router->retain();
    router->search(_routeModel);
    router->release();
}

void MapRouteController::readPointsFromMarkers() {
    RouteServiceHolder* holder = RouteServiceHolder::instance();
    for (int32_t kind : {kPointKindStart, kPointKindEnd}) {
        RouteSelectionPointModel* model = _routeModel->pointFor(kind);
        RouteSelectionPointMarker* marker = holder->pointMarkerFor(kind);
        // An unset point keeps its model coordinate, since its marker's position was not chosen.
        // The title is taken over in either case.
        if (marker && model->isSet()) {
            model->setCoordinate(marker->coordinate());
        }
        model->setTitle(pointText(kind));
    }
}

void MapRouteController::writePointsToMarkers() {
    RouteServiceHolder* holder = RouteServiceHolder::instance();
    for (int32_t kind : {kPointKindStart, kPointKindEnd}) {
        RouteSelectionPointModel* model = _routeModel->pointFor(kind);
        if (RouteSelectionPointMarker* marker = holder->pointMarkerFor(kind)) {
            marker->setCoordinate(model->coordinate());
            marker->alignAnchor();
            // A marker shows only for a set point in a route mode; a result that arrives after the
            // user has left that mode must not bring it back.
            marker->setVisible(model->isSet() && isRouteMode(getMapMode()));
        }
    }
    showPointText(kPointKindStart, _routeModel->start()->title());
    showPointText(kPointKindEnd, _routeModel->end()->title());
}

void MapRouteController::onRouterFinished(Router* router) {
    BusyIndicatorHolder::instance()->hide(busyWord());
    if (!router) {
        return;
    }
    // Clearing the search and replacing the current router could drop the last other reference, so
    // the router is held until the history is saved.
    router->retain();
    // Search results give way only to a route that was found; a search that succeeded without a
    // route leaves them in place.
    if (router->succeeded() && router->hasResult()) {
        SearchManager::instance()->clearSearch();
    }
    adoptRouterPoints(router);
    // Saving comes after adopting because the history entry takes its names and coordinates from
    // the model, not from the router.
    saveRouteHistory(router);
    router->release();
}

// Success is enough here, even without a route: both points become set and take the router's place
// texts. A failed router skips that but still goes to showRoute, which removes the old route.
void MapRouteController::adoptRouterPoints(Router* router) {
    if (router->succeeded()) {
        MapCommandFacade::instance()->hideInfoWindows();
        for (int32_t kind : {kPointKindStart, kPointKindEnd}) {
            RouteSelectionPointModel* model = _routeModel->pointFor(kind);
            model->setSet(true);
            model->setPlaceText(router->pointText(kind));
        }
        writePointsToMarkers();
    }
    showRoute(router);
}

// The old overlays go before the outcome is looked at, so a failed or null router leaves no
// earlier route on the map. It still becomes the current router, and afterShowRoute runs in each
// case.
void MapRouteController::showRoute(Router* router) {
    MapCommandFacade::instance()->hideAllInfo();
    if (RouteOverlayGroup* group = RouteServiceHolder::instance()->overlayGroup()) {
        group->clearOverlays();
    }
    setRetained(_currentRouter, router);
    if (router && router->succeeded()) {
        fitRoute(router);
        showRouteOverlays(router);
        showRouteHints(router);
    }
    afterShowRoute(router);
}

BasicString* MapRouteController::routeOverviewText() {
    auto shown = [](BasicString* title) {
        // A missing or blank title reads as the current-location keyword; other titles are
        // shortened with a limit of 10, so that both names fit one message.
        return !title || title->isBlank() ? currentLocationKeyword() : ellipsize(title, kOverviewTitleLength);
    };
    return serviceTextWith2(L"route.infoPanel.routeOverview", shown(_routeModel->start()->title()),
                            shown(_routeModel->end()->title()));
}

// With a route, the overview goes to the top panel and the summary to the bottom, or neither when
// there is no summary. Without one, car and transit searches get their own message and a hint to
// pick other points; other types show nothing.
void MapRouteController::showRouteHints(Router* router) {
    if (!router) {
        return;
    }
    const auto dismissals = {kNotificationMapModeChanged, kNotificationRouteStart};
    if (router->hasResult()) {
        BasicString* summary = router->summaryText();
        if (summary) {
            showPanelMessage(routeOverviewText(), kInfoPanelTop, dismissals);
            showPanelMessage(summary, kInfoPanelBottom, dismissals);
        }
        return;
    }
    RouteType type = router->shownRouteType();
    const wchar_t* key = nullptr;
    if (isCarRoute(type)) {
        key = L"route.infoPanel.noCarRouteResult";
    } else if (isTransitRoute(type)) {
        key = L"route.infoPanel.noTransitRouteResult";
    } else {
        return;
    }
    showPanelMessage(serviceText(key), kInfoPanelTop, dismissals);
    showPanelMessage(serviceText(L"route.infoPanel.youCanSelectWithLongPress"), kInfoPanelBottom, dismissals);
}

void MapRouteController::showRouteOverlays(Router* router) {
    RouteServiceHolder* holder = RouteServiceHolder::instance();
    RouteOverlayGroup* group = holder->overlayGroup();
    if (!group) {
        return;
    }
    RouteLine* line = router->routeLine();
    // An empty line replaces the earlier one when the router has none, so the last route's path
    // does not stay drawn.
    group->polyline()->setPoints(line ? line : RouteLine::create());
    group->setNeedsLayout();

    OverlayList* list = OverlayList::create();
    if (MapOverlay* start = holder->pointMarkerFor(kPointKindStart)) {
        list->append(start);
    }
    RouteResultItemList* steps = router->steps();
    for (int32_t i = 0; steps && i < steps->count(); ++i) {
        RouteResultMarker* marker = createRouteResultMarkerFor(steps->item(i));
        // A step for which no marker is made is skipped, so positions in the list need not match
        // step numbers.
        if (!marker) {
            continue;
        }
        marker->setNeedsLayout();
        marker->alignAnchor();
        marker->setVisible(true);
        list->append(marker);
        // Gives up the reference held since creation; from here the list keeps the marker alive.
        marker->release();
    }
    if (MapOverlay* end = holder->pointMarkerFor(kPointKindEnd)) {
        list->append(end);
    }
    group->setOverlays(list);
    if (router->hasResult()) {
        MapMarker* selected = nullptr;
        if (isTransitRoute(router->shownRouteType())) {
            // The list runs start, steps, end. With both point markers and three step markers it
            // has five entries: a transit route selects entry 1, the first step, and other routes
            // entry 0, the start.
            selected = list->count() > 1 ? dynamic_cast<MapMarker*>(list->at(1)) : nullptr;
        } else if (list->count() > 0) {
            selected = dynamic_cast<MapMarker*>(list->at(0));
        }
        if (selected) {
            selected->onSelected();
        }
    }
    group->setVisible(true);
}

void MapRouteController::fitRoute(Router* router) {
    if (!router) {
        logError(L"router is NULL");
        return;
    }
    if (!router->hasResult()) {
        return;
    }
    ViewpointAdviser adviser;
    adviser.setVerticalMargin(MapCoreViewHolder::instance()->infoPanelVerticalMargin());
    adviser.addCoordinate(_routeModel->start()->coordinate());
    adviser.addCoordinate(_routeModel->end()->coordinate());
    RouteResultItemList* steps = router->steps();
    // Steps widen the view only when there are at least two; with a single step the start and end
    // alone decide it. The margin set above leaves room for the info panels.
    if (steps && steps->count() > 1) {
        for (int32_t i = 0; i < steps->count(); ++i) {
            adviser.addCoordinate(steps->item(i)->coordinate());
        }
    }
    adviser.apply();
}

void MapRouteController::saveRouteHistory(Router* router) {
    RouteHistoryTable* table = RouteHistory::getInstance()->table();
    // The mode is tested again because the user may have left the route screens while the search
    // ran. The null test must stand before isOpen.
    if (!router->succeeded() || !router->hasResult() || !isRouteMode(getMapMode()) || !table ||
        !table->isOpen()) {
        return;
    }
    RouteHistoryEntity* entity = RouteHistoryEntity::create();
    entity->setStartName(_routeModel->start()->title());
    entity->setEndName(_routeModel->end()->title());
    entity->startPosition = _routeModel->start()->coordinate();
    entity->endPosition = _routeModel->end()->coordinate();
    int32_t idx = table->findId(entity->startName(), entity->endName());
    // The pair of names decides: a positive id is an entry already stored, which is only touched
    // and is not given the new coordinates. A negative id inserts a new entry, and 0 does neither.
    if (idx > 0) {
        table->touch(idx);
    } else if (idx < 0) {
        table->insert(entity);
    }
}

// Keeps one item for the next mode change, where takePendingPoint places it; a second call
// replaces the first, and a null item drops it.
void MapRouteController::setPendingPoint(SearchResultItem* item, int32_t kind) {
    setRetained(_pendingItem, item);
    _pendingKind = kind;
}

void MapRouteController::takePendingPoint() {
    // Coming from the search mode with nothing pending, the selected search result becomes the
    // destination. An item set explicitly takes precedence.
    if (!_pendingItem && previousMapMode() == kMapModeSearch) {
        SearchOverlayGroup* group = searchOverlayGroup();
        SearchResultMarker* selected =
            group ? dynamic_cast<SearchResultMarker*>(group->selectedMarker()) : nullptr;
        if (selected && selected->item()) {
            setPendingPoint(selected->item(), kPointKindEnd);
        }
    }
    if (!_pendingItem) {
        return;
    }
    // Any kind other than start counts as the end.
    int32_t kind = _pendingKind == kPointKindStart ? kPointKindStart : kPointKindEnd;
    setPointCoordinate(kind, _pendingItem->coordinate());
    setPointTitle(kind, _pendingItem->title());
    // Released only after its coordinate and title were read, and cleared so that the next mode
    // change does not place it again.
    releaseAndClear(_pendingItem);
    _pendingKind = 0;
}

void MapRouteController::onMapModeChanged(int32_t mode) {
    clearSelectingKind();
    // Comes before the visibility loop: placing a point sets it and shows its marker, and the loop
    // then hides that marker again if the new mode is search. It runs for every mode, also those
    // that return just below with the visibility untouched.
    takePendingPoint();
    if (mode != kMapModeSearch && !isRouteMode(mode)) {
        return;
    }
    RouteServiceHolder* holder = RouteServiceHolder::instance();
    bool route = isRouteMode(mode);
    for (int32_t kind : {kPointKindStart, kPointKindEnd}) {
        if (RouteSelectionPointMarker* marker = holder->pointMarkerFor(kind)) {
            // A point that was never placed has no place to be drawn at.
            marker->setVisible(route && _routeModel->pointFor(kind)->isSet());
        }
    }
    if (RouteOverlayGroup* group = holder->overlayGroup()) {
        group->setVisible(route);
    }
}
