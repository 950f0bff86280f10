#include "map/camera/MapViewpoint.h"

#include "map/camera/ZoomMath.h"

MapViewpoint::MapViewpoint(const CoordPoint& center, float scale) : _center(center.toWcong()) {
    setScale(scale);
}

MapViewpoint* MapViewpoint::copy(const MapViewpoint* source) {
    if (!source) {
        return nullptr;
    }
    MapViewpoint* result = new MapViewpoint();
    result->assign(*source);
    return result;
}

void MapViewpoint::setCenter(const CoordPoint& point) {
    _center = point.toWcong();
}

void MapViewpoint::setScale(float scale) {
    if (isUsableScale(scale)) {
        _scale = scale;
    }
}

int32_t MapViewpoint::getLevel() const {
    return levelForScale(_scale);
}

float MapViewpoint::unitsPerPixel() const {
    return unitsPerPixelForLevel(getLevel());
}
