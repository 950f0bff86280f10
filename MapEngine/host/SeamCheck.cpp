#include "host/SeamCheck.h"

#include <cstdlib>

#include "foundation/core/Log.h"
#include "foundation/engine/EngineGlobals.h"
#include "foundation/engine/EngineSeams.h"
#include "foundation/engine/MapEngine.h"
#include "foundation/engine/PlatformAbstractionWin.h"
#include "foundation/loop/DrawLoopSeams.h"
#include "foundation/store/TextHelpers.h"
#include "map/box/MapViewItem.h"
#include "map/control/EngineControls.h"
#include "map/infowindow/InfoWindowRoles.h"
#include "map/marker/MarkerRoles.h"
#include "map/tile/TileClient.h"
#include "map/tile/TileInfo.h"
#include "map/view/MapViewParts.h"
#include "services/panorama/map/StrevioViewer.h"
#include "services/request/ServiceHosts.h"
#include "services/route/RouteSummaries.h"
#include "services/search/SearchParts.h"

namespace enginehost {

namespace {

struct Slot {
    const char* name;
    SlotOwner owner;
    bool filled;
};

std::vector<Slot> slots() {
    using seam::drawLoopParts;
    using seam::engineParts;
    const MapCorePlatformAbstractionWin::Factories& core = platformParts.core.get();
    const seam::DeviceContextFunctions& dc = engineParts.deviceContexts.get();
    const SlotOwner E = SlotOwner::Engine, A = SlotOwner::Application;
    bool tileHosts = true;
    for (auto [type, sub] : {std::pair{kMapTypeBase, kSubTypeMap},
                             {kMapTypeBase, kSubTypeAerial},
                             {kMapTypeBase, kSubTypeHybrid},
                             {kMapTypeTraffic, 0},
                             {kMapTypePanorama, 0}}) {
        tileHosts = tileHosts && !TileHosts::host(type, sub).empty();
    }
    return {
        {"core.viewFactory", E, core.viewFactory != nullptr},
        {"core.netConnection", E, core.netConnection != nullptr},
        {"core.syncNetConnection", E, core.syncNetConnection != nullptr},
        {"core.drawableBuilder", E, core.drawableBuilder != nullptr},
        {"core.textRasterizer", E, core.textRasterizer != nullptr},
        {"search.viewFactory", E, platformParts.searchViews.get() != nullptr},
        {"route.viewFactory", E, platformParts.routeViews.get() != nullptr},
        {"panorama.viewFactory", E, platformParts.panoramaViews.get() != nullptr},
        {"engine.coreViews", E, engineParts.coreViews.get() != nullptr},
        {"engine.searchOverlays", E, engineParts.searchOverlays.get() != nullptr},
        {"engine.routeOverlays", E, engineParts.routeOverlays.get() != nullptr},
        {"engine.strevioOverlays", E, engineParts.strevioOverlays.get() != nullptr},
        {"engine.entrySetup", E, engineParts.entrySetup.get() != nullptr},
        {"engine.layerSetup", E, engineParts.layerSetup.get() != nullptr},
        {"engine.imageSetup", E, engineParts.imageSetup.get() != nullptr},
        {"engine.trafficRefresh", E, engineParts.trafficRefresh.get() != nullptr},
        {"engine.renderContextFactory", E, engineParts.renderContextFactory.get() != nullptr},
        {"engine.deviceContexts", E, dc.getDC && dc.getWindowDC && dc.releaseDC},
        {"drawLoop.frame", E, drawLoopParts.frame.get() != nullptr},
        {"drawLoop.busy", E, drawLoopParts.busy.get() != nullptr},
        {"drawLoop.tiles", E, drawLoopParts.tiles.get() != nullptr},
        {"drawLoop.diskUpkeep", E, drawLoopParts.diskUpkeep.get() != nullptr},
        {"drawLoop.textureUpkeep", E, drawLoopParts.textureUpkeep.get() != nullptr},
        {"mapView.frameDrawer", E, mapViewParts.frameDrawer.get() != nullptr},
        {"mapView.tileRefresher", E, mapViewParts.tileRefresher.get() != nullptr},
        {"mapView.entryScroller", E, mapViewParts.entryScroller.get() != nullptr},
        {"mapView.infoWindowControl", E, mapViewParts.infoWindowControl.get() != nullptr},
        {"tileClient.host", E, tileClientParts.host.get() != nullptr},
        {"search.resultsListener", E, searchParts.resultsListener.get() != nullptr},
        {"markers.routePoints", E, markerServices.routePoints.get() != nullptr},
        {"markers.panoramaPoints", E, markerServices.panoramaPoints.get() != nullptr},
        {"controls.walker", E, controlServices.walker.get() != nullptr},
        {"infoWindows.viewerLauncher", E, infoWindowServices.viewerLauncher.get() != nullptr},
        {"hosts.service", E, serviceHost() && *serviceHost()},
        {"hosts.tiles", E, tileHosts},
        {"hosts.panoramaImages", E, !MAP_HOST_URL.empty() && !MAP_HOST_PREFIX.empty()},
        {"engine.platformAbstraction", A, MapEngine::getInstance()->get() != nullptr},
        {"engine.corePart", A, MapCore::getInstance()->get() != nullptr},
        {"engine.searchPart", A, MapSearch::getInstance()->get() != nullptr},
        {"engine.routePart", A, MapRoute::getInstance()->get() != nullptr},
        {"engine.panoramaPart", A, StrevioPlatformAbstraction::instance()->get() != nullptr},
        {"panorama.application", A, strevioHostLinks.application.get() != nullptr},
        {"app.resultDetailScreen", A, platformParts.resultDetailScreen.get() != nullptr},
        {"app.searchResultSorter", A, searchParts.resultSorter.get() != nullptr},
        {"app.carRouteSummary", A, routeSummaryParts.car.get() != nullptr},
        {"app.transitRouteSummary", A, routeSummaryParts.transit.get() != nullptr},
        {"app.alert", A, alertParts.messageBox.get() != nullptr},
    };
}

} // namespace

std::vector<std::string> emptySeamSlots(SlotOwner owner) {
    std::vector<std::string> empty;
    for (const Slot& s : slots()) {
        if (s.owner == owner && !s.filled) {
            empty.push_back(s.name);
        }
    }
    return empty;
}

void checkSeamSlots([[maybe_unused]] SlotOwner owner) {
#ifndef NDEBUG
    const std::vector<std::string> empty = emptySeamSlots(owner);
    for (const std::string& name : empty) {
        logErrorA("seam slot left empty: %s", name.c_str());
    }
    if (!empty.empty()) {
        std::abort();
    }
#endif
}

} // namespace enginehost
