// Engine start-up: the holders of the platform parts and the initialisation around them.
#pragma once

#include "foundation/engine/PlatformAbstraction.h"

typedef PlatformAbstractionHolder<MapEnginePlatformAbstraction> MapEngineHolder;
typedef PlatformAbstractionHolder<MapCorePlatformAbstraction> MapCoreHolder;
typedef PlatformAbstractionHolder<MapSearchPlatformAbstraction> MapSearchHolder;
typedef PlatformAbstractionHolder<MapRoutePlatformAbstraction> MapRouteHolder;
typedef PlatformAbstractionHolder<StrevioPlatformAbstraction> StrevioHolder;

class MapEngine {
public:
    // Set by the application when the map view window is created.
    static MapEngineHolder* getInstance();
    // Worker registry, image anchors, map core with its views, search, route, panorama, traffic.
    static void init(MapEngineHolder* holder, float width, float height);
};

class MapCore {
public:
    static MapCoreHolder* getInstance();
    static void init(MapCoreHolder* holder, float width, float height);
    // The core factory's five views go into the core view holder.
    static void installViews(MapCoreHolder* holder);
    static void startTileRefresh();
};

class MapSearch {
public:
    static MapSearchHolder* getInstance();
    static void init(MapSearchHolder* holder);
};

class MapRoute {
public:
    static MapRouteHolder* getInstance();
    static void init(MapRouteHolder* holder);
};

// The core part, or null; a shorthand of MapCore::getInstance()->get().
MapCorePlatformAbstraction* mapCorePlatformAbstraction();
