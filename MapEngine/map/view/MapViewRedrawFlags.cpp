#include "map/view/MapViewRedrawFlags.h"

MapViewRedrawFlags* MapViewRedrawFlags::instance() {
    static MapViewRedrawFlags* shared = new MapViewRedrawFlags();
    return shared;
}

void requestMapRedraw() {
    MapViewRedrawFlags::instance()->requestRedraw();
}
