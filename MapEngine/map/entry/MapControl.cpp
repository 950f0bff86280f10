#include "map/entry/MapControl.h"

MapControl::MapControl()
    : _margin(kUndefinedCoordValue, kUndefinedCoordValue),
      _screenPosition(kUndefinedCoordValue, kUndefinedCoordValue, kCoordSystemCong),
      _size(kUndefinedCoordValue, kUndefinedCoordValue) {
    _zOrder = 5.0f;
}

MapControl::~MapControl() {
    releaseAndClear(_background);
}

void MapControl::setNeedsLayout() {
    MapViewEntry::setNeedsLayout();
    layout();
}

void MapControl::layout() {
    Rect r = computeFrame();
    if (r.equals(Rect::emptyRect())) {
        return;
    }
    _screenPosition = Coordinate(r.x(), r.y(), kCoordSystemCong);
    _size = FloatPair(r.width(), r.height());
}
