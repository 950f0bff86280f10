// What the tile client is asked to load: a viewpoint, the viewpoint of the last full refresh (whose cached
// tiles may stand in for missing ones), whether queued requests are kept, and a map-type filter.
#pragma once

#include <cstdint>

#include "foundation/core/BaseObject.h"

class MapViewpoint;

class TileCommand : public BaseObject {
    KIVO_RUNTIME_INFO(TileCommand)

public:
    TileCommand() = default;
    // A copy of the viewpoint (null stays null); autoreleased.
    static TileCommand* create(const MapViewpoint* viewpoint);

    const MapViewpoint* viewpoint() const { return _viewpoint; }
    const MapViewpoint* referenceViewpoint() const { return _referenceViewpoint; }
    bool keepRequests() const { return _keepRequests != 0; }
    int32_t mapType() const { return _mapType; }

    // Both keep copies.
    void setViewpoint(const MapViewpoint* viewpoint);
    void setReferenceViewpoint(const MapViewpoint* viewpoint);
    void setKeepRequests(bool keep) { _keepRequests = keep ? 1 : 0; }
    void setMapType(int32_t mapType) { _mapType = mapType; }

protected:
    ~TileCommand() override;

private:
    MapViewpoint* _viewpoint = nullptr;
    MapViewpoint* _referenceViewpoint = nullptr;
    uint8_t _keepRequests = 0;
    int32_t _mapType = 0;
};
