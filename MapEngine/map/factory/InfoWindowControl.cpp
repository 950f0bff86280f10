#include "map/factory/InfoWindowControl.h"

#include "map/entry/MapViewEntry.h"
#include "map/overlay/MapCoreViewHolder.h"

void CoreInfoWindowControl::hideInfoWindow() {
    if (MapViewEntry* window = MapCoreViewHolder::instance()->infoWindow()) {
        window->hide();
    }
}

void CoreInfoWindowControl::hideLocationMarker() {
    if (MapViewEntry* marker = MapCoreViewHolder::instance()->locationMarker()) {
        marker->setVisible(false);
    }
}

void CoreInfoWindowControl::showInfoWindowFor(BaseObject* source) {
    MapViewEntry* window = MapCoreViewHolder::instance()->infoWindow();
    if (!window) {
        return;
    }
    if (InfoWindowSourceTarget* target = dynamic_cast<InfoWindowSourceTarget*>(window)) {
        target->setSource(source);
    }
    window->setNeedsLayout();
    window->setVisibleAnimated(true, true, true);
}
