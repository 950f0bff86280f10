#include "services/route/RouteManager.h"

#include "foundation/core/BasicString.h"
#include "foundation/core/Log.h"
#include "foundation/core/NotificationCenter.h"
#include "foundation/engine/BusyIndicatorHolder.h"
#include "foundation/engine/PlatformAbstractionWin.h"
#include "foundation/store/RouteHistory.h"
#include "foundation/store/TextHelpers.h"
#include "map/advise/ViewpointAdviser.h"
#include "map/control/InfoPanelMessage.h"
#include "map/entry/MapControl.h"
#include "map/entry/MapViewEntryManager.h"
#include "map/factory/ViewFactoriesWin.h"
#include "map/marker/RouteMarkers.h"
#include "map/overlay/MapCoreViewHolder.h"
#include "map/overlay/PolylineOverlay.h"
#include "map/overlay/RouteOverlayGroup.h"
#include "map/view/MapViewManager.h"
#include "services/model/SearchModels.h"
#include "services/request/ApiRequest.h"
#include "services/search/SearchManager.h"
#include "services/search/SearchViews.h"
#include "services/search/ServiceTexts.h"

namespace {

constexpr int32_t kNotificationMapMode = 10;
constexpr int32_t kNotificationRouteStart = 42;
constexpr int32_t kNotificationSelectOnMap = 21;
constexpr int32_t kNotificationStartSet = 40;
constexpr int32_t kNotificationEndSet = 41;
constexpr int32_t kOverviewTitleLength = 10;

int32_t gMapMode = kMapModeNone;
int32_t gPreviousMapMode = kMapModeNone;

CarSummaryFormatter gCarFormatter = nullptr;
TransitSummaryFormatter gTransitFormatter = nullptr;

float panelVerticalMargin() {
    MapControl* panels = dynamic_cast<MapControl*>(MapCoreViewHolder::instance()->infoPanelGroup());
    return panels ? panels->getMargin().second : 0.0f;
}

bool isBlank(BasicString* text) {
    if (!text || !text->c_str()) {
        return true;
    }
    for (const wchar_t* c = text->c_str(); *c; ++c) {
        if (*c != L' ' && *c != L'\t' && *c != L'\r' && *c != L'\n') {
            return false;
        }
    }
    return true;
}

bool isTransit(const RouteType& type) {
    return type.kind == kRouteTypeTransit.kind;
}

bool isCar(const RouteType& type) {
    return type.kind == kRouteTypeCar.kind;
}

void setWaitCursor(bool wait) {
    SetCursor(wait ? LoadCursorW(nullptr, IDC_WAIT) : nullptr);
}

std::wstring textOf(BasicString* text) {
    return text && text->c_str() ? std::wstring(text->c_str()) : std::wstring();
}

} // namespace

// ---- map mode ------------------------------------------------------------------------------------------

int32_t getMapMode() {
    return gMapMode;
}

int32_t previousMapMode() {
    return gPreviousMapMode;
}

void setMapMode(int32_t mode) {
    if (mode == gMapMode) {
        return;
    }
    gPreviousMapMode = gMapMode;
    gMapMode = mode;
    postNotification(kNotificationMapMode);
}

bool isRouteMode(int32_t mode) {
    return mode == kMapModeCarRoute || mode == kMapModeTransitRoute;
}

RouteType routeTypeForMode(int32_t mode) {
    if (mode == kMapModeCarRoute) {
        return kRouteTypeCar;
    }
    if (mode == kMapModeTransitRoute) {
        return kRouteTypeTransit;
    }
    return kRouteTypeNone;
}

CoordPoint invalidRoutePoint() {
    return CoordPoint(-10000000.0, -10000000.0, kCoordSystemWcong);
}

// ---- point models --------------------------------------------------------------------------------------

RouteSelectionPointModel* RouteSelectionPointModel::create(int32_t kind) {
    return new RouteSelectionPointModel(kind);
}

RouteSelectionPointModel::RouteSelectionPointModel(int32_t kind)
    : _kind(kind), _coordinate(invalidRoutePoint()) {
    setTitle(BasicString::create(L""));
}

RouteSelectionPointModel::~RouteSelectionPointModel() {
    releaseAndClear(_title);
    releaseAndClear(_placeText);
}

