// A map centre (always held in wcong) and a scale.
#pragma once

#include <cstdint>

#include "foundation/core/BaseObject.h"
#include "foundation/geo/CoordPoint.h"

class MapViewpoint : public BaseObject {
public:
    // Centre (wcong, 0, 0) and scale 0: a viewpoint that has not been given a scale yet.
    MapViewpoint() : _center(0, 0, kCoordSystemWcong) {}
    MapViewpoint(const CoordPoint& center, float scale);

    // A new, separately owned copy (the caller releases it); null for a null source.
    static MapViewpoint* copy(const MapViewpoint* source);

    CoordPoint getCenter() const { return _center; }
    // Any system; stored converted to wcong.
    void setCenter(const CoordPoint& point);
    float getScale() const { return _scale; }
    // A scale that is not a positive number is refused, so that no level or tile computation sees it.
    void setScale(float scale);

    // levelForScale of the scale.
    int32_t getLevel() const;
    // unitsPerPixelForLevel of getLevel.
    float unitsPerPixel() const;

    void assign(const MapViewpoint& other) {
        _center = other._center;
        _scale = other._scale;
    }

private:
    CoordPoint _center;
    float _scale = 0;
};
