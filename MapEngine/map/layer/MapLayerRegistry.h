// Which tiles each map layer wants.
#pragma once

#include <cstdint>

enum MapLayerType : int32_t {
    kMapLayerBase = 100,
    kMapLayerTraffic = 200,
    kMapLayerStrevio = 300,
};

class MapLayerTileFilter {
public:
    explicit MapLayerTileFilter(int32_t type) : _type(type) {}
    virtual ~MapLayerTileFilter() = default;

    // Base map and traffic take every tile; the panorama coverage only levels below 6.
    virtual bool accepts(int32_t column, int32_t row, int32_t level) const;
    int32_t type() const { return _type; }

private:
    int32_t _type;
};

class MapLayerRegistry {
public:
    // The type's filter (made with the others on the first lookup, never freed), or null with the warning
    // "Invalid MapLayerType : %d".
    static MapLayerTileFilter* get(int32_t type);
};
