#include "map/view/MapViewParts.h"

namespace {
MapFrameDrawer* gFrameDrawer = nullptr;
MapTileRefresher* gTileRefresher = nullptr;
MapEntryScroller* gEntryScroller = nullptr;
MapInfoWindowControl* gInfoWindowControl = nullptr;
} // namespace

void MapViewParts::setFrameDrawer(MapFrameDrawer* drawer) {
    gFrameDrawer = drawer;
}
MapFrameDrawer* MapViewParts::frameDrawer() {
    return gFrameDrawer;
}
void MapViewParts::setTileRefresher(MapTileRefresher* refresher) {
    gTileRefresher = refresher;
}
MapTileRefresher* MapViewParts::tileRefresher() {
    return gTileRefresher;
}
void MapViewParts::setEntryScroller(MapEntryScroller* scroller) {
    gEntryScroller = scroller;
}
MapEntryScroller* MapViewParts::entryScroller() {
    return gEntryScroller;
}
void MapViewParts::setInfoWindowControl(MapInfoWindowControl* control) {
    gInfoWindowControl = control;
}
MapInfoWindowControl* MapViewParts::infoWindowControl() {
    return gInfoWindowControl;
}

void MapViewParts::clear() {
    gFrameDrawer = nullptr;
    gTileRefresher = nullptr;
    gEntryScroller = nullptr;
    gInfoWindowControl = nullptr;
}