void RouteSelectionPointModel::assign(const RouteSelectionPointModel& other) {
    if (&other == this) {
        return;
    }
    _kind = other._kind;
    _coordinate = other._coordinate;
    setTitle(other._title);
    setPlaceText(other._placeText);
    _isSet = other._isSet;
}

bool RouteSelectionPointModel::isCurrentLocation() {
    if (isBlank(_title)) {
        return true;
    }
    BasicString* current = currentLocationKeyword();
    return current && _title->equals(current);
}

MapRouteModel* MapRouteModel::create() {
    return new MapRouteModel();
}

MapRouteModel::MapRouteModel()
    : _start(RouteSelectionPointModel::create(kPointKindStart)),
      _end(RouteSelectionPointModel::create(kPointKindEnd)) {}

MapRouteModel::~MapRouteModel() {
    releaseAndClear(_start);
    releaseAndClear(_end);
}

// ---- holder --------------------------------------------------------------------------------------------

RouteServiceHolder* RouteServiceHolder::instance() {
    static RouteServiceHolder* holder = new RouteServiceHolder();
    return holder;
}

RouteServiceHolder::RouteServiceHolder() : _entryManager(MapViewEntryManager::instance()) {}

namespace {
template <class T> void replaceRegistered(MapViewEntryManager* manager, T*& slot, T* entry) {
    if (entry == slot) {
        return;
    }
    if (slot) {
        manager->unregisterEntry(slot->getId());
        releaseAndClear(slot);
    }
    if (entry) {
        entry->retain();
        slot = entry;
        manager->registerEntry(entry);
    }
}
} // namespace

void RouteServiceHolder::setOverlayGroup(RouteOverlayGroup* group) {
    replaceRegistered(_entryManager, _group, group);
}

void RouteServiceHolder::setPointMarker(int32_t kind, RouteSelectionPointMarker* marker) {
    replaceRegistered(_entryManager, kind == kPointKindStart ? _startMarker : _endMarker, marker);
}

RouteSelectionPointMarker* RouteServiceHolder::pointMarkerFor(int32_t kind) const {
    return kind == kPointKindStart ? _startMarker : _endMarker;
}

void RouteServiceHolder::setOverlayGroup(seam::PlacedView* group) {
    setOverlayGroup(dynamic_cast<RouteOverlayGroup*>(group));
}

void RouteServiceHolder::setPointMarker(int32_t kind, seam::PlacedView* marker) {
    setPointMarker(kind, dynamic_cast<RouteSelectionPointMarker*>(marker));
}

// ---- step list -----------------------------------------------------------------------------------------

RouteResultItemList* RouteResultItemList::create() {
    return new RouteResultItemList();
}

// ---- controller ----------------------------------------------------------------------------------------

MapRouteController::MapRouteController() : _routeModel(MapRouteModel::create()) {
    RouteHistory::getInstance()->install();
}

MapRouteController::~MapRouteController() {
    for (Router*& router : _routers) {
        releaseAndClear(router);
    }
    releaseAndClear(_pendingItem);
    releaseAndClear(_currentRouter);
    releaseAndClear(_routeModel);
}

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

void MapRouteController::setPointCoordinate(int32_t kind, const CoordPoint& point) {
    RouteSelectionPointModel* model = _routeModel->pointFor(kind);
    model->setCoordinate(point);
    model->setSet(true);
    RouteSelectionPointMarker* marker = RouteServiceHolder::instance()->pointMarkerFor(kind);
    if (!marker) {
        return;
    }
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
    readPointsFromMarkers();
    RouteSelectionPointModel* start = _routeModel->start();
    RouteSelectionPointModel* end = _routeModel->end();
    RouteSelectionPointModel* kept = RouteSelectionPointModel::create(kPointKindStart);
    kept->assign(*start);
    start->assign(*end);
    end->assign(*kept);
    kept->release();
    start->setKind(kPointKindStart);
    end->setKind(kPointKindEnd);
    writePointsToMarkers();
}

RouteSelectionPointMarker* MapRouteController::selectingMarker() {
    RouteServiceHolder* holder = RouteServiceHolder::instance();
    int32_t kind = _routeModel->selectingKind();
    if (kind == kPointKindNone || !holder->pointMarkerFor(kPointKindStart) ||
        !holder->pointMarkerFor(kPointKindEnd)) {
        return nullptr;
    }
    return holder->pointMarkerFor(kind);
}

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
                     {kNotificationMapMode, kNotificationRouteStart, kNotificationSelectOnMap});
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

