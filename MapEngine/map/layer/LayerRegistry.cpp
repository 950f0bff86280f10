#include "map/layer/LayerRegistry.h"

#include <algorithm>

#include "foundation/loop/DrawLoopSeams.h"
#include "map/layer/MapDrawer.h"
#include "map/layer/MapLayerRegistry.h"
#include "map/layer/TileLayer.h"
#include "map/tile/MemoryCache.h"
#include "map/tile/TileClient.h"
#include "map/tile/TileCommand.h"
#include "map/tile/TileInfo.h"

LayerRegistry* LayerRegistry::instance() {
    static LayerRegistry* shared = new LayerRegistry();
    return shared;
}

LayerRegistry::LayerRegistry() : _tileClient(new TileClient()) {}

LayerRegistry::~LayerRegistry() {
    releaseAndClear(_tileClient);
}

void LayerRegistry::deliverTiles(TileData* data) {
    MapDrawer::instance()->tileLayer()->setTileData(data, _baseSubType);
}

void LayerRegistry::setBaseSubType(int32_t subType) {
    if (subType >= kSubTypeMap && subType <= kSubTypeHybrid) {
        _baseSubType = subType;
    }
}

void LayerRegistry::setLayerEnabled(int32_t mapType, bool enabled) {
    _activeLayerIds.erase(std::remove(_activeLayerIds.begin(), _activeLayerIds.end(), mapType),
                          _activeLayerIds.end());
    if (enabled) {
        _activeLayerIds.push_back(mapType);
        std::sort(_activeLayerIds.begin(), _activeLayerIds.end());
    }
    _hasOverlay = std::any_of(_activeLayerIds.begin(), _activeLayerIds.end(),
                              [](int32_t id) { return id != kMapTypeBase; })
                      ? 1
                      : 0;
}

void LayerRegistry::setDefault() {
    _baseSubType = kSubTypeMap;
    setLayerEnabled(kMapTypeBase, true);
}

bool LayerRegistry::layerWantsTile(int32_t mapType, int32_t column, int32_t row, int32_t level) const {
    const MapLayerTileFilter* filter = MapLayerRegistry::get(mapType);
    return filter && filter->accepts(column, row, level);
}

bool LayerRegistry::contains(int32_t mapType) const {
    return std::find(_activeLayerIds.begin(), _activeLayerIds.end(), mapType) != _activeLayerIds.end();
}

int32_t LayerRegistry::layerTypeIndex(int32_t mapType) {
    switch (mapType) {
    case kMapTypeBase:
        return 0;
    case kMapTypeTraffic:
        return 1;
    case kMapTypePanorama:
        return 2;
    default:
        return -1;
    }
}

void LayerRegistry::updateTiles(TileCommand* command) {
    _tileClient->update(command);
}

void LayerRegistry::refreshWithCommand(TileCommand* command) {
    TileClient* client = new TileClient();
    client->refreshWithCache(command);
    client->release();
}

void LayerRegistry::cancelRequests() {
    _tileClient->cancelAll();
    _tileClient->cancelDiskReads();
}

void LayerRegistry::stop() {
    _tileClient->stop();
}

void LayerRegistry::updateTiles(const MapViewpoint* viewpoint, const MapViewpoint* reference,
                                bool keepRequests) {
    TileCommand* command = new TileCommand();
    command->setViewpoint(viewpoint);
    command->setReferenceViewpoint(reference);
    command->setKeepRequests(keepRequests);
    updateTiles(command);
    command->release();
}

void LayerRegistry::refreshWithCommand(const MapViewpoint* viewpoint, const MapViewpoint* reference) {
    TileCommand* command = new TileCommand();
    command->setViewpoint(viewpoint);
    command->setReferenceViewpoint(reference);
    refreshWithCommand(command);
    command->release();
}

TileRange LayerRegistry::computeVisibleTileRange(const MapViewpoint* viewpoint) {
    return ::computeVisibleTileRange(viewpoint);
}

void LayerRegistry::tileLayerBeforeDraw() {
    MapDrawer::instance()->tileLayer()->onBeforeDraw();
}

void LayerRegistry::clearTiles() {
    MapDrawer::instance()->tileLayer()->clear();
}

void LayerRegistry::resetForTest() {
    _tileClient->stop();
    releaseAndClear(_tileClient);
    _tileClient = new TileClient();
    _baseSubType = 0;
    _activeLayerIds.clear();
    _hasOverlay = 0;
    seam::drawLoopParts.tiles.set(_tileClient);
}

void registerMapLayerTargets() {
    LayerRegistry* registry = LayerRegistry::instance();
    seam::engineParts.layerSetup.set(registry);
    seam::drawLoopParts.tiles.set(registry->tileClient());
    seam::drawLoopParts.textureUpkeep.set(MemoryCache::instance());
    mapViewParts.tileRefresher.set(registry);
    mapViewParts.frameDrawer.set(MapDrawer::instance());
}
