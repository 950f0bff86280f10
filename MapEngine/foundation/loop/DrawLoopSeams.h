// What the draw loop's standard jobs call in the map engine. The map engine registers its objects here
// at start-up (each a process-lifetime singleton, so the holder does not retain them); until an object
// is registered, the job that would call it does nothing.
#pragma once

namespace seam {

// The map view manager's frame steps and the start-up calls the engine makes on it.
class MapViewManager {
public:
    virtual void init(float width, float height) = 0;
    virtual void resizeView(float width, float height) = 0;
    virtual void startTileRefresh() = 0;
    // The two per-frame steps; each answers whether it ran.
    virtual bool onBeforeDraw() = 0;
    virtual bool draw() = 0;

protected:
    ~MapViewManager() = default;
};

// The busy flag of the map view's redraw flags (no drawing, no touches, no texture uploads).
class MapViewRedrawFlags {
public:
    virtual bool isBusy() = 0;

protected:
    ~MapViewRedrawFlags() = default;
};

// The tile client that the layer registry holds.
class TileClient {
public:
    virtual void flushReceivedIfAny() = 0;
    virtual void step() = 0;

protected:
    ~TileClient() = default;
};

// The HTTP response disk cache singleton.
class DiskCache {
public:
    virtual void tick() = 0;

protected:
    ~DiskCache() = default;
};

// The memory image cache. The registered object supplies the camera's displayed viewpoint and the
// current view size to the upkeep itself.
class MemoryCache {
public:
    virtual void releaseOffscreenTextures() = 0;

protected:
    ~MemoryCache() = default;
};

class DrawLoopTargets {
public:
    static void setMapViewManager(MapViewManager* manager);
    static MapViewManager* mapViewManager();
    static void setRedrawFlags(MapViewRedrawFlags* flags);
    static MapViewRedrawFlags* redrawFlags();
    static void setTileClient(TileClient* client);
    static TileClient* tileClient();
    static void setDiskCache(DiskCache* cache);
    static DiskCache* diskCache();
    static void setMemoryCache(MemoryCache* cache);
    static MemoryCache* memoryCache();

    // The busy flag; clear while no flags are registered.
    static bool isBusy();
};

} // namespace seam