void MapRouteController::startIfReady() {
    if (checkPoints()) {
        startRouteSearch();
    }
}

bool MapRouteController::checkPoints() {
    if (!_routeModel->start()->isSet()) {
        showPanelMessage(serviceText(L"route.infoPanel.pleaseSetStartPoint"), kInfoPanelTop,
                         {kNotificationMapMode, kNotificationRouteStart, kNotificationStartSet});
        return false;
    }
    if (!_routeModel->end()->isSet()) {
        showPanelMessage(serviceText(L"route.infoPanel.pleaseSetEndPoint"), kInfoPanelTop,
                         {kNotificationMapMode, kNotificationRouteStart, kNotificationEndSet});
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
    setRetained(_currentRouter, routerFor(type));
    if (!_currentRouter) {
        busy->hide(busyWord());
        return;
    }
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
    router->retain();
    if (router->succeeded() && router->hasResult()) {
        SearchManager::instance()->clearSearch();
    }
    adoptRouterPoints(router);
    saveRouteHistory(router);
    router->release();
}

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
        return isBlank(title) ? currentLocationKeyword() : ellipsize(title, kOverviewTitleLength);
    };
    return serviceTextWith2(L"route.infoPanel.routeOverview", shown(_routeModel->start()->title()),
                            shown(_routeModel->end()->title()));
}

