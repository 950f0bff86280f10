#include "MapViewDemo.h"

#include "foundation/core/BasicString.h"
#include "map/box/ImageBox.h"
#include "map/camera/MapCamera.h"
#include "map/camera/MapViewpoint.h"
#include "map/control/InfoPanelMessage.h"
#include "map/entry/MapViewEntryManager.h"
#include "map/factory/ViewHelpers.h"
#include "map/overlay/MapOverlay.h"
#include "map/overlay/OverlayList.h"
#include "map/overlay/PolylineOverlay.h"
#include "map/overlay/RouteLine.h"
#include "map/overlay/RouteOverlayGroup.h"

namespace mapview {

namespace {

// Image ids of the engine's image table.
constexpr int kSearchPin = 1200, kSearchPinDrop = 1201, kSearchPinShadow = 1202;
constexpr int kRouteStart = 1300, kRouteStartSelected = 1301, kRouteEnd = 1302, kRouteEndSelected = 1303;

MapOverlayGroup* gPins = nullptr;
RouteOverlayGroup* gRoute = nullptr;

CoordPoint offsetFromCentre(double dxPixels, double dyPixels) {
    MapViewpoint* target = MapCamera::instance()->target();
    double unitsPerPixel = 1.25 / target->getScale();
    CoordPoint c = target->getCenter();
    return CoordPoint(c.x + dxPixels * unitsPerPixel, c.y + dyPixels * unitsPerPixel, kCoordSystemWcong);
}

PinMarker* searchPin(const CoordPoint& at) {
    PinMarker* pin = PinMarker::create();
    pin->images().set(ImageBox::createForImageId(kSearchPin), kEntryImageNormal);
    pin->images().set(ImageBox::createForImageId(kSearchPinDrop), kEntryImageAnimating);
    pin->images().set(ImageBox::createForImageId(kSearchPinShadow), kEntryImageShadow);
    pin->setHitMargin(12.0f);
    pin->setCoordinate(at);
    pin->alignAnchor();
    pin->setVisible(true);
    return pin;
}

ImageMarker* routePoint(const CoordPoint& at, int image, int selected) {
    ImageMarker* marker = ImageMarker::create();
    marker->images().set(ImageBox::createForImageId(image), kEntryImageNormal);
    marker->images().set(ImageBox::createForImageId(selected), kEntryImageSelected);
    ImageBox* shadow = createPinImageBox();
    shadow->setScale(0.7f);
    marker->images().set(shadow, kEntryImageShadow);
    marker->setSelectable(true);
    marker->setZOrder(3.0f);
    marker->setHitMargin(12.0f);
    marker->setCoordinate(at);
    marker->alignAnchor();
    marker->setVisible(true);
    return marker;
}

} // namespace

void showDemoOverlays() {
    // The route: a line of a dozen segments (two batches) from the south-west to the north-east.
    gRoute = RouteOverlayGroup::create();
    gRoute->retain();
    MapViewEntryManager::instance()->registerEntry(gRoute);
    RouteLine* line = RouteLine::create();
    const double path[][2] = {{-170, -260}, {-150, -200}, {-110, -180}, {-90, -120}, {-40, -100},
                              {-20, -40},   {30, -20},    {50, 40},     {90, 60},    {110, 120},
                              {150, 150},   {160, 210},   {170, 260}};
    for (const auto& p : path) {
        line->append(offsetFromCentre(p[0], p[1]));
    }
    OverlayList* routeMarkers = OverlayList::create();
    routeMarkers->append(routePoint(line->points().front(), kRouteStart, kRouteStartSelected));
    routeMarkers->append(routePoint(line->points().back(), kRouteEnd, kRouteEndSelected));
    gRoute->setOverlays(routeMarkers);
    gRoute->polyline()->setPoints(line);
    gRoute->setVisible(true);
    gRoute->setNeedsLayout();

    // Search results: the first one selected, drawn over the others.
    gPins = MapOverlayGroup::create();
    gPins->retain();
    MapViewEntryManager::instance()->registerEntry(gPins);
    OverlayList* pins = OverlayList::create();
    const double spots[][2] = {{-120, 60}, {-60, 150}, {80, -90}, {140, -40}, {-150, -60}};
    for (const auto& s : spots) {
        PinMarker* pin = searchPin(offsetFromCentre(s[0], s[1]));
        pins->append(pin);
    }
    PinMarker* first = static_cast<PinMarker*>(pins->at(0));
    first->setSelectable(true);
    first->setSelected(true);
    gPins->setOverlays(pins);
    gPins->setVisible(true);

    InfoPanelMessage* message =
        createInfoPanelMessage(BasicString::create(L"\"카페\" 검색 결과 5건"), kInfoPanelTop);
    message->addDismissNotification(20);
    message->show();
}

} // namespace mapview
