// Which map layers are active, which base-map kind is shown, and the one long-lived tile client.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/engine/EngineSeams.h"
#include "map/tile/TileClient.h"
#include "map/view/MapViewParts.h"

class TileClient;
class TileCommand;
class TileData;

class LayerRegistry : public seam::LayerSetup, public MapTileRefresher, public TileClientHost {
public:
    // Created on first use, never destroyed.
    static LayerRegistry* instance();
    virtual ~LayerRegistry();

    // Hands a built or received tile set to the tile layer.
    virtual void deliverTiles(TileData* data) override;

    int32_t baseSubType() const override { return _baseSubType; }
    // Kept only for 1, 2 or 3.
    void setBaseSubType(int32_t subType);
    void setLayerEnabled(int32_t mapType, bool enabled);
    // Base sub type 1, and the base map on.
    void setDefault() override;
    bool contains(int32_t mapType) const;
    int32_t layerCount() const { return static_cast<int32_t>(_activeLayerIds.size()); }
    const std::vector<int32_t>& activeLayerIds() const override { return _activeLayerIds; }
    // The layer filter of the map type (MapLayerRegistry) decides.
    bool layerWantsTile(int32_t mapType, int32_t column, int32_t row, int32_t level) const override;
    bool hasOverlay() const { return _hasOverlay != 0; }
    // 0 for 100, 1 for 200, 2 for 300, -1 otherwise.
    static int32_t layerTypeIndex(int32_t mapType);

    void updateTiles(TileCommand* command);
    // The memory-cached tiles of the command's view, through a temporary client: the long-lived client's
    // queue is not touched.
    void refreshWithCommand(TileCommand* command);
    void cancelRequests();
    void stop();
    TileClient* tileClient() const { return _tileClient; }

    // The map view manager's side.
    void updateTiles(const MapViewpoint* viewpoint, const MapViewpoint* reference,
                     bool keepRequests) override;
    void refreshWithCommand(const MapViewpoint* viewpoint, const MapViewpoint* reference) override;
    TileRange computeVisibleTileRange(const MapViewpoint* viewpoint) override;
    void tileLayerBeforeDraw() override;
    void clearTiles() override;

    // Back to the state after construction with a fresh tile client (tests).
    void resetForTest();

private:
    LayerRegistry();

    TileClient* _tileClient;
    int32_t _baseSubType = 0;
    std::vector<int32_t> _activeLayerIds;
    uint8_t _hasOverlay = 0;
};

// Registers the layer registry, its tile client, the memory cache and the map drawer with the draw loop's,
// the start-up's and the map view manager's seams. Called once before the engine starts.
void registerMapLayerTargets();
