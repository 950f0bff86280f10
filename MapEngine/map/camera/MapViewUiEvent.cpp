#include "map/camera/MapViewUiEvent.h"

#include "foundation/core/TimeUtils.h"

MapViewUiEvent::MapViewUiEvent(int32_t x, int32_t y, const Coordinate& previous)
    : _position(static_cast<float>(x), static_cast<float>(y), kCoordSystemCong), _previous(previous),
      _time(nowSeconds()) {}

Coordinate MapViewUiEvent::delta() const {
    return Coordinate(_position.x - _previous.x, _position.y - _previous.y, kCoordSystemCong);
}
