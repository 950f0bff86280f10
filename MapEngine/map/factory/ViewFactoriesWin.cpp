#include "map/factory/ViewFactoriesWin.h"

#include "map/anim/AnimationPresets.h"
#include "map/control/GroupLayerControl.h"
#include "map/control/InfoPanel.h"
#include "map/entry/MapViewEntryAnimation.h"
#include "map/factory/InfoWindowControl.h"
#include "map/factory/ViewHelpers.h"
#include "map/overlay/MapCoreViewHolder.h"
#include "map/overlay/RouteOverlayGroup.h"
#include "map/traffic/TrafficRefreshService.h"
#include "map/view/MapViewParts.h"

namespace {

// The caller's reference for an autoreleased product.
template <class T> T* owned(T* product) {
    product->retain();
    return product;
}

InfoPanel* fadingPanel() {
    InfoPanel* panel = InfoPanel::create();
    ApproachAnimation* fade = createApproachAnimation(1.0);
    panel->getVisibilityAnimation()->setAnimation(fade);
    fade->release();
    return panel;
}

class EntryScroller : public MapEntryScroller {
public:
    void scrollRectIntoView(const Rect& frame) override { ::scrollRectIntoView(frame, false); }
};

} // namespace

MapCoreViewFactoryWin* MapCoreViewFactoryWin::create() {
    return new MapCoreViewFactoryWin();
}

seam::PlacedView* MapCoreViewFactoryWin::createInfoPanelGroup() {
    InfoPanelGroup* panels = InfoPanelGroup::create();
    panels->addWithAnchor(fadingPanel(), kPanelAnchorTop);
    panels->addWithAnchor(fadingPanel(), kPanelAnchorBottom);
    GroupLayerControl* control = GroupLayerControl::createFullView();
    control->setChildren(panels);
    return owned(control);
}

MapRouteViewFactoryWin* MapRouteViewFactoryWin::create() {
    return new MapRouteViewFactoryWin();
}

seam::PlacedView* MapRouteViewFactoryWin::createRouteOverlayGroup() {
    return owned(RouteOverlayGroup::create());
}

void registerMapOverlayTargets() {
    static EntryScroller scroller;
    static CoreInfoWindowControl windows;
    MapCoreViewHolder::install();
    TrafficRefreshService::install();
    mapViewParts.entryScroller.set(&scroller);
    mapViewParts.infoWindowControl.set(&windows);
}
