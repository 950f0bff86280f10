/*
 * Runs a route search for the current map mode and turns the answer into a summary, a line and a
 * list of steps, then hands itself to the route manager to be shown. A car search asks twice,
 * first synchronously with the realtime method and then asynchronously with the distance method,
 * and collects both answers in one result. The asynchronous part ends in onResult or onError,
 * which release the executor before they report. Choosing another route later works from the kept
 * results without a new request.
 */
#include "services/route/RouteRequest.h"

#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/BasicString.h"
#include "foundation/core/Log.h"
#include "map/control/InfoPanelMessage.h"
#include "platform/win.h"
#include "services/request/ApiRequest.h"
#include "services/route/RouteManager.h"
#include "services/route/RouteSummaries.h"
#include "services/search/ServiceTexts.h"

namespace {

void setWaitCursor(bool wait) {
    // A null cursor takes the pointer off the screen until a window sets one again, normally at
    // the next mouse movement.
    SetCursor(wait ? LoadCursorW(nullptr, IDC_WAIT) : nullptr);
}

} // namespace

RouteRequest* RouteRequest::create() {
    RouteRequest* request = new RouteRequest();
    // The caller gets no reference of its own and must retain the request to keep it beyond the
    // pool.
    autorelease(request);
    return request;
}

RouteRequest::RouteRequest() {
    BasicString* hint = serviceString(kTextRouteHintLongPress);
    if (hint && hint->c_str()) {
        // Serves as the summary until an answer writes its own; reset does not touch this text.
        _summary = hint->c_str();
    }
}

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
    // Assigned without a retain and pointing into _results, so it has to be cleared along with
    // them.
    _selectedRouting = nullptr;
    _answerType = kRouteTypeNone;
}

void RouteRequest::resetAll() {
    _hasSteps = 0;
    reset();
}

bool RouteRequest::hasResult() {
    // The flag is needed besides the count, because fillSteps lowers it for an empty view while
    // the previous list stays in place.
    return _hasSteps && _steps && _steps->count() > 0;
}

BasicString* RouteRequest::summaryText() {
    return BasicString::createFromStdString(_summary);
}

BasicString* RouteRequest::pointText(int32_t kind) {
    return routeModel()->pointFor(kind)->title();
}

void RouteRequest::showFailure() {
    // The type remembered by the search wins over the map mode, so a mode change during the search
    // does not change which text appears.
    RouteType type = _answerType.kind >= 0 ? _answerType : routeType();
    int32_t text = isTransitRoute(type) ? kTextTransitRouteFailed : kTextCarRouteFailed;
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
    RouteType other = isCarRoute(type) ? kRouteTypeTransit : kRouteTypeCar;
    if (Router* otherRouter = manager->routerFor(other)) {
        if (otherRouter != this) {
            // Drops the other type's results and cancels its request in flight, so a late transit
            // answer cannot arrive in the middle of a car search.
            otherRouter->resetAll();
        }
    }
    // Has to follow reset, which puts the type back to none.
    _answerType = type;
    const CoordPoint start = model->start()->coordinate();
    const CoordPoint end = model->end()->coordinate();

    ApiRequest* request = new ApiRequest();
    if (isCarRoute(type)) {
        request->setType(kApiRequestCarRoute);
        request->addRouteParams(start, end, kCarRouteMethodRealtime);
        ApiRequestExecutor* first = ApiRequestExecutor::create();
        CarRoutePathData* answer = nullptr;
        // Blocks the calling thread until the answer is there; 0 means success. A failure or an
        // answer of another class ends the search here, with _succeeded still 0 from reset.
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
        // The answer is only borrowed from the executor, so it is added to the results before the
        // executor is released.
        results->addPath(answer);
        _results = results;
        first->release();
        // The same request object serves the second question, so the realtime parameters must go
        // first or they would end up in the new URL too.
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
    // search has called reset before, so no earlier executor is overwritten here.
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
        // After a normal car search the realtime answer is already in here and the distance answer
        // joins it; a new container is made only when there is none.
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
            // pathPoints hands over a reference, given up once setRouteLine holds its own.
            line->release();
            formatCarRouteSummary(_summary, shown, kMethodKindOptimal);
            fillSteps(shown->nodes(), kRouteTypeCar);
        } else {
            // No recommended answer: shown as an answer without steps.
            setRouteLine(RouteLine::create());
            fillSteps(nullptr, kRouteTypeCar);
        }
    } else {
        // Retained because the executor that owns the answer is released below, while the selected
        // routing and the steps still refer to it.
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

// Neither argument is read, which lets startAsync call this with a null error.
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

// Returns false for a null or empty view. The items are shared with the answer, not copied, so
// names and labels set here change the answer's own nodes.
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
        CarRouteNode* node = isCarRoute(type) ? dynamic_cast<CarRouteNode*>(item) : nullptr;
        if (node) {
            nameUnnamedCarNode(node);
            // Numbered by position in the view, not in the list: if the second of three items is
            // skipped, the labels are 1 and 3.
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
    // A method without a stored path leaves the shown route as it is.
    if (!path) {
        return;
    }
    setWaitCursor(true);
    _variant = methodIndex == kMethodKindOptimal ? 0 : 1;
    fillSteps(path->nodes(), kRouteTypeCar);
    // A path without nodes stops here, so the earlier line and summary remain and nothing is shown
    // again.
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
    // Kept without a retain, so the routing must belong to the current _results.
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
