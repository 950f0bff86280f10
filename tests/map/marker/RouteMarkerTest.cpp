// Route markers: dragging a start or end point after a long press, the windows of points and steps and the
// detail screens their taps open, and the step labels' sizes within their limits.
#include "MarkerTestSupport.h"
#include "foundation/engine/PlatformAbstractionWin.h"
#include "map/box/UiStyle.h"

// Drives route markers through taps, long presses and drags and checks the effect on the point
// models, the info window, the overlay group and the recorded detail screens. showRoute() puts the
// start, the steps and the end into one group, whose selected marker follows the window. A drag
// needs its order kept: long press, drag offset, drag end. Tests that need the route factory
// install it with useRouteFactory() and take it out themselves at their end. The last tests check
// the size limits and the label boxes that result from them.
class RouteMarkerTest : public InfoWindowTest {
protected:
    void SetUp() override {
        InfoWindowTest::SetUp();
        _engine = new RecordingEngine();
        MapEngine::getInstance()->set(_engine);
        markerServices.routePoints.set(&_manager);
        _group = RouteOverlayGroup::create();
        // The fixture's own reference, so the group survives whatever a test does to the route;
        // TearDown releases it.
        _group->retain();
        MapViewEntryManager::instance()->registerEntry(_group);
        // Set before the markers are used, as they find the group through the manager.
        _manager.group = _group;
        MapRouteViewFactoryWin* factory = MapRouteViewFactoryWin::create();
        _start = static_cast<RouteSelectionPointMarker*>(factory->createStartMarker());
        _end = static_cast<RouteSelectionPointMarker*>(factory->createEndMarker());
        factory->release();
        _manager.start.name = L"출발지";
        _manager.end.name = L"도착지";
        _start->setCoordinate(nearCentre(-60, -60));
        _end->setCoordinate(nearCentre(60, 60));
        _start->setVisible(true);
        _end->setVisible(true);
    }
    void TearDown() override {
        // The shared services and the engine let go of the fixture's objects first; the markers
        // and the group are released only after the base fixture is taken down.
        markerServices.clear();
        MapEngine::getInstance()->set(nullptr);
        releaseAndClear(_engine);
        InfoWindowTest::TearDown();
        releaseAndClear(_start);
        releaseAndClear(_end);
        releaseAndClear(_group);
    }

    // The group lists the start, the steps and the end, as a shown route does.
    void showRoute(std::initializer_list<BaseObject*> steps) {
        OverlayList* list = OverlayList::create();
        list->append(_start);
        for (BaseObject* step : steps) {
            list->append(static_cast<MapViewEntry*>(step));
        }
        list->append(_end);
        _group->setOverlays(list);
        _group->setVisible(true);
    }
    RouteResultMarker* stepMarker(FakeStep* item, double dx, double dy) {
        // dx and dy count only for a marker without an item; with one they are ignored, which is
        // why callers pass 0, 0.
        RouteResultMarker* marker = item ? createRouteResultMarkerFor(item) : RouteResultMarker::create();
        if (item) {
            autorelease(marker);
        } else {
            marker->setCoordinate(nearCentre(dx, dy));
        }
        marker->setVisible(true);
        return marker;
    }
    FakeStep* step(const wchar_t* title, const wchar_t* label, double dx, double dy, int32_t type = 100) {
        FakeStep* s = new FakeStep(title, label, nearCentre(dx, dy), type);
        autorelease(s);
        return s;
    }
    int stepsListed() {
        int n = 0;
        // The overlays are checked on every pass because the group may have no list at all.
        for (int i = 0; _group->overlays() && i < _group->overlays()->count(); ++i) {
            // The comparison adds 1 for a step marker and 0 for the start and end, which have
            // another type.
            n += dynamic_cast<RouteResultMarker*>(_group->overlays()->at(i)) != nullptr;
        }
        return n;
    }
    void useRouteFactory() {
        // TearDown does not undo these registrations, so each test that calls this clears the
        // route part and the factory at its end.
        platformParts.routeViews.set(&MapRouteViewFactoryWin::make);
        MapRoutePlatformAbstractionWin* route = new MapRoutePlatformAbstractionWin();
        MapRoute::getInstance()->set(route);
        route->release();
    }

    FakeRouteManager _manager;
    RecordingEngine* _engine = nullptr;
    RouteOverlayGroup* _group = nullptr;
    RouteSelectionPointMarker* _start = nullptr;
    RouteSelectionPointMarker* _end = nullptr;
};

