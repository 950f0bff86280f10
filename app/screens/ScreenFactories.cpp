/*
 * Chooses a page to push from the current map mode and the kind of the active search's results,
 * and fills the toolkit's hook tables with functions of the application. Apart from the recent
 * routes, a page is built only after SearchManager or RouteManager reports a result, so a null
 * return means that nothing was created. New pages go through push, which hands them to pushScreen
 * and gives the same pointer back to the caller. The hooks are assignments into shared objects, so
 * they have to be installed before the toolkit calls through them.
 */
#include "screens/ScreenFactories.h"

#include "core/App.h"
#include "core/CurrentPosition.h"
#include "core/MainFrame.h"
#include "foundation/core/Log.h"
#include "foundation/engine/PlatformAbstractionWin.h"
#include "screens/busstop/BusStopPage.h"
#include "screens/busstop/PlaceListPage.h"
#include "screens/detail/PlaceDetailPage.h"
#include "screens/detail/PlaceSummaryRow.h"
#include "screens/favorite/FavoriteListWindow.h"
#include "screens/menu/MenuEntryPage.h"
#include "screens/route/RecentRoutesPage.h"
#include "screens/route/RouteSearchInput.h"
#include "screens/route/RouteStepListPage.h"
#include "screens/route/TransitPages.h"
#include "screens/search/SearchResultListPage.h"
#include "screens/subway/SubwayCaptionRow.h"
#include "screens/subway/SubwayPages.h"
#include "services/route/RouteManager.h"
#include "services/search/SearchManager.h"
#include "toolkit/AppFlags.h"
#include "toolkit/CaptionRows.h"
#include "toolkit/ScreenStack.h"

namespace {

// The search kind of the active request when it has results; 0 when there are none.
int32_t resultKind() {
    SearchRequest* request = SearchManager::instance()->activeRequest();
    if (!request || !request->hasResults()) {
        return 0;
    }
    // Starts at 0 so that a request whose searchKind writes nothing counts as one without results.
    int32_t kind = 0;
    request->searchKind(&kind);
    return kind;
}

bool hasRouteResult() {
    RouteRequest* request = RouteManager::instance()->currentRouteRequest();
    return request && request->hasResult();
}

Page* push(HWND parent, Page* page) {
    pushScreen(parent, page);
    return page;
}

} // namespace

HWND mainFrameWindow() {
    MainFrame* frame = MainFrame::current();
    return frame ? frame->m_hWnd : nullptr;
}

// Neither branch looks at the map mode. Kind 0 needs only a non-zero result kind, and a kind other
// than 0 or 1 gives null.
Page* showListScreenByKind(int kind) {
    if (kind == 1) {
        return push(GetForegroundWindow(), new RecentRouteEditPage());
    }
    if (kind != 0 || resultKind() == 0) {
        return nullptr;
    }
    return push(GetForegroundWindow(), new SearchResultListPage());
}

// The page class has to fit the result kind: PlaceListPage, for one, skips items that are not
// BusStopItem, so with another kind it would come up empty.
Page* showResultListScreen(HWND parent) {
    switch (getMapMode()) {
    case kMapModeSearch:
        switch (resultKind()) {
        case kResultKindPlace:
            return push(parent, new SearchResultListPage());
        case kResultKindBusStop:
            return push(parent, new PlaceListPage());
        case kResultKindSubwayStation:
            return push(parent, new SubwayStationListPage());
        default:
            return nullptr;
        }
    case kMapModeCarRoute:
        return hasRouteResult() ? push(parent, new RouteStepListPage()) : nullptr;
    case kMapModeTransitRoute:
        return hasRouteResult() ? push(parent, new TransitRoutingListPage()) : nullptr;
    default:
        return nullptr;
    }
}

// The parent argument counts only for a car route; the other branches push over the foreground
// window.
Page* showResultDetailScreen(HWND parent) {
    switch (getMapMode()) {
    case kMapModeSearch:
        switch (resultKind()) {
        case kResultKindPlace:
            return push(GetForegroundWindow(), new PlaceDetailPage());
        case kResultKindBusStop:
            return push(GetForegroundWindow(), new BusStopPage());
        case kResultKindSubwayStation:
            return push(GetForegroundWindow(), new SubwayStationPage());
        default:
            return nullptr;
        }
    case kMapModeCarRoute:
        // A car route has no detail page here, so its step list stands in, with the same check for
        // a result.
        return showResultListScreen(parent);
    case kMapModeTransitRoute:
        return hasRouteResult() ? push(GetForegroundWindow(), new TransitRouteDetailPage()) : nullptr;
    default:
        return nullptr;
    }
}

void installCaptionRowMakers() {
    // The caption rows of the place detail and subway station pages are theirs.
    captionRowMakers().placeSummary = []() -> RowBase* { return new PlaceSummaryRow(); };
    captionRowMakers().subwayStation = []() -> RowBase* { return new RowAdapter(); };
}

void installScreenHooks() {
    ToolkitAppFlags& flags = toolkitAppFlags();
    flags.setOwnPopupShown = [](int flag) { App::setOwnPopupShown(flag); };
    flags.setSipButtonHidden = [](int flag) { App::setSipButtonHidden(flag); };
    flags.setAnimating = [](int flag) {
        // setAnimating works on the App object, so the call is dropped while there is none; the
        // two flags above go through static functions.
        if (App* app = App::instance()) {
            app->setAnimating(flag);
        }
    };
    installCaptionRowMakers();
    ScreenHostHooks& hooks = screenHostHooks();
    hooks.createDefaultPage = []() -> Page* { return new SearchResultListPage(); };
    // "현재 위치" as a route point is the GPS fix under the waiting box.
    routeInputLinks().positionSource = &getCurrentGpsPosition;
    // A favourite picked for a route point comes back to the screen as WM_USER 3433.
    routeInputLinks().favouriteListOpener = [](HWND screen) { showFavoriteList(screen); };
    // Looks the input up on each call and keeps no handle, so the toolkit gets null when no route
    // input is current.
    hooks.routeSearchWindow = []() -> HWND {
        RouteSearchInput* input = RouteSearchInput::current();
        return input ? input->m_hWnd : nullptr;
    };
}
