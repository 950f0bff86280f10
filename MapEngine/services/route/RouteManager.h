// The application's route controller: the route screens' start and end fields, the page told when a route
// search is done, and the two route requests; and what plugs the route and search services into the
// engine's start-up.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win.h"
#include "services/route/MapRouteController.h"
#include "services/route/RouteRequest.h"
#include "services/route/RouteServiceHolder.h"
#include "services/route/RouteSummaries.h"
#include "services/search/SearchParts.h"
#include "services/search/SearchRequest.h"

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

// The route manager as the engine's parts reach it before it is made: it opens its history database when it
// is made, which needs the engine's document folder. The point markers edit through the first; the second
// hears that a search brought results (a shown route is dropped).
RoutePointEditor* routeManagerAsPointEditor();
SearchResultsListener* routeManagerAsResultsListener();
