// Car and public-transport routes: the map mode, the start and end points, the holder of the route overlays,
// the engine's route controller over its routers, and the application's route manager with its two route
// requests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/geo/CoordPoint.h"
#include "map/marker/MarkerRoles.h"
#include "platform/win.h"
#include "services/executor/ApiRequestExecutor.h"
#include "services/model/ResultList.h"
#include "services/model/RouteModels.h"

#include "foundation/core/BaseObject.h"
#include "foundation/core/BasicString.h"
#include "foundation/engine/EngineSeams.h"

class CarRouteResult;
class MapViewEntryManager;
class RouteOverlayGroup;
class RouteSelectionPointMarker;
class SearchListener;
class SearchResultItem;
class TransitRouting;
class TransitRoutings;

// Map modes, shared by all screens.
constexpr int32_t kMapModeNone = 0;
constexpr int32_t kMapModeSearch = 100;
constexpr int32_t kMapModeCarRoute = 200;
constexpr int32_t kMapModeTransitRoute = 201;

int32_t getMapMode();
int32_t previousMapMode();
// An unchanged mode does nothing; otherwise the old mode becomes the previous one and notification 10 is
// posted.
void setMapMode(int32_t mode);
bool isRouteMode(int32_t mode);
// 200 car, 201 transit, every other mode none.
RouteType routeTypeForMode(int32_t mode);

// Point kinds: 1 start, 2 end, 0 none.
constexpr int32_t kPointKindNone = 0;
constexpr int32_t kPointKindStart = 1;
constexpr int32_t kPointKindEnd = 2;

// The invalid point a route point starts with.
CoordPoint invalidRoutePoint();

class RouteSelectionPointModel : public BaseObject, public RoutePointModel {
    KIVO_RUNTIME_INFO(RouteSelectionPointModel)

public:
    static RouteSelectionPointModel* create(int32_t kind); // one reference for the caller
    // Copies all five fields.
    void assign(const RouteSelectionPointModel& other);

    int32_t kind() const { return _kind; }
    void setKind(int32_t kind) { _kind = kind; }
    CoordPoint coordinate() override { return _coordinate; }
    void setCoordinate(const CoordPoint& point) { _coordinate = point; }
    BasicString* title() override { return _title; }
    void setTitle(BasicString* title) { setRetained(_title, title); }
    // What the last route answer gave for the point.
    BasicString* placeText() const { return _placeText; }
    void setPlaceText(BasicString* text) { setRetained(_placeText, text); }
    bool isSet() override { return _isSet != 0; }
    void setSet(bool set) override { _isSet = set ? 1 : 0; }
    // A missing or blank title, or the current-location keyword.
    bool isCurrentLocation() override;

protected:
    explicit RouteSelectionPointModel(int32_t kind);
    ~RouteSelectionPointModel() override;

private:
    int32_t _kind;
    CoordPoint _coordinate;
    BasicString* _title = nullptr;
    BasicString* _placeText = nullptr;
    uint8_t _isSet = 0;
};

class MapRouteModel : public BaseObject {
    KIVO_RUNTIME_INFO(MapRouteModel)

public:
    static MapRouteModel* create(); // one reference for the caller

    RouteSelectionPointModel* start() const { return _start; }
    RouteSelectionPointModel* end() const { return _end; }
    // The start for kind 1, the end for any other kind.
    RouteSelectionPointModel* pointFor(int32_t kind) const { return kind == kPointKindStart ? _start : _end; }
    int32_t selectingKind() const { return _selectingKind; }
    void setSelectingKind(int32_t kind) { _selectingKind = kind; }

protected:
    MapRouteModel();
    ~MapRouteModel() override;

private:
    RouteSelectionPointModel* _start;
    RouteSelectionPointModel* _end;
    int32_t _selectingKind = 0;
};

// Holds the route overlay group and the two point markers, registered with the entry manager.
class RouteServiceHolder : public seam::RouteOverlayTarget {
public:
    static RouteServiceHolder* instance();
    virtual ~RouteServiceHolder() = default;

    MapViewEntryManager* entryManager() const { return _entryManager; }
    RouteOverlayGroup* overlayGroup() const { return _group; }
    // Unregister what is replaced, register the new one.
    void setOverlayGroup(RouteOverlayGroup* group);
    void setPointMarker(int32_t kind, RouteSelectionPointMarker* marker);
    // The start marker for kind 1, the end marker otherwise.
    RouteSelectionPointMarker* pointMarkerFor(int32_t kind) const;
    RouteSelectionPointMarker* routerFor(const int32_t* kind) const {
        return pointMarkerFor(kind ? *kind : 0);
    }

    // The start-up hands over the route factory's products.
    void setOverlayGroup(seam::PlacedView* group) override;
    void setPointMarker(int32_t kind, seam::PlacedView* marker) override;

private:
    RouteServiceHolder();

    MapViewEntryManager* _entryManager;
    RouteOverlayGroup* _group = nullptr;
    RouteSelectionPointMarker* _startMarker = nullptr;
    RouteSelectionPointMarker* _endMarker = nullptr;
};
using RouteOverlayHolder = RouteServiceHolder;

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

// What the route controller asks of the request of one route type.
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

// The engine's route controller.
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

// The route screen's start or end input field, as the application's edit field offers it.
class RouteEditField {
public:
    // At most 260 characters.
    virtual std::wstring fieldText() = 0;
    // SetWindowText-like; null writes an empty text.
    virtual void setFieldText(const wchar_t* text) = 0;
    // Raised while the program writes the text, so that the screen ignores its own change notice.
    virtual void setProgrammaticChange(bool flag) = 0;
    virtual HWND fieldWindow() { return nullptr; }

protected:
    ~RouteEditField() = default;
};

