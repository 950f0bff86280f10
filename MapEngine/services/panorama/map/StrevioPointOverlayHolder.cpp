/*
 * Holds the walker, its control and the camera icons, and keeps their registration on the map in
 * step with these pointers. Replacing one unregisters the old and registers the new; null just
 * removes it.
 */
#include "services/panorama/map/StrevioPointOverlayHolder.h"

#include "map/control/EngineControls.h"
#include "map/entry/MapViewEntryManager.h"
#include "map/factory/PanoramaViews.h"
#include "map/overlay/OverlayList.h"
#include "services/panorama/map/WalkerOverlay.h"

StrevioPointOverlayHolder* StrevioPointOverlayHolder::instance() {
    static StrevioPointOverlayHolder* holder = new StrevioPointOverlayHolder();
    return holder;
}

bool StrevioPointOverlayHolder::isWalkerShown() const {
    return _walker && _walker->isVisible();
}

void StrevioPointOverlayHolder::setWalker(seam::PlacedView* walker) {
    // An object of another type becomes null in the cast and so clears the walker.
    MapViewEntryManager::instance()->replaceRegistered(_walker, dynamic_cast<WalkerOverlay*>(walker));
}

void StrevioPointOverlayHolder::setWalkerControl(seam::PlacedView* control) {
    MapViewEntryManager::instance()->replaceRegistered(_walkerControl, dynamic_cast<WalkerControl*>(control));
}

void StrevioPointOverlayHolder::setPointMarkers(OverlayList* markers) {
    // Without this check, setting the current list again would empty it through removeAll before
    // registering it.
    if (markers == _pointMarkers) {
        return;
    }
    if (_pointMarkers) {
        // The old icons leave the map with their list.
        _pointMarkers->removeAll();
        releaseAndClear(_pointMarkers);
    }
    if (markers) {
        markers->retain();
        _pointMarkers = markers;
        markers->registerAll();
    }
}

void StrevioPointOverlayHolder::forgetAll() {
    setPointMarkers(nullptr);
    // The window is detached while _walker is still set, as the next call clears it.
    if (_walker) {
        _walker->setInfoWindow(nullptr);
    }
    setWalker(nullptr);
    setWalkerControl(nullptr);
}