TEST_F(RouteMarkerTest, DraggingAPointCommitsItsPlaceAndAsksForARouteOnlyWhenBothAreSet) {
    useRouteFactory();
    showRoute(
        {stepMarker(step(L"좌회전", L"1", 0, 0), 0, 0), stepMarker(step(L"우회전", L"2", 20, 20), 0, 0)});
    ASSERT_EQ(stepsListed(), 2);
    EXPECT_EQ(_start->onTap(), 1);
    // Gives the window's opening time to finish before its visibility is checked.
    settle();
    EXPECT_TRUE(_window->isVisible());

    // The long press drops the name, the window, the steps and the line; the points stay.
    EXPECT_EQ(_start->onLongPress(), 1);
    EXPECT_EQ(_manager.clearedTitles, std::vector<int32_t>{kRoutePointStart});
    EXPECT_TRUE(_manager.start.name.empty());
    EXPECT_FALSE(_window->isVisible());
    EXPECT_EQ(stepsListed(), 0);
    EXPECT_TRUE(_start->isVisible());
    EXPECT_TRUE(_end->isVisible());

    // The end point is not set yet: the start moves, no search starts.
    CoordPoint before = _start->coordinate();
    _start->setDragOffset(Coordinate(40, 20, kCoordSystemCong));
    EXPECT_EQ(_start->onDragEnd(), 1);
    // Compared on the screen because the drag offset is in pixels while the marker stores a map
    // coordinate.
    Coordinate moved = screenOf(_start->coordinate()), was = screenOf(before);
    EXPECT_NEAR(moved.x - was.x, 40, 0.5);
    EXPECT_NEAR(moved.y - was.y, 20, 0.5);
    // The offset must be zero once it is part of the coordinate, or the marker would be drawn
    // shifted twice.
    EXPECT_EQ(_start->getDragOffset().x, 0);
    EXPECT_TRUE(_manager.start.set);
    // Only the start is set at this point, so a request may have been made but no search begun.
    EXPECT_EQ(_manager.searches, 0);

    // Both set: the end's drag starts the search.
    _end->onLongPress();
    _end->setDragOffset(Coordinate(-10, 0, kCoordSystemCong));
    _end->onDragEnd();
    EXPECT_TRUE(_manager.end.set);
    EXPECT_EQ(_manager.searches, 1);
    // Hiding a point marker unsets its point.
    _end->hide();
    EXPECT_FALSE(_manager.end.set);
    MapRoute::getInstance()->set(nullptr);
    platformParts.routeViews.clear();
}

TEST_F(RouteMarkerTest, WindowsOfPointsAndStepsOpenTheirDetailScreens) {
    useRouteFactory();
    FakeStep* item = step(L"강남대로 좌회전", L"1", 20, -20);
    RouteResultMarker* marker = stepMarker(item, 0, 0);
    showRoute({marker});

    EXPECT_EQ(marker->onTap(), 1);
    settle();
    EXPECT_TRUE(_window->isVisible());
    EXPECT_EQ(_group->selectedMarker(), marker);
    // The window shows the step's title, not the label \"1\" that is drawn on the marker.
    EXPECT_STREQ(static_cast<BasicString*>(_window->labelStyle().content)->c_str(), L"강남대로 좌회전");
    _window->onTap();
    ASSERT_EQ(_engine->stepDetails.size(), 1u);
    // The very item the marker was made for reaches the engine, so identity is compared, not text.
    EXPECT_EQ(_engine->stepDetails[0], item);
    EXPECT_TRUE(_engine->pointDetails.empty());
    EXPECT_EQ(findOverlayFor(_group, item), marker);
    EXPECT_EQ(findOverlayFor(_group, nullptr), nullptr);

    // Tapped while the step's window is still open: text and selection must change over to the end
    // point without a close in between.
    _end->onTap();
    EXPECT_STREQ(static_cast<BasicString*>(_window->labelStyle().content)->c_str(), L"도착지");
    EXPECT_EQ(_group->selectedMarker(), _end);
    _window->onTap();
    EXPECT_EQ(_engine->pointDetails, std::vector<int32_t>{kRoutePointEnd});

    // Closing the window clears the group's selection.
    MapCommandFacade::instance()->hideInfoWindows();
    EXPECT_EQ(_group->selectedMarker(), nullptr);
    MapRoute::getInstance()->set(nullptr);
    platformParts.routeViews.clear();
}

TEST_F(RouteMarkerTest, AStepWithoutItemIgnoresTapsAndItsWindowShowsNoText) {
    RouteResultMarker* bare = stepMarker(nullptr, 10, 10);
    showRoute({bare});
    // The tap still counts as handled, though nothing opens.
    EXPECT_EQ(bare->onTap(), 1);
    EXPECT_FALSE(_window->isVisible());

    // Shows the window directly, since a tap on this marker would not, to reach the source's path
    // for a missing item.
    RouteMarkerInfoWindowSource* source = RouteMarkerInfoWindowSource::create(_group, bare);
    MapCommandFacade::instance()->showInfoWindowFor(source, true);
    source->release();
    // The content is an empty string and not null, so it can be read like any other text.
    EXPECT_STREQ(static_cast<BasicString*>(_window->labelStyle().content)->c_str(), L"");
    _window->onTap();
    EXPECT_TRUE(_engine->stepDetails.empty());
    EXPECT_TRUE(_engine->pointDetails.empty());
}

