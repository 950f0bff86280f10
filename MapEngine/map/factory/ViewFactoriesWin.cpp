#include "map/factory/ViewFactoriesWin.h"

#include "foundation/engine/MapEngine.h"
#include "map/anim/AnimationPresets.h"
#include "map/box/ImageBox.h"
#include "map/box/StretchImageBox.h"
#include "map/box/TextLabelStyle.h"
#include "map/box/UiStyle.h"
#include "map/control/EngineControls.h"
#include "map/control/GroupLayerControl.h"
#include "map/control/InfoPanel.h"
#include "map/entry/MapViewEntryAnimation.h"
#include "map/factory/InfoWindowControl.h"
#include "map/factory/ViewHelpers.h"
#include "map/image/ImageRegistry.h"
#include "map/infowindow/InfoWindow.h"
#include "map/marker/MarkerRoles.h"
#include "map/marker/PointMarkers.h"
#include "map/marker/RouteMarkers.h"
#include "map/overlay/MapCoreViewHolder.h"
#include "map/overlay/RouteOverlayGroup.h"
#include "map/traffic/TrafficRefreshService.h"
#include "map/view/MapViewParts.h"

namespace {

constexpr int32_t kLocationImage = 1100, kLocationPulseImage = 1101, kAttributionImage = 1102;
constexpr int32_t kStartImage = 1300, kStartSelectedImage = 1301, kEndImage = 1302, kEndSelectedImage = 1303;
constexpr float kMarkerHitMargin = 12.0f;
constexpr int32_t kTransitRoute = 200;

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

seam::PlacedView* MapCoreViewFactoryWin::createLocationMarker() {
    LocationMarker* marker = LocationMarker::create();
    applyScaleSpring(marker);
    ApproachAnimation* approach = createApproachAnimation(1.0);
    marker->mover()->setAnimation(approach);
    approach->release();
    marker->images().set(ImageBox::createForImageId(kLocationImage), kEntryImageNormal);
    marker->setPulseImage(ImageBox::createForImageId(kLocationPulseImage));
    marker->images().set(createPinImageBox(), kEntryImageShadow);
    marker->setZOrder(3.0f);
    return owned(marker);
}

seam::PlacedView* MapCoreViewFactoryWin::createInfoWindow() {
    InfoWindow* window = InfoWindow::create();
    dressInfoWindow(window, window);
    return owned(window);
}

seam::PlacedView* MapCoreViewFactoryWin::createCopyrightControl() {
    CopyrightControl* control = CopyrightControl::create();
    ImageBox* image = ImageBox::create();
    image->setImage(ImageInfoRegistry::imageName(kAttributionImage));
    image->setMipmap(false);
    control->setImage(image);
    control->setVisible(true);
    return owned(control);
}

seam::PlacedView* MapCoreViewFactoryWin::createDebugLayerControl() {
    return owned(DebugLayerControl::create());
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

namespace {
RouteSelectionPointMarker* routePointMarker(int32_t kind, int32_t image, int32_t selectedImage) {
    RouteSelectionPointMarker* marker = RouteSelectionPointMarker::create();
    marker->setKind(kind);
    marker->setSelectable(true);
    marker->images().set(ImageBox::createForImageId(image), kEntryImageNormal);
    marker->images().set(ImageBox::createForImageId(selectedImage), kEntryImageSelected);
    ImageBox* shadow = createPinImageBox();
    shadow->setScale(0.7f);
    marker->images().set(shadow, kEntryImageShadow);
    marker->setZOrder(3.0f);
    marker->setHitMargin(kMarkerHitMargin);
    return marker;
}
} // namespace

seam::PlacedView* MapRouteViewFactoryWin::createStartMarker() {
    return owned(routePointMarker(kRoutePointStart, kStartImage, kStartSelectedImage));
}

seam::PlacedView* MapRouteViewFactoryWin::createEndMarker() {
    return owned(routePointMarker(kRoutePointEnd, kEndImage, kEndSelectedImage));
}

seam::PlacedView* MapRouteViewFactoryWin::createRouteResultMarker(BaseObject* object) {
    RouteResultItem* item = dynamic_cast<RouteResultItem*>(object);
    if (!item) {
        return nullptr;
    }
    RouteResultMarker* marker = RouteResultMarker::create();
    marker->setItem(item);
    TextLabelStyle& style = marker->labelStyle();
    float scale = uiScale();
    style.margin = static_cast<int32_t>(scale * 5.0f);
    style.fontSize = labelFontSize();
    style.setContent(item->label());
    StretchImageBox* background = StretchImageBox::create();
    background->setMinimumCenterSize(FloatPair(16, 16));
    background->setImage(item->iconName());
    background->setMipmap(false);
    background->setInsets(2.0f);
    background->load();
    style.setBackground(background);
    if (item->routeType() == kTransitRoute) {
        marker->sizeLimits().minimumSize = FloatPair(scale * 24.0f, scale * 24.0f);
        style.textAreaSize = FloatPair(scale * 64.0f, scale * 32.0f);
    } else {
        marker->sizeLimits().minimumSize = FloatPair(scale * 22.0f, scale * 22.0f);
        style.textAreaSize = FloatPair(scale * 32.0f, scale * 32.0f);
    }
    marker->setHitMargin(kMarkerHitMargin);
    return owned(marker);
}

RouteResultMarker* createRouteResultMarkerFor(RouteResultItem* item) {
    MapRoutePlatformAbstraction* route = MapRoute::getInstance()->get();
    seam::MapRouteViewFactory* factory = route ? route->createViewFactory() : nullptr;
    if (!factory) {
        return nullptr;
    }
    seam::PlacedView* view = factory->createRouteResultMarker(item);
    factory->release();
    RouteResultMarker* marker = dynamic_cast<RouteResultMarker*>(view);
    if (view && !marker) {
        view->release();
    }
    return marker;
}

void registerMapOverlayTargets() {
    static EntryScroller scroller;
    static CoreInfoWindowControl windows;
    MapCoreViewHolder::install();
    TrafficRefreshService::install();
    mapViewParts.entryScroller.set(&scroller);
    mapViewParts.infoWindowControl.set(&windows);
}
