/*
 * Connects the engine's route controller to the application's edit fields and search listener.
 * Point texts are read from and written to the attached fields, and reading falls back on the
 * point model when no field is attached. One manager holds a car request and a transit request,
 * which report back to it when a search ends, and it then tells the owner. Engine parts reach it
 * through a stateless adapter that looks the manager up on each call.
 */
#include "services/route/RouteManager.h"

#include "foundation/core/BasicString.h"
#include "services/search/SearchManager.h"

RouteManager* RouteManager::instance() {
    static RouteManager* manager = new RouteManager();
    return manager;
}

RouteManager::RouteManager() {
    // The static in instance() is still being initialised while this runs, so nothing reached from
    // here may call instance() again.
    setRouter(kRouteTypeCar, RouteRequest::create());
    setRouter(kRouteTypeTransit, RouteRequest::create());
}

RouteRequest* RouteManager::requestFor(RouteType type) const {
    // A cast of null gives null, so a type without a router needs no check of its own.
    return dynamic_cast<RouteRequest*>(routerFor(type));
}

RouteRequest* RouteManager::currentRouteRequest() const {
    return dynamic_cast<RouteRequest*>(currentRouter());
}

void RouteManager::clearRoute() {
    SearchRequest* active = SearchManager::instance()->activeRequest();
    // The test comes before any change, so an around search leaves both the request and the shown
    // route untouched.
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
    // A longer entry is cut: of 300 typed characters the first 260 are returned. Without a field
    // the model's title is used, and there any kind other than start reads the end point.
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
    // Lowered right after the write, so that the user's next edit counts as a change again.
    field->setProgrammaticChange(false);
}

void RouteManager::afterShowRoute(Router* router) {
    // The failure panel comes first, then the owner is told, whether the search succeeded or not.
    // A null router shows no panel but still notifies the owner.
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

namespace {

// What the engine's parts reach the route manager through: it is made on the first call that needs it.
class RouteManagerOnFirstUse : public RoutePointEditor, public SearchResultsListener {
public:
    RoutePointModel* pointModel(int32_t kind) override { return RouteManager::instance()->pointModel(kind); }
    void clearPointTitle(int32_t kind) override { RouteManager::instance()->clearPointTitle(kind); }
    void startIfBothSet() override { RouteManager::instance()->startIfBothSet(); }
    RouteOverlayGroup* routeOverlayGroup() override { return RouteManager::instance()->routeOverlayGroup(); }
    void onSearchResults() override { RouteManager::instance()->onSearchResults(); }
};

// Making the adapter does not make the manager, so its pointer can be stored early; the first call
// through it does.
RouteManagerOnFirstUse* onFirstUse() {
    static RouteManagerOnFirstUse adapter;
    return &adapter;
}

} // namespace

RoutePointEditor* routeManagerAsPointEditor() {
    return onFirstUse();
}

SearchResultsListener* routeManagerAsResultsListener() {
    return onFirstUse();
}
