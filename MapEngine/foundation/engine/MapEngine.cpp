#include "foundation/engine/MapEngine.h"

#include "foundation/core/Log.h"
#include "foundation/core/Service.h"
#include "foundation/engine/FatalConfigurationError.h"
#include "foundation/loop/AsyncTaskWorkerRegistry.h"
#include "foundation/loop/DrawLoopSeams.h"

using seam::PlacedView;

namespace {

// Hands a factory product to a holder's setter and gives up the caller's reference.
template <class Setter> void handOver(PlacedView* product, Setter setter) {
    setter(product);
    if (product) {
        product->release();
    }
}

} // namespace

MapEngineHolder* MapEngine::getInstance() {
    static MapEngineHolder* holder = new MapEngineHolder();
    return holder;
}

MapCoreHolder* MapCore::getInstance() {
    static MapCoreHolder* holder = new MapCoreHolder();
    return holder;
}

MapSearchHolder* MapSearch::getInstance() {
    static MapSearchHolder* holder = new MapSearchHolder();
    return holder;
}

MapRouteHolder* MapRoute::getInstance() {
    static MapRouteHolder* holder = new MapRouteHolder();
    return holder;
}

StrevioHolder* StrevioPlatformAbstraction::instance() {
    static StrevioHolder* holder = new StrevioHolder();
    return holder;
}

MapCorePlatformAbstraction* mapCorePlatformAbstraction() {
    return MapCore::getInstance()->get();
}

void MapEngine::init(MapEngineHolder* holder, float width, float height) {
    MapEnginePlatformAbstraction* engine = holder ? holder->get() : nullptr;
    if (!engine) {
        fatalConfigurationError(L"you must set MapEnginePlatformAbstraction");
        return;
    }
    AsyncTaskWorkerRegistry::getInstance()->serviceInterface()->initialize();
    if (seam::ImageSetup* images = seam::engineParts.imageSetup.get()) {
        images->create();
    }

    MapCorePlatformAbstraction* core = engine->mapCorePlatformAbstraction();
    if (!core) {
        logError(L"!!!! mapCorePlatformAbstraction is NULL");
        return;
    }
    MapCore::getInstance()->set(core);
    MapCore::init(MapCore::getInstance(), width, height);
    MapCore::installViews(MapCore::getInstance());
    core->release();

    if (MapSearchPlatformAbstraction* search = engine->mapSearchPlatformAbstraction()) {
        MapSearch::getInstance()->set(search);
        MapSearch::init(MapSearch::getInstance());
        search->release();
    } else {
        logError(L"!!!! mapSearchPlatformAbstraction is NULL");
    }

    if (MapRoutePlatformAbstraction* route = engine->mapRoutePlatformAbstraction()) {
        MapRoute::getInstance()->set(route);
        MapRoute::init(MapRoute::getInstance());
        route->release();
    } else {
        logError(L"!!!! mapRoutePlatformAbstraction is NULL");
    }

    if (StrevioPlatformAbstraction* strevio = engine->strevioPlatformAbstraction()) {
        StrevioPlatformAbstraction::instance()->set(strevio);
        StrevioPlatformAbstraction::set(StrevioPlatformAbstraction::instance());
        strevio->release();
    } else {
        logError(L"!!!! strevioPlatformAbstraction is NULL");
    }

    if (ServiceInterface* traffic = seam::engineParts.trafficRefresh.get()) {
        traffic->initialize();
    }
}

void MapCore::init(MapCoreHolder* holder, float width, float height) {
    if (!holder || !holder->get()) {
        fatalConfigurationError(L"you must set MapCorePlatformAbstraction");
        return;
    }
    if (seam::MapFrame* manager = seam::drawLoopParts.frame.get()) {
        manager->init(width, height);
    }
    if (seam::LayerSetup* layers = seam::engineParts.layerSetup.get()) {
        layers->setDefault();
    }
}

void MapCore::installViews(MapCoreHolder* holder) {
    if (seam::EntrySetup* entries = seam::engineParts.entrySetup.get()) {
        entries->init();
    }
    seam::CoreViewTarget* views = seam::engineParts.coreViews.get();
    seam::MapCoreViewFactory* factory =
        holder && holder->get() ? holder->get()->createViewFactory() : nullptr;
    if (!factory) {
        fatalConfigurationError(L"you must set MapCoreViewFactory");
        return;
    }
    if (views) {
        handOver(factory->createLocationMarker(), [views](PlacedView* v) { views->setLocationMarker(v); });
        handOver(factory->createInfoWindow(), [views](PlacedView* v) { views->setInfoWindow(v); });
        // The info panels show from the start, without fading in.
        handOver(factory->createInfoPanelGroup(), [views](PlacedView* v) {
            if (v) {
                v->setVisible(true);
            }
            views->setInfoPanelGroup(v);
        });
        handOver(factory->createCopyrightControl(),
                 [views](PlacedView* v) { views->setCopyrightControl(v); });
        handOver(factory->createDebugLayerControl(),
                 [views](PlacedView* v) { views->setDebugLayerControl(v); });
    }
    factory->release();
}

void MapCore::startTileRefresh() {
    if (seam::MapFrame* manager = seam::drawLoopParts.frame.get()) {
        manager->startTileRefresh();
    }
}

void MapSearch::init(MapSearchHolder* holder) {
    if (!holder || !holder->get()) {
        fatalConfigurationError(L"you must set MapSearchPlatformAbstraction");
        return;
    }
    seam::MapSearchViewFactory* factory = holder->get()->createViewFactory();
    if (!factory) {
        return;
    }
    seam::SearchOverlayTarget* overlays = seam::engineParts.searchOverlays.get();
    handOver(factory->createSearchOverlayGroup(), [overlays](PlacedView* v) {
        if (overlays) {
            overlays->setGroup(v);
        }
    });
    factory->release();
}

void MapRoute::init(MapRouteHolder* holder) {
    if (!holder || !holder->get()) {
        fatalConfigurationError(L"you must set MapRoutePlatformAbstraction");
        return;
    }
    seam::MapRouteViewFactory* factory = holder->get()->createViewFactory();
    if (!factory) {
        return;
    }
    seam::RouteOverlayTarget* routes = seam::engineParts.routeOverlays.get();
    handOver(factory->createRouteOverlayGroup(), [routes](PlacedView* v) {
        if (routes) {
            routes->setOverlayGroup(v);
        }
    });
    handOver(factory->createStartMarker(), [routes](PlacedView* v) {
        if (routes) {
            routes->setPointMarker(1, v);
        }
    });
    handOver(factory->createEndMarker(), [routes](PlacedView* v) {
        if (routes) {
            routes->setPointMarker(2, v);
        }
    });
    factory->release();
}

void StrevioPlatformAbstraction::set(StrevioHolder* holder) {
    if (!holder || !holder->get()) {
        fatalConfigurationError(L"you must set StrevioPlatformAbstraction");
        return;
    }
    seam::StrevioOverlayTarget* points = seam::engineParts.strevioOverlays.get();
    seam::StrevioViewFactory* factory = holder->get()->createViewFactory();
    if (!factory) {
        return;
    }
    handOver(factory->createWalkerOverlay(), [points](PlacedView* v) {
        if (points) {
            points->setWalker(v);
        }
    });
    handOver(factory->createWalkerControl(), [points](PlacedView* v) {
        if (points) {
            points->setWalkerControl(v);
        }
    });
    factory->release();
}
