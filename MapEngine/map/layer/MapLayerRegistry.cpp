#include "map/layer/MapLayerRegistry.h"

#include "foundation/core/Log.h"

namespace {
constexpr int32_t kStrevioMaxLevel = 6;
}

bool MapLayerTileFilter::accepts(int32_t column, int32_t row, int32_t level) const {
    if (_type == kMapLayerStrevio) {
        return level < kStrevioMaxLevel;
    }
    return true;
}

MapLayerTileFilter* MapLayerRegistry::get(int32_t type) {
    static MapLayerTileFilter* filters[3] = {new MapLayerTileFilter(kMapLayerBase),
                                             new MapLayerTileFilter(kMapLayerTraffic),
                                             new MapLayerTileFilter(kMapLayerStrevio)};
    switch (type) {
    case kMapLayerBase:
        return filters[0];
    case kMapLayerTraffic:
        return filters[1];
    case kMapLayerStrevio:
        return filters[2];
    default:
        logWarn(L"Invalid MapLayerType : %d", type);
        return nullptr;
    }
}