// A car node the answer left unnamed (a bend of the road) is named "방향전환", wherever its route is listed.
void nameUnnamedCarNode(CarRouteNode* node);

// The router of one route type: asks the map service, keeps the answer, fills the steps and the line.
class RouteRequest : public Router, public ApiRequestListener {
    KIVO_RUNTIME_INFO(RouteRequest)

public:
    static RouteRequest* create(); // autoreleased

    void search(MapRouteModel* model) override;
    virtual MapRouteModel* routeModel();
    // The route type of the current map mode.
    RouteType routeType() override;
    bool succeeded() override { return _succeeded != 0; }
    void showFailure() override;
    void resetAll() override;
    bool hasResult() override;
    virtual bool isAvailable() { return true; }
    BasicString* summaryText() override;
    BasicString* pointText(int32_t kind) override;
    RouteLine* routeLine() override { return _routeLine; }
    RouteResultItemList* steps() override { return _steps; }
    virtual void setRouteLine(RouteLine* line) { setRetained(_routeLine, line); }
    virtual void setSteps(RouteResultItemList* list) { setRetained(_steps, list); }

    // The other answer of the car search (0 shortest, 1 recommended).
    void selectCarRoute(int32_t methodIndex);
    void selectTransitRouting(TransitRouting* routing, int32_t variant, int32_t subVariant);
    void selectRouting(TransitRouting* routing, int32_t tab, int32_t row) {
        selectTransitRouting(routing, tab, row);
    }

    // CarRouteResult for a car route, TransitRoutings for transit; null before an answer.
    BaseObject* results() const { return _results; }
    int32_t variant() const { return _variant; }
    int32_t subVariant() const { return _subVariant; }
    TransitRouting* selectedRouting() const { return _selectedRouting; }
    // The route type the last search was made for (none before one).
    RouteType shownRouteType() override { return _answerType; }
    std::wstring& summary() { return _summary; }

    // ApiRequestListener.
    void onError(NetError* error, ApiRequestExecutor* source) override;
    void onResult(BasicString* url, ApiRequestType type, bool ok) override;

protected:
    RouteRequest();
    ~RouteRequest() override;

    void reset();
    // True when the view gave at least one step.
    bool fillSteps(ResultListView* view, RouteType type);
    void startAsync(ApiRequest* request);

private:
    BaseObject* _results = nullptr;
    ApiRequestExecutor* _executor = nullptr;
    uint8_t _succeeded = 0;
    uint8_t _hasSteps = 0;
    RouteLine* _routeLine = nullptr;
    RouteResultItemList* _steps = nullptr;
    int32_t _variant = 0;
    int32_t _subVariant = 0;
    std::wstring _summary;
    TransitRouting* _selectedRouting = nullptr;
    RouteType _answerType = kRouteTypeNone;
};

// The application's route controller.
class RouteManager : public MapRouteController {
    KIVO_RUNTIME_INFO(RouteManager)

public:
    // Created on first use, never destroyed.
    static RouteManager* instance();

    // A search result clears a shown route, unless the search is an around search.
    void clearRoute() override;
    void onSearchResults() { clearRoute(); }
    BasicString* pointText(int32_t kind) override;
    void showPointText(int32_t kind, BasicString* text) override;
    void afterShowRoute(Router* router) override;

    // Not retained; null detaches.
    void setOwner(SearchListener* owner) { _owner = owner; }
    void setOwnerWindow(SearchListener* owner) { _owner = owner; }
    SearchListener* owner() const { return _owner; }
    void setStartPage(RouteEditField* field) { _startField = field; }
    void setEndPage(RouteEditField* field) { _endField = field; }
    RouteEditField* startField() const { return _startField; }
    RouteEditField* endField() const { return _endField; }
    HWND startPageValue() const { return _startField ? _startField->fieldWindow() : nullptr; }
    HWND endPageValue() const { return _endField ? _endField->fieldWindow() : nullptr; }

    // The pages' names for the controller's operations.
    bool canSearch() { return bothPointsSet(); }
    void startSearch() { startIfReady(); }
    void focusRoutePoint(int32_t kind) { focusPoint(kind); }
    void setPointName(int32_t kind, BasicString* name) { setPointTitle(kind, name); }
    void showCarRoute(RouteRequest* request, int32_t method);
    // The request shown last, or null.
    RouteRequest* currentRouteRequest() const;
    RouteRequest* requestFor(RouteType type) const;

protected:
    RouteManager();
    ~RouteManager() override = default;

private:
    SearchListener* _owner = nullptr;
    RouteEditField* _startField = nullptr;
    RouteEditField* _endField = nullptr;
};

// The first routing of the first non-empty of the answer's three kinds, or null.
TransitRouting* firstRouteItem(TransitRoutings* answer);

// The application's summary formatters; until it installs its own the services' write a plain summary.
typedef void (*CarSummaryFormatter)(std::wstring& summary, CarRoutePathData* path, int32_t index);
typedef void (*TransitSummaryFormatter)(std::wstring& summary, TransitRouting* routing, int32_t index);
void setRouteSummaryFormatters(CarSummaryFormatter car, TransitSummaryFormatter transit);
void formatCarRouteSummary(std::wstring& summary, CarRoutePathData* path, int32_t index);
void formatTransitRoutingSummary(std::wstring& summary, TransitRouting* routing, int32_t index);

// Plugs the search and route services into the engine's seams: the search and route view factories, the
// route overlay holder, and the route manager as the point markers' editor. Once, before the engine starts.
void registerMapServiceTargets();
