/*
 * Lays sample overlays over the map using the engine's own markers, groups and controls. show()
 * turns pixel offsets from the camera target's centre into map coordinates, so the layout fits the
 * zoom level at the time of the call. Small local models supply the data: DemoRoutePoints answers
 * for the start and end points, and a DemoStep for each numbered step. Groups and the walker
 * button are registered with the entry manager, so the engine must be set up before show() is
 * called. The DemoOverlays object owns the point models and has to outlive their use.
 */
#include "MapViewDemo.h"

#include "foundation/core/BasicString.h"
#include <string>

#include "foundation/core/AutoreleasePool.h"
#include "map/box/ImageBox.h"
#include "map/camera/MapCamera.h"
#include "map/camera/MapViewpoint.h"
#include "map/control/EngineControls.h"
#include "map/control/InfoPanelMessage.h"
#include "map/entry/MapViewEntryManager.h"
#include "map/factory/PanoramaViews.h"
#include "map/factory/ViewFactoriesWin.h"
#include "map/factory/ViewHelpers.h"
#include "map/marker/MarkerRoles.h"
#include "map/marker/PointMarkers.h"
#include "map/marker/RouteMarkers.h"
#include "map/overlay/MapCoreViewHolder.h"
#include "map/overlay/MapOverlay.h"
#include "map/overlay/OverlayList.h"
#include "map/overlay/PolylineOverlay.h"
#include "map/overlay/RouteLine.h"
#include "map/overlay/RouteOverlayGroup.h"

namespace mapview {

namespace {

// Image ids of the engine's image table.
constexpr int kSearchPin = 1200, kSearchPinDrop = 1201, kSearchPinShadow = 1202;

// Positive dx is east and positive dy is north. At scale 0.5 a pixel is 1.25 / 0.5 = 2.5 units, so
// (60, -170) lands 150 units east and 425 south of the centre. It measures from the camera's
// target, not the displayed view, so during an animation the result fits the view being moved to.
CoordPoint offsetFromCentre(double dxPixels, double dyPixels) {
    MapViewpoint* target = MapCamera::instance()->target();
    double unitsPerPixel = 1.25 / target->getScale();
    CoordPoint c = target->getCenter();
    return CoordPoint(c.x + dxPixels * unitsPerPixel, c.y + dyPixels * unitsPerPixel, kCoordSystemWcong);
}

// Each image slot gets its own box: the normal pin, the one for the drop animation and the shadow.
// The pin comes back placed and visible, so the caller only has to add it to a list.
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

// The route's two points as the route manager would keep them.
class DemoPoint : public RoutePointModel {
public:
    // The title is copied, so the caller's string need not outlive the point.
    explicit DemoPoint(const wchar_t* title) : _title(title) {}
    BasicString* title() override { return BasicString::create(_title.c_str()); }
    CoordPoint coordinate() override { return place; }
    bool isSet() override { return set; }
    void setSet(bool s) override { set = s; }
    bool isCurrentLocation() override { return false; }

    // Holds no useful position until routePoint writes it, which happens before the marker is
    // updated from this model.
    CoordPoint place;
    bool set = true;

private:
    std::wstring _title;
};

} // namespace

// Stands outside the unnamed namespace because DemoOverlays, declared in the header, has a member
// of this type.
class DemoRoutePoints : public RoutePointEditor {
public:
    // Keeps a reference to the caller's pointer, not its value: the editor is made before the
    // route group exists, and routeOverlayGroup() must return the group that show() assigns later.
    explicit DemoRoutePoints(RouteOverlayGroup*& route) : m_route(route) {}
    // Any kind other than start or end gives null. The models are members, so the pointers stay
    // valid as long as this object.
    RoutePointModel* pointModel(int32_t kind) override {
        return kind == kRoutePointStart ? &start : kind == kRoutePointEnd ? &end : nullptr;
    }
    // The sample route is fixed, so the editing calls do nothing.
    void clearPointTitle(int32_t) override {}
    void startIfBothSet() override {}
    RouteOverlayGroup* routeOverlayGroup() override { return m_route; }

