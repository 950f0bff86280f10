/*
 * Shared row handling for route lists, plus the start and end of a route search begun from a page.
 * Callers keep the index that addRoutePointRow returns and pass it back later, -1 included, so
 * that a tap or a map selection can be matched to its row. Starting and ending a search are a
 * pair: both act on the host's enabled state and the app's animation flag.
 */
#include "screens/route/RouteRows.h"

#include "core/App.h"
#include "core/MainToolbar.h"
#include "map/marker/RouteMarkers.h"
#include "screens/common/PageHelpers.h"
#include "toolkit/ScreenStack.h"
#include "toolkit/tableview/TableViewWindow.h"

namespace {

constexpr int kStartImage = 596;
constexpr int kEndImage = 597;

void setAnimating(int flag) {
    if (App* app = App::instance()) {
        app->setAnimating(flag);
    }
}

void enableHost(ScreenHost* host, bool enable) {
    if (host && host->m_hWnd) {
        ::EnableWindow(host->m_hWnd, enable ? TRUE : FALSE);
    }
}

} // namespace

int addRoutePointRow(TableViewWindow* list, int kind) {
    BasicString* name = routePointName(kind);
    const int before = list->getItemCount();
    list->rows().addImageItem(name && name->c_str() ? name->c_str() : L"",
                              kind == kPointKindStart ? kStartImage : kEndImage, nullptr, 1);
    // The count before adding is the new row's index: with 4 rows before and 5 after the result is
    // 4, and a count still at 4 gives -1.
    return list->getItemCount() > before ? before : -1;
}

RouteResultItem* selectedRouteItem() {
    auto* marker = dynamic_cast<RouteResultMarker*>(selectedRouteEntry());
    return marker ? marker->item() : nullptr;
}

int routeRowForSelectedPoint(int startRow, int endRow) {
    MapOverlay* entry = selectedRouteEntry();
    if (!entry) {
        return 0;
    }
    if (entry == routePointEntry(kPointKindStart)) {
        return startRow;
    }
    if (entry == routePointEntry(kPointKindEnd)) {
        return endRow;
    }
    return -1;
}

bool showRouteRowOnMap(TableViewWindow* list, int index, int startRow, int endRow) {
    RouteManager* routes = RouteManager::instance();
    // Item data is tested before the indexes. A start or end row kept as -1 matches no real row
    // here.
    if (auto* item = static_cast<RouteResultItem*>(list->getItemData(index))) {
        routes->focusRouteItem(item);
    } else if (index == startRow) {
        routes->focusRoutePoint(kPointKindStart);
    } else if (index == endRow) {
        routes->focusRoutePoint(kPointKindEnd);
    } else {
        return false;
    }
    return true;
}

void switchRouteMode(int mode) {
    // With a toolbar, setMode is the only call made; without one, the map mode is set first and
    // the route manager told afterwards.
    if (MainToolbar* toolbar = MainToolbar::current()) {
        toolbar->setMode(mode);
        return;
    }
    setMapMode(mode);
    RouteManager::instance()->onMapModeChanged(mode);
}

bool startRouteSearchFromPage(SearchListener* page, ScreenHost* host) {
    // Owner, disabled host and animation are in place before the start call, so an end reported
    // early would already find them.
    RouteManager::instance()->setOwnerWindow(page);
    enableHost(host, false);
    setAnimating(1);
    if (startRouteSearchIfReady()) {
        return true;
    }
    // Nothing will report an end: the screen must not stay disabled.
    endRouteSearchFromPage(host);
    RouteManager::instance()->setOwnerWindow(nullptr);
    return false;
}

void endRouteSearchFromPage(ScreenHost* host) {
    setAnimating(0);
    enableHost(host, true);
}
