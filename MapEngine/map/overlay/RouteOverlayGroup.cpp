#include "map/overlay/RouteOverlayGroup.h"

#include "foundation/core/AutoreleasePool.h"
#include "map/entry/MapViewEntryManager.h"
#include "map/overlay/MapOverlay.h"
#include "map/overlay/PolylineOverlay.h"

RouteOverlayGroup* RouteOverlayGroup::create() {
    RouteOverlayGroup* group = new RouteOverlayGroup();
    autorelease(group);
    return group;
}

RouteOverlayGroup::RouteOverlayGroup() {
    _zOrder = 1.0f;
}

RouteOverlayGroup::~RouteOverlayGroup() {
    // The route line is the manager's while registered; it must not point back at a dead group.
    if (_polyline && MapViewEntryManager::instance()->entryForId(_polyline->getId()) == _polyline) {
        _polyline->setParent(nullptr);
    }
}

PolylineOverlay* RouteOverlayGroup::polyline() {
    if (!_polyline) {
        _polyline = PolylineOverlay::create();
        _polyline->setParent(this);
        MapViewEntryManager::instance()->registerEntry(_polyline);
    }
    return _polyline;
}

void RouteOverlayGroup::empty(bool hiding) {
    if (_polyline) {
        _polyline->hide();
    }
    if (!_overlays) {
        return;
    }
    for (int32_t i = 0; i < _overlays->count(); ++i) {
        MapOverlay* overlay = dynamic_cast<MapOverlay*>(_overlays->at(i));
        if (overlay && overlay->isHeldOutsideGroup()) {
            overlay->setParent(nullptr);
            if (hiding) {
                overlay->hide();
            }
        }
    }
    _overlays->removeAll();
}

void RouteOverlayGroup::clearOverlays() {
    empty(false);
}

void RouteOverlayGroup::hide() {
    empty(true);
    MapViewEntry::hide();
}

void RouteOverlayGroup::update() {
    _stepping = true;
    MapOverlayGroup::update();
    _stepping = false;
}

void RouteOverlayGroup::setNeedsLayout() {
    MapViewEntry::setNeedsLayout();
    if (_stepping) {
        return;
    }
    _selectedMarker = nullptr;
    if (_polyline) {
        _polyline->setNeedsLayout();
        _polyline->setVisible(true);
    }
}
