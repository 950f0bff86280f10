#include "foundation/loop/DrawLoopSeams.h"

namespace seam {

namespace {
MapViewManager* gMapViewManager = nullptr;
MapViewRedrawFlags* gRedrawFlags = nullptr;
TileClient* gTileClient = nullptr;
DiskCache* gDiskCache = nullptr;
MemoryCache* gMemoryCache = nullptr;
} // namespace

void DrawLoopTargets::setMapViewManager(MapViewManager* manager) {
    gMapViewManager = manager;
}
MapViewManager* DrawLoopTargets::mapViewManager() {
    return gMapViewManager;
}
void DrawLoopTargets::setRedrawFlags(MapViewRedrawFlags* flags) {
    gRedrawFlags = flags;
}
MapViewRedrawFlags* DrawLoopTargets::redrawFlags() {
    return gRedrawFlags;
}
void DrawLoopTargets::setTileClient(TileClient* client) {
    gTileClient = client;
}
TileClient* DrawLoopTargets::tileClient() {
    return gTileClient;
}
void DrawLoopTargets::setDiskCache(DiskCache* cache) {
    gDiskCache = cache;
}
DiskCache* DrawLoopTargets::diskCache() {
    return gDiskCache;
}
void DrawLoopTargets::setMemoryCache(MemoryCache* cache) {
    gMemoryCache = cache;
}
MemoryCache* DrawLoopTargets::memoryCache() {
    return gMemoryCache;
}

bool DrawLoopTargets::isBusy() {
    return gRedrawFlags && gRedrawFlags->isBusy();
}

} // namespace seam