void MapRouteController::showRouteHints(Router* router) {
    if (!router) {
        return;
    }
    const auto dismissals = {kNotificationMapMode, kNotificationRouteStart};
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
    if (isCar(type)) {
        key = L"route.infoPanel.noCarRouteResult";
    } else if (isTransit(type)) {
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
    group->polyline()->setPoints(line ? line : RouteLine::create());
    group->setNeedsLayout();

    OverlayList* list = OverlayList::create();
    if (MapOverlay* start = holder->pointMarkerFor(kPointKindStart)) {
        list->append(start);
    }
    RouteResultItemList* steps = router->steps();
    for (int32_t i = 0; steps && i < steps->count(); ++i) {
        RouteResultMarker* marker = createRouteResultMarkerFor(steps->item(i));
        if (!marker) {
            continue;
        }
        marker->setNeedsLayout();
        marker->alignAnchor();
        marker->setVisible(true);
        list->append(marker);
        marker->release();
    }
    if (MapOverlay* end = holder->pointMarkerFor(kPointKindEnd)) {
        list->append(end);
    }
    group->setOverlays(list);
    if (router->hasResult()) {
        MapMarker* selected = nullptr;
        if (isTransit(router->shownRouteType())) {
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
    adviser.setVerticalMargin(panelVerticalMargin());
    adviser.addCoordinate(_routeModel->start()->coordinate());
    adviser.addCoordinate(_routeModel->end()->coordinate());
    RouteResultItemList* steps = router->steps();
    if (steps && steps->count() > 1) {
        for (int32_t i = 0; i < steps->count(); ++i) {
            adviser.addCoordinate(steps->item(i)->coordinate());
        }
    }
    adviser.apply();
}

void MapRouteController::saveRouteHistory(Router* router) {
    RouteHistoryTable* table = RouteHistory::getInstance()->table();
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
    if (idx > 0) {
        table->touch(idx);
    } else if (idx < 0) {
        table->insert(entity);
    }
}

void MapRouteController::setPendingPoint(SearchResultItem* item, int32_t kind) {
    setRetained(_pendingItem, item);
    _pendingKind = kind;
}

void MapRouteController::takePendingPoint() {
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
    int32_t kind = _pendingKind == kPointKindStart ? kPointKindStart : kPointKindEnd;
    setPointCoordinate(kind, _pendingItem->coordinate());
    setPointTitle(kind, _pendingItem->title());
    releaseAndClear(_pendingItem);
    _pendingKind = 0;
}

void MapRouteController::onMapModeChanged(int32_t mode) {
    clearSelectingKind();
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

// ---- route request -------------------------------------------------------------------------------------

RouteRequest* RouteRequest::create() {
    RouteRequest* request = new RouteRequest();
    autorelease(request);
    return request;
}

RouteRequest::RouteRequest() : _summary(textOf(serviceString(kTextRouteHintLongPress))) {}

RouteRequest::~RouteRequest() {
    reset();
}

MapRouteModel* RouteRequest::routeModel() {
    return RouteManager::instance()->routeModel();
}

RouteType RouteRequest::routeType() {
    return routeTypeForMode(getMapMode());
}

void RouteRequest::reset() {
    setSteps(nullptr);
    setRouteLine(nullptr);
    releaseAndClear(_results);
    // Releasing the executor cancels a request still in flight.
    releaseAndClear(_executor);
    _variant = 0;
    _subVariant = 0;
    _succeeded = 0;
    _hasSteps = 0;
    _selectedRouting = nullptr;
    _answerType = kRouteTypeNone;
}

void RouteRequest::resetAll() {
    _hasSteps = 0;
    reset();
}

bool RouteRequest::hasResult() {
    return _hasSteps && _steps && _steps->count() > 0;
}

BasicString* RouteRequest::summaryText() {
    return BasicString::createFromStdString(_summary);
}

BasicString* RouteRequest::pointText(int32_t kind) {
    return routeModel()->pointFor(kind)->title();
}

void RouteRequest::showFailure() {
    RouteType type = _answerType.kind >= 0 ? _answerType : routeType();
    int32_t text = isTransit(type) ? kTextTransitRouteFailed : kTextCarRouteFailed;
    createTimedInfoPanelMessage(serviceString(text), 5.0, kInfoPanelTop)->show();
}

void RouteRequest::search(MapRouteModel* model) {
    RouteManager* manager = RouteManager::instance();
    reset();
    RouteType type = routeType();
    if (type.kind < 0 || !model) {
        // Nothing is asked for a mode without a route kind.
        logError(L"routeType is undeinfed");
        return;
    }
    RouteType other = isCar(type) ? kRouteTypeTransit : kRouteTypeCar;
    if (Router* otherRouter = manager->routerFor(other)) {
        if (otherRouter != this) {
            otherRouter->resetAll();
        }
    }
    _answerType = type;
    const CoordPoint start = model->start()->coordinate();
    const CoordPoint end = model->end()->coordinate();

    ApiRequest* request = new ApiRequest();
    if (isCar(type)) {
        request->setType(kApiRequestCarRoute);
        request->addRouteParams(start, end, kCarRouteMethodRealtime);
        ApiRequestExecutor* first = ApiRequestExecutor::create();
        CarRoutePathData* answer = nullptr;
        if (first->startSync(request->buildUrl(), kApiRequestCarRoute) == 0) {
            answer = dynamic_cast<CarRoutePathData*>(first->result());
        }
        if (!answer) {
            first->release();
            request->release();
            manager->onRouterFinished(this);
            return;
        }
        CarRouteResult* results = CarRouteResult::create();
        results->addPath(answer);
        _results = results;
        first->release();
        request->clearParams();
        request->addRouteParams(start, end, kCarRouteMethodDist);
    } else {
        request->setType(kApiRequestTransitRoute);
        request->addRouteParams(start, end, 0);
    }
    startAsync(request);
    request->release();
}

void RouteRequest::startAsync(ApiRequest* request) {
    _executor = ApiRequestExecutor::create();
    _executor->setListener(this);
    if (_executor->start(request->buildUrl(), request->type()) != 0) {
        // A refused request ends like a failed transfer, so the busy indicator goes again.
        onError(nullptr, _executor);
    }
}

void RouteRequest::onResult(BasicString* /*url*/, ApiRequestType type, bool ok) {
    BaseObject* result = _executor ? _executor->result() : nullptr;
    if (!ok || !result) {
        releaseAndClear(_executor);
        RouteManager::instance()->onRouterFinished(this);
        return;
    }
    _succeeded = 1;
    // The answer's own request type decides what its items are, whatever the map mode is by now.
    if (type == kApiRequestCarRoute) {
        CarRouteResult* results = dynamic_cast<CarRouteResult*>(_results);
        if (!results) {
            results = CarRouteResult::create();
            releaseAndClear(_results);
            _results = results;
        }
        if (CarRoutePathData* path = dynamic_cast<CarRoutePathData*>(result)) {
            results->addPath(path);
        }
        _variant = 0;
        CarRoutePathData* shown = results->pathForMethod(kMethodKindOptimal);
        if (shown) {
            RouteLine* line = shown->pathPoints();
            setRouteLine(line);
            line->release();
            formatCarRouteSummary(_summary, shown, kMethodKindOptimal);
            fillSteps(shown->nodes(), kRouteTypeCar);
        } else {
            // No recommended answer: shown as an answer without steps.
            setRouteLine(RouteLine::create());
            fillSteps(nullptr, kRouteTypeCar);
        }
    } else {
        setRetained(_results, result);
        TransitRouting* first = firstRouteItem(dynamic_cast<TransitRoutings*>(result));
        _selectedRouting = first;
        if (first) {
            RouteLine* line = first->pathPoints();
            setRouteLine(line);
            line->release();
            fillSteps(first->listItems(), kRouteTypeTransit);
            formatTransitRoutingSummary(_summary, first, 0);
        } else {
            setRouteLine(RouteLine::create());
            fillSteps(nullptr, kRouteTypeTransit);
        }
    }
    releaseAndClear(_executor);
    RouteManager::instance()->onRouterFinished(this);
}

void RouteRequest::onError(NetError* /*error*/, ApiRequestExecutor* /*source*/) {
    createInfoPanelMessageWithOption42(serviceString(kTextNetworkUnavailable), kInfoPanelTop)->show();
    _succeeded = 0;
    _hasSteps = 0;
    releaseAndClear(_executor);
    RouteManager::instance()->onRouterFinished(this);
}

void nameUnnamedCarNode(CarRouteNode* node) {
    BasicString* name = node ? node->name() : nullptr;
    if (node && (!name || name->length() == 0)) {
        node->setName(serviceString(kTextTurn));
    }
}

bool RouteRequest::fillSteps(ResultListView* view, RouteType type) {
    if (!view || view->count() == 0) {
        _hasSteps = 0;
        return false;
    }
    setSteps(nullptr);
    _hasSteps = 1;
    RouteResultItemList* list = RouteResultItemList::create();
    for (int32_t i = 0; i < view->count(); ++i) {
        RouteResultItem* item = dynamic_cast<RouteResultItem*>(view->itemAt(i));
        if (!item) {
            continue;
        }
        CarRouteNode* node = isCar(type) ? dynamic_cast<CarRouteNode*>(item) : nullptr;
        if (node) {
            nameUnnamedCarNode(node);
            node->setLabel(BasicString::format(L"%d", i + 1));
        }
        list->append(item);
    }
    setSteps(list);
    list->release();
    return true;
}

void RouteRequest::selectCarRoute(int32_t methodIndex) {
    CarRouteResult* results = dynamic_cast<CarRouteResult*>(_results);
    CarRoutePathData* path = results ? results->pathForMethod(methodIndex) : nullptr;
    if (!path) {
        return;
    }
    setWaitCursor(true);
    _variant = methodIndex == kMethodKindOptimal ? 0 : 1;
    fillSteps(path->nodes(), kRouteTypeCar);
    if (hasResult()) {
        setRouteLine(nullptr);
        RouteLine* line = path->pathPoints();
        setRouteLine(line);
        line->release();
        formatCarRouteSummary(_summary, path, methodIndex);
        RouteManager* manager = RouteManager::instance();
        manager->showRouteHints(this);
        manager->showRoute(this);
    }
    setWaitCursor(false);
}

void RouteRequest::selectTransitRouting(TransitRouting* routing, int32_t variant, int32_t subVariant) {
    if (!_results || !routing) {
        return;
    }
    setWaitCursor(true);
    _variant = variant;
    _subVariant = subVariant;
    _selectedRouting = routing;
    fillSteps(routing->listItems(), kRouteTypeTransit);
    if (hasResult()) {
        RouteLine* line = routing->pathPoints();
        setRouteLine(line);
        line->release();
        formatTransitRoutingSummary(_summary, routing, subVariant);
        RouteManager* manager = RouteManager::instance();
        manager->showRouteHints(this);
        manager->showRoute(this);
    }
    setWaitCursor(false);
}

// ---- manager -------------------------------------------------------------------------------------------

RouteManager* RouteManager::instance() {
    static RouteManager* manager = new RouteManager();
    return manager;
}

RouteManager::RouteManager() {
    setRouter(kRouteTypeCar, RouteRequest::create());
    setRouter(kRouteTypeTransit, RouteRequest::create());
}

RouteRequest* RouteManager::requestFor(RouteType type) const {
    return dynamic_cast<RouteRequest*>(routerFor(type));
}

RouteRequest* RouteManager::currentRouteRequest() const {
    return dynamic_cast<RouteRequest*>(currentRouter());
}

void RouteManager::clearRoute() {
    SearchRequest* active = SearchManager::instance()->activeRequest();
    if (active && active->state() && active->state()->isAround()) {
        return;
    }
    if (Router* router = routerFor(routeTypeForMode(getMapMode()))) {
        router->resetAll();
    }
    MapRouteController::clearRoute();
}

BasicString* RouteManager::pointText(int32_t kind) {
    RouteEditField* field = kind == kPointKindStart ? _startField
                            : kind == kPointKindEnd ? _endField
                                                    : nullptr;
    if (field) {
        std::wstring text = field->fieldText();
        if (text.size() > 260) {
            text.resize(260);
        }
        return BasicString::createFromStdString(text);
    }
    return routeModel()->pointFor(kind)->title();
}

void RouteManager::showPointText(int32_t kind, BasicString* text) {
    RouteEditField* field = kind == kPointKindStart ? _startField
                            : kind == kPointKindEnd ? _endField
                                                    : nullptr;
    if (!field) {
        return;
    }
    field->setProgrammaticChange(true);
    field->setFieldText(text ? text->c_str() : nullptr);
    field->setProgrammaticChange(false);
}

void RouteManager::afterShowRoute(Router* router) {
    if (router && !router->succeeded()) {
        router->showFailure();
    }
    if (_owner) {
        _owner->onSearchDone(nullptr, false);
    }
}

void RouteManager::showCarRoute(RouteRequest* request, int32_t method) {
    if (request) {
        request->selectCarRoute(method);
    }
}

// ---- texts ---------------------------------------------------------------------------------------------

TransitRouting* firstRouteItem(TransitRoutings* answer) {
    if (!answer) {
        return nullptr;
    }
    for (int32_t kind = 0; kind < 3; ++kind) {
        ResultListView* view = answer->routingsOfKind(kind);
        if (view && view->count() > 0) {
            return dynamic_cast<TransitRouting*>(view->itemAt(0));
        }
    }
    return nullptr;
}

void setRouteSummaryFormatters(CarSummaryFormatter car, TransitSummaryFormatter transit) {
    gCarFormatter = car;
    gTransitFormatter = transit;
}

void formatCarRouteSummary(std::wstring& summary, CarRoutePathData* path, int32_t index) {
    if (gCarFormatter) {
        gCarFormatter(summary, path, index);
        return;
    }
    if (!path) {
        return;
    }
    summary = textOf(path->time()) + L" · " + textOf(path->length());
}

void formatTransitRoutingSummary(std::wstring& summary, TransitRouting* routing, int32_t index) {
    if (gTransitFormatter) {
        gTransitFormatter(summary, routing, index);
        return;
    }
    if (!routing) {
        return;
    }
    summary = textOf(routing->totalTime()) + L" · " + textOf(routing->totalFare());
}

// ---- engine seams --------------------------------------------------------------------------------------

namespace {
// The route manager opens its history database when it is made, which needs the engine's document folder:
// the markers reach it through this until then.
class RouteManagerOnFirstUse : public RoutePointEditor {
public:
    RoutePointModel* pointModel(int32_t kind) override { return RouteManager::instance()->pointModel(kind); }
    void clearPointTitle(int32_t kind) override { RouteManager::instance()->clearPointTitle(kind); }
    void startIfBothSet() override { RouteManager::instance()->startIfBothSet(); }
    RouteOverlayGroup* routeOverlayGroup() override { return RouteManager::instance()->routeOverlayGroup(); }
};
} // namespace

void registerMapServiceTargets() {
    MapSearchPlatformAbstractionWin::setViewFactory(&MapSearchViewFactoryWin::make);
    MapRoutePlatformAbstractionWin::setViewFactory(&MapRouteViewFactoryWin::make);
    seam::engineParts.routeOverlays.set(RouteServiceHolder::instance());
    static RouteManagerOnFirstUse editor;
    markerServices.routePoints.set(&editor);
}