TEST_F(RouteMarkerTest, TheCurrentLocationOpensNoWindowAndAParentlessDeselectStillHides) {
    // A route without steps still lists the start and the end.
    showRoute({});
    _manager.start.currentLocation = true;
    _start->onTap();
    EXPECT_FALSE(_window->isVisible());

    _end->onTap();
    settle();
    EXPECT_TRUE(_window->isVisible());
    _group->clearOverlays(); // the points lose their group
    // With no parent the marker cannot reach the window through its group, yet deselecting it must
    // still hide the window.
    EXPECT_EQ(_end->getParent(), nullptr);
    _end->onDeselected();
    EXPECT_FALSE(_window->isVisible());
}

TEST_F(RouteMarkerTest, TheWindowOfAClearedStepStaysSafeToUse) {
    useRouteFactory();
    RouteResultMarker* marker = stepMarker(step(L"직진", L"3", 0, 0), 0, 0);
    showRoute({marker});
    marker->onTap();
    // Done right after the tap, before settle(), so the window goes through its transition with a
    // marker that is no longer in the route.
    _group->clearOverlays(); // the step marker leaves the route
    settle();
    EXPECT_NO_FATAL_FAILURE(MapCommandFacade::instance()->hideInfoWindows());
    EXPECT_EQ(_group->selectedMarker(), nullptr);
    MapRoute::getInstance()->set(nullptr);
    platformParts.routeViews.clear();
}

TEST(SizeLimitsTest, ClampRaisesToTheMinimumThenLowersToTheMaximum) {
    // An undefined value on a side means no limit there.
    const FloatPair none(kUndefinedCoordValue, kUndefinedCoordValue);
    struct Case {
        FloatPair minimum, maximum, size, expected;
    } cases[] = {
        {none, none, {13, 7}, {13, 7}},           {{22, 22}, none, {13, 30}, {22, 30}},
        {none, {20, 20}, {35, 10}, {20, 10}},     {{10, 10}, {40, 40}, {25, 25}, {25, 25}},
        {{50, 50}, {30, 30}, {10, 10}, {30, 30}}, // a minimum above the maximum yields the maximum
    };
    // Width and height are limited separately: a minimum of 22x22 turns 13x30 into 22x30. With
    // minimum 50 and maximum 30, a 10 is first raised to 50 and then lowered to 30.
    for (const Case& c : cases) {
        SizeLimits limits;
        limits.minimumSize = c.minimum;
        limits.maximumSize = c.maximum;
        FloatPair out = limits.clamp(c.size);
        EXPECT_EQ(out.first, c.expected.first) << c.size.first << "x" << c.size.second;
        EXPECT_EQ(out.second, c.expected.second) << c.size.first << "x" << c.size.second;
    }
}

// The box is the text plus a margin on both sides, raised to the minimum of its route type. For
// example, a text 8 wide with a margin of 3 needs 14, which becomes 22 for type 100 at a scale of
// 1.
TEST_F(RouteMarkerTest, StepLabelsAreTheTextPlusMarginsWithinTheirLimits) {
    useRouteFactory();
    struct Case {
        const wchar_t* label;
        int32_t routeType;
        bool dropLimits;
    } cases[] = {{L"1", 100, false}, {L"1", 200, false}, {L"12", 100, true}, {L"환승 3", 200, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.routeType << (c.dropLimits ? " no limits" : ""));
        RouteResultMarker* marker = stepMarker(step(L"단계", c.label, 0, 0, c.routeType), 0, 0);
        if (c.dropLimits) {
            // Default limits restrict nothing, so the expected minimum below is 0.
            marker->sizeLimits() = SizeLimits();
        }
        // The label must be laid out again after the limits changed, or the sizes read below would
        // be those of the old limits.
        marker->setNeedsLayout();
        TextLabelStyle& style = marker->labelStyle();
        float m = static_cast<float>(style.margin);
        FloatPair text = style.contentSize;
        // Rules out an unmeasured text, with which the box checks would say little about the
        // label.
        EXPECT_GT(text.first, 0);
        FloatPair box = static_cast<ImageBox*>(style.background)->explicitSize();
        // Type 200 has the larger minimum, 24 against 22, both multiplied by the display scale.
        float minimum = c.dropLimits ? 0 : (c.routeType == 200 ? 24.0f : 22.0f) * uiScale();
        EXPECT_FLOAT_EQ(box.first, std::max(text.first + 2 * m, minimum));
        EXPECT_FLOAT_EQ(box.second, std::max(text.second + 2 * m, minimum));
        if (!c.dropLimits && text.first + 2 * m < minimum) {
            EXPECT_FLOAT_EQ(box.first, minimum); // a narrow number gets exactly the minimum box
        }
    }
    MapRoute::getInstance()->set(nullptr);
    platformParts.routeViews.clear();
}
