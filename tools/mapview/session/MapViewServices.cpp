/*
 * Puts the map into the mode a request needs and only then passes the request to the search or
 * route service, so both entry points go through the same mode switch.
 */
#include "MapViewServices.h"

#include "foundation/core/BasicString.h"
#include "map/view/MapViewManager.h"
#include "services/route/RouteManager.h"
#include "services/search/SearchManager.h"

namespace mapview {

namespace {

// What the main frame does on a change of the map mode.
void switchMode(int32_t mode) {
    setMapMode(mode);
    SearchManager::instance()->onMapModeChanged(mode);
    RouteManager::instance()->onMapModeChanged(mode);
    MapCommandFacade::instance()->hideInfoWindows();
}

} // namespace

void searchOnMap(const std::wstring& keyword) {
    switchMode(kMapModeSearch);
    SearchManager::instance()->searchWithKeyword(BasicString::createFromStdString(keyword));
}

bool routeOnMap(const std::string& kind) {
    // Checked before anything changes: an unknown kind leaves the map mode and the route points as
    // they were.
    if (kind != "car" && kind != "transit") {
        return false;
    }
    switchMode(kind == "car" ? kMapModeCarRoute : kMapModeTransitRoute);
    RouteManager* routes = RouteManager::instance();
    routes->setPointCoordinate(kPointKindStart, CoordPoint(499717, 1116572, kCoordSystemWcong));
    routes->setPointTitle(kPointKindStart, BasicString::create(L"서울역"));
    routes->setPointCoordinate(kPointKindEnd, CoordPoint(511217, 1122572, kCoordSystemWcong));
    routes->setPointTitle(kPointKindEnd, BasicString::create(L"청계천"));
    // Comes last, when both ends have their coordinate and title.
    routes->startIfReady();
    return true;
}

} // namespace mapview