    DemoPoint start{L"서울역"};
    DemoPoint end{L"광화문"};

private:
    RouteOverlayGroup*& m_route;
};

namespace {

// A car route step: its number on the blue step box.
class DemoStep : public RouteResultItem {
public:
    DemoStep(const wchar_t* title, int number, const CoordPoint& at) : _title(title), _at(at) {
        _label = std::to_wstring(number);
    }
    BasicString* title() override { return BasicString::create(_title.c_str()); }
    BasicString* label() override { return BasicString::create(_label.c_str()); }
    BasicString* iconName() override { return BasicString::create(L"res:22013"); }
    CoordPoint coordinate() override { return _at; }
    int32_t routeType() override { return 100; }

private:
    std::wstring _title;
    std::wstring _label;
    CoordPoint _at;
};

// The marker's kind picks the model, so it must be start or end. The place is stored first because
// updateFromModel works from the model. The creating reference goes to the autorelease pool, so
// the caller should add the marker to a list at once.
MapViewEntry* routePoint(DemoRoutePoints& points, seam::PlacedView* made, const CoordPoint& at) {
    RouteSelectionPointMarker* marker = static_cast<RouteSelectionPointMarker*>(made);
    autorelease(marker);
    static_cast<DemoPoint*>(points.pointModel(marker->kind()))->place = at;
    marker->updateFromModel();
    marker->alignAnchor();
    marker->setVisible(true);
    return marker;
}

} // namespace

DemoOverlays::DemoOverlays() : m_routePoints(std::make_unique<DemoRoutePoints>(m_route)) {}

// Defined here, where DemoRoutePoints is a complete type, as the unique_ptr needs in order to
// delete it.
DemoOverlays::~DemoOverlays() = default;

void DemoOverlays::show() {
    // The route: a line of a dozen segments (two batches) from the south-west to the north-east.
    m_route = RouteOverlayGroup::create();
    // m_route is still handed out through routeOverlayGroup() after show() returns, so the group
    // needs a reference that outlasts the current autorelease pool.
    m_route->retain();
    MapViewEntryManager::instance()->registerEntry(m_route);
    RouteLine* line = RouteLine::create();
    const double path[][2] = {{-170, -260}, {-150, -200}, {-110, -180}, {-90, -120}, {-40, -100},
                              {-20, -40},   {30, -20},    {50, 40},     {90, 60},    {110, 120},
                              {150, 150},   {160, 210},   {170, 260}};
    for (const auto& p : path) {
        line->append(offsetFromCentre(p[0], p[1]));
    }
    // Only the raw pointer is handed over; m_routePoints keeps ownership.
    markerServices.routePoints.set(m_routePoints.get());
    MapRouteViewFactoryWin* routeViews = MapRouteViewFactoryWin::create();
    OverlayList* routeMarkers = OverlayList::create();
    routeMarkers->append(routePoint(*m_routePoints, routeViews->createStartMarker(), line->points().front()));
    // Numbered steps at the route's turns.
    const wchar_t* turns[] = {L"한강대로 우회전", L"숭례문 교차로 좌회전", L"세종대로 직진"};
    // Indexes into the 13 points of the path: 3, 6 and 9 are the offsets (-90, -120), (30, -20)
    // and (110, 120). They must stay below the number of points if the path is shortened.
    const int stepPoints[] = {3, 6, 9};
    RouteResultMarker* selectedStep = nullptr;
    for (int i = 0; i < 3; ++i) {
        DemoStep* item = new DemoStep(turns[i], i + 1, line->points()[stepPoints[i]]);
        // The creating references of the item and of its marker both go to the autorelease pool,
        // so the loop has no release calls.
        autorelease(item);
        RouteResultMarker* step = static_cast<RouteResultMarker*>(routeViews->createRouteResultMarker(item));
        autorelease(step);
        step->setNeedsLayout();
        step->alignAnchor();
        step->setVisible(true);
        routeMarkers->append(step);
        // Keeps the marker of i == 1, the step numbered 2 at (30, -20), for the tap further down.
        selectedStep = i == 1 ? step : selectedStep;
    }
    routeMarkers->append(routePoint(*m_routePoints, routeViews->createEndMarker(), line->points().back()));
    // The factory is needed only until the end marker is made.
    routeViews->release();
    m_route->setOverlays(routeMarkers);
    m_route->polyline()->setPoints(line);
    m_route->setVisible(true);
    m_route->setNeedsLayout();

    // Search results: the first one selected, drawn over the others.
    m_pins = MapOverlayGroup::create();
    m_pins->retain();
    MapViewEntryManager::instance()->registerEntry(m_pins);
    OverlayList* pins = OverlayList::create();
    const double spots[][2] = {{-120, 60}, {-60, 150}, {80, -90}, {140, -40}, {-150, -60}};
    for (const auto& s : spots) {
        PinMarker* pin = searchPin(offsetFromCentre(s[0], s[1]));
        pins->append(pin);
    }
    m_pins->setOverlays(pins);
    m_pins->setVisible(true);

    // The second step's window is open over its label.
    selectedStep->onTap();

    // The handset's position, pulsing.
    if (LocationMarker* location =
            dynamic_cast<LocationMarker*>(MapCoreViewHolder::instance()->locationMarker())) {
        // Reached only when the holder has a LocationMarker; with a host whose core views make
        // none, this part is skipped.
        location->setCoordinate(offsetFromCentre(60, -170));
        location->alignAnchor();
        location->setPulsing(true);
        location->setVisible(true);
    }

    // The walker button on the right.
    WalkerControl* walker = createWalkerControlView();
    MapViewEntryManager::instance()->registerEntry(walker);
    walker->setVisible(true);
    walker->button()->setNeedsLayout();
    // Gives up the creating reference after the last use of walker here.
    walker->release();

    // The text speaks of five results, matching the five entries of spots; change the two
    // together.
    InfoPanelMessage* message =
        createInfoPanelMessage(BasicString::create(L"\"카페\" 검색 결과 5건"), kInfoPanelTop);
    message->addDismissNotification(20);
    message->show();
}

} // namespace mapview
