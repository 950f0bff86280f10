// The handset implementations of the platform parts. What the later layers supply (views, HTTP
// connections, the drawable builder, the text rasterizer) comes through the slots of platformParts, which
// the composition root fills; an empty slot answers null.
#pragma once

#include <cstdint>

#include "foundation/core/SeamSlot.h"
#include "foundation/engine/PlatformAbstraction.h"

class MapCorePlatformAbstractionWin : public MapCorePlatformAbstraction {
public:
    struct Factories {
        seam::MapCoreViewFactory* (*viewFactory)() = nullptr;
        NetConnection* (*netConnection)() = nullptr;
        BaseDrawableBuilder* (*drawableBuilder)() = nullptr;
        TextRasterizerSettings* (*textRasterizer)() = nullptr;
        NetConnection* (*syncNetConnection)() = nullptr;
    };

    MapCorePlatformAbstractionWin() = default;

    // The program module's folder, made once; null (and asked again) while the module name is unknown.
    BasicString* resourceDirectory() override;
    // The application-data folder joined with "Kivo\Kivo Maps"; relative while the map view window is
    // not known yet.
    BasicString* documentDirectory() override;
    BasicString* secondaryDocumentDirectory() override;
    seam::MapCoreViewFactory* createViewFactory() override;
    NetConnection* createNetConnection() override;
    BaseDrawableBuilder* createDrawableBuilder() override;
    TextRasterizerSettings* createTextRasterizer() override;
    NetConnection* createSyncNetConnection() override;

protected:
    ~MapCorePlatformAbstractionWin() override;

private:
    BasicString* applicationDataFolder();

    BasicString* _resourceDirectory = nullptr;
    BasicString* _applicationDataFolder = nullptr;
};

class MapSearchPlatformAbstractionWin : public MapSearchPlatformAbstraction {
public:
    seam::MapSearchViewFactory* createViewFactory() override;
};

class MapRoutePlatformAbstractionWin : public MapRoutePlatformAbstraction {
public:
    seam::MapRouteViewFactory* createViewFactory() override;
};

class StrevioPlatformAbstractionWin : public StrevioPlatformAbstraction {
public:
    seam::StrevioViewFactory* createViewFactory() override;
};

// The application's routine behind the three detail operations: it hands its argument (an item, or a
// route point kind) to the detail screen.
typedef void (*ResultDetailScreenRoutine)(uintptr_t argument);

class MapEnginePlatformAbstractionWin : public MapEnginePlatformAbstraction {
public:
    // A new part on every call.
    MapCorePlatformAbstraction* mapCorePlatformAbstraction() override;
    MapSearchPlatformAbstraction* mapSearchPlatformAbstraction() override;
    MapRoutePlatformAbstraction* mapRoutePlatformAbstraction() override;
    StrevioPlatformAbstraction* strevioPlatformAbstraction() override;
    void showSearchResultDetail(BaseObject* item) override;
    void showRoutePointDetail(int32_t kind) override;
    void showRouteStepDetail(BaseObject* item) override;
};

// What the platform parts hand out: the core part's factories and the three parts' view factories, filled by
// the composition root; the detail routine, filled by the application.
struct PlatformParts {
    SeamSlot<MapCorePlatformAbstractionWin::Factories> core;
    SeamSlot<seam::MapSearchViewFactory* (*)()> searchViews;
    SeamSlot<seam::MapRouteViewFactory* (*)()> routeViews;
    SeamSlot<seam::StrevioViewFactory* (*)()> panoramaViews;
    SeamSlot<ResultDetailScreenRoutine> resultDetailScreen;
};
inline PlatformParts platformParts;
