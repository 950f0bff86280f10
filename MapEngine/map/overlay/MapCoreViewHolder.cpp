/*
 * Keeps the map's fixed views in one shared holder and registers them with the entry manager. The
 * engine's start-up reaches it through the slot that install fills; its setters convert the view
 * and call the entry setters, which all end in replace. The slot goes there by reference, so the
 * manager can work on the held pointer itself.
 */
#include "map/overlay/MapCoreViewHolder.h"

#include "map/entry/MapControl.h"
#include "map/entry/MapViewEntry.h"
#include "map/entry/MapViewEntryManager.h"

namespace {
// The start-up only hands over the factories' products, which are all map view entries.
MapViewEntry* asEntry(seam::PlacedView* view) {
    // The cast is unchecked, so a view of another type must not come here; null stays null.
    return static_cast<MapViewEntry*>(view);
}
} // namespace

MapCoreViewHolder* MapCoreViewHolder::instance() {
    static MapCoreViewHolder* shared = new MapCoreViewHolder();
    return shared;
}

void MapCoreViewHolder::install() {
    seam::engineParts.coreViews.set(instance());
}

void MapCoreViewHolder::replace(MapViewEntry*& slot, MapViewEntry* view) {
    MapViewEntryManager::instance()->replaceRegistered(slot, view, EntryHold::Registration);
}

float MapCoreViewHolder::infoPanelVerticalMargin() const {
    MapControl* panels = dynamic_cast<MapControl*>(_infoPanelGroup);
    return panels ? panels->getMargin().second : 0.0f;
}

void MapCoreViewHolder::setLocationMarker(seam::PlacedView* view) {
    // The converted type selects the entry overload, so this does not call itself.
    setLocationMarker(asEntry(view));
}
void MapCoreViewHolder::setInfoWindow(seam::PlacedView* view) {
    setInfoWindow(asEntry(view));
}
void MapCoreViewHolder::setInfoPanelGroup(seam::PlacedView* view) {
    setInfoPanelGroup(asEntry(view));
}
void MapCoreViewHolder::setCopyrightControl(seam::PlacedView* view) {
    setCopyrightControl(asEntry(view));
}
void MapCoreViewHolder::setDebugLayerControl(seam::PlacedView* view) {
    setDebugLayerControl(asEntry(view));
}
seam::PlacedView* MapCoreViewHolder::copyrightControl() {
    return _copyrightControl;
}
seam::PlacedView* MapCoreViewHolder::debugLayerControl() {
    return _debugLayerControl;
}

void MapCoreViewHolder::forgetAll() {
    _locationMarker = _infoWindow = _infoPanelGroup = _copyrightControl = _debugLayerControl = nullptr;
}
