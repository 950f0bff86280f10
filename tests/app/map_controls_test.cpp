// The map program's zoom buttons and result arrows: the zoom steps by level (snapping a scale between two
// levels), the buttons' places on either edge, and the arrows stepping through a search's results and a car
// route's points and steps against the stand-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/MapControls.h"
#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/BasicString.h"
#include "foundation/engine/BusyIndicatorHolder.h"
#include "foundation/engine/MapViewHost.h"
#include "map/camera/MapCamera.h"
#include "map/camera/ViewConfiguration.h"
#include "map/control/InfoPanelMessage.h"
#include "map/layer/LayerRegistry.h"
#include "map/marker/RouteMarkers.h"
#include "map/view/MapViewManager.h"
#include "platform/text.h"
#include "screens/common/PageHelpers.h"
#include "services/route/RouteManager.h"
#include "services/search/SearchManager.h"
#include "standin/StandinProcess.h"

#include "MapViewServices.h"
#include "MapViewSession.h"
#include "engine_on_standin.h"
#include "ui_harness.h"

namespace {

constexpr int kWidth = 480, kHeight = 696;

// One listener serves both managers: the search test registers it through setListener and the
// route test through setOwner. It counts an end whatever the success flag says, so a failed search
// also ends the wait, and the tests assert the results themselves afterwards.
class Listener : public SearchListener {
public:
    void onSearchDone(BaseObject*, bool) override { ++done; }
    int done = 0;
};

class MapControls : public testengine::EngineOnStandin {
protected:
    // The engine is started once for the whole suite, so the managers' state outlives a test and
    // TearDown has to put it back.
    static void SetUpTestSuite() { startEngineOnStandin(kWidth, kHeight); }
    // The busy indicator has to go first, while the listener is still attached. The managers are
    // singletons and hold a pointer to this fixture's listener, so both are detached before the
    // fixture is destroyed. Search, mode and shown message are then reset for the next test.
    void TearDown() override {
        pumpUntil([] { return !BusyIndicatorHolder::instance()->isShown(); });
        SearchManager::instance()->setListener(nullptr);
        RouteManager::instance()->setOwner(nullptr);
        SearchManager::instance()->clearSearch();
        setMapMode(kMapModeNone);
        InfoPanelMessage::clearShownForTest();
        renewGlobalAutoreleasePool();
    }
    static bool pumpUntil(const std::function<bool()>& done) { return testengine::tickUntil(host, done); }
    // Sets the global mode before telling the two managers, so that both find the new mode already
    // in place when they are called.
    static void mode(int32_t m) {
        setMapMode(m);
        SearchManager::instance()->onMapModeChanged(m);
        RouteManager::instance()->onMapModeChanged(m);
    }

    Listener listener;
};

TEST_F(MapControls, ZoomStepsOneLevelAndSnapsAScaleBetweenLevelsFirst) {
    AutoreleasePoolScope pool;
    // Button 0 raises the scale and button 1 lowers it. On a level the step doubles or halves:
    // 0.25 goes to 0.5 or 0.125. Between levels it stops at the neighbouring one: 0.3 goes up to
    // 0.5, not 0.6, and down to 0.25, not 0.15.
    struct Case {
        float scale;
        int32_t index;
        float expected;
    } cases[] = {
        {0.25f, 0, 0.5f}, {0.25f, 1, 0.125f}, {0.3f, 0, 0.5f}, {0.3f, 1, 0.25f}, {0.5f, 0, 1.0f},
    };
    MapViewpoint* target = MapCamera::instance()->target();
    for (const Case& c : cases) {
        target->setScale(c.scale);
        ZoomButton* button = ZoomButton::create(c.index);
        EXPECT_EQ(button->onTouchDown(), 1);
        EXPECT_FLOAT_EQ(target->getScale(), c.expected) << c.scale << " button " << c.index;
    }
    target->setScale(0.25f);
    EXPECT_EQ(ZoomButton::create(2)->onTouchDown(), 1); // the third button does nothing
    EXPECT_FLOAT_EQ(target->getScale(), 0.25f);
}

TEST_F(MapControls, TheZoomButtonsKeepTheirPlacesOnEitherEdgeAndMoveWithoutBeingMadeAnew) {
    AutoreleasePoolScope pool;
    MapControlFactory factory;
    ZoomControl* control = factory.createZoomControl(kZoomSideRight);
    ZoomButton* in = control->zoomInButton(kZoomSideRight);
    ZoomButton* out = control->zoomOutButton(kZoomSideRight);
    tick(3); // the images load
    // w and h are the size the buttons are expected to have once their images are in; W and H are
    // the view's size, from which the right-hand places are measured.
    float w = 51, h = 52, H = ViewConfiguration::instance()->height(),
          W = ViewConfiguration::instance()->width();
    auto frame = [](ZoomButton* b) {
        Rect r = b->computeFrame();
        return std::vector<float>{r.x(), r.y(), r.width(), r.height()};
    };
    // In a view of 480 by 696 the first button would stand at x = 480 - 51 - 16 = 413 and y = 696
    // - 52 - 56 = 588, the second at the same x and y = 696 - 52 - 148 = 496.
    EXPECT_EQ(frame(in), (std::vector<float>{W - w - 16, H - h - 56, w, h}));
    EXPECT_EQ(frame(out), (std::vector<float>{W - w - 16, H - h - (h + 96), w, h}));
    control->setSide(kZoomSideLeft);
    // The same pointer comes back after the move, even when asked for by the former side, so
    // pointers taken before setSide stay good. The margin of 16 now counts from the left edge.
    EXPECT_EQ(control->zoomInButton(kZoomSideRight), in);
    EXPECT_EQ(in->computeFrame().x(), 16);
    EXPECT_EQ(out->computeFrame().x(), 16);
    EXPECT_TRUE(control->thirdButton()->computeFrame().isEmpty());
    SearchItemNavControl* nav = factory.createSearchItemNavControl();
    EXPECT_EQ(nav->previousButton()->computeFrame().x(), 13);
    EXPECT_EQ(nav->nextButton()->computeFrame().x(), 119);
    EXPECT_EQ(nav->nextButton()->computeFrame().y(), 46);
    // Both controls came from the factory and are released here by hand. The buttons were borrowed
    // from them and get no release of their own.
    nav->release();
    control->release();
}

TEST_F(MapControls, TheArrowsStepThroughTheResultsRoundTheirEnds) {
    mode(kMapModeSearch);
    // The listener has to be in place before the search starts, or its end could go uncounted and
    // the wait below would fail.
    SearchManager::instance()->setListener(&listener);
    SearchManager::instance()->searchWithKeyword(BasicString::create(L"시청"));
    ASSERT_TRUE(pumpUntil([&] { return listener.done > 0; }));
    tick(30);
    SearchResultItemList* items = currentSearchResults();
    ASSERT_TRUE(items && items->count() >= 3);
    const int32_t n = items->count();
    // Finds the selected result by identity, not by content. A selection outside the list gives
    // -1, which matches none of the expected indices.
    auto selectedIndex = [&] {
        for (int32_t i = 0; i < n; ++i) {
            if (items->item(i) == selectedEntryObject()) {
                return i;
            }
        }
        return -1;
    };
    ASSERT_EQ(selectedIndex(), 0); // the search opens its first result
    std::vector<int32_t> seen;
    // Takes n steps from index 0, so the last one has to wrap. With three results the indices seen
    // are 1, 2, 0.
    for (int32_t i = 0; i < n; ++i) {
        stepSearchResult(true);
        tick();
        seen.push_back(selectedIndex());
    }
    std::vector<int32_t> expected;
    for (int32_t i = 1; i <= n; ++i) {
        expected.push_back(i % n);
    }
    EXPECT_EQ(seen, expected); // after the last comes the first
    // The loop above ended on index 0, so this step back crosses the front of the list.
    stepSearchResult(false);
    tick();
    EXPECT_EQ(selectedIndex(), n - 1); // before the first comes the last
}

TEST_F(MapControls, TheArrowsWalkARouteFromItsStartThroughItsStepsToItsEndAndRound) {
    mode(kMapModeCarRoute);
    RouteManager* routes = RouteManager::instance();
    routes->setOwner(&listener);
    routes->setPointCoordinate(kPointKindStart, CoordPoint(499717, 1116572, kCoordSystemWcong));
    routes->setPointTitle(kPointKindStart, BasicString::create(L"서울역"));
    routes->setPointCoordinate(kPointKindEnd, CoordPoint(511217, 1122572, kCoordSystemWcong));
    routes->setPointTitle(kPointKindEnd, BasicString::create(L"청계천"));
    routes->startIfReady();
    ASSERT_TRUE(pumpUntil([&] { return listener.done > 0; }));
    tick(30);
    RouteResultItemList* steps = currentRouteRequest() ? currentRouteRequest()->steps() : nullptr;
    ASSERT_TRUE(steps && steps->count() >= 2);
    const int32_t n = steps->count();
    // Where the selection stands: "S", the step's number, or "E".
    auto where = [&]() -> std::string {
        for (int32_t kind : {kPointKindStart, kPointKindEnd}) {
            MapOverlay* point = routePointEntry(kind);
            if (point && point == selectedRouteEntry()) {
                return kind == kPointKindStart ? "S" : "E";
            }
        }
        // A step's marker is matched by isEqual on its item, whereas the end points above are
        // matched by pointer. The cast gives null for an empty selection or another kind of entry,
        // which then reads as "-". Of two equal steps the first one's number is given.
        auto* marker = dynamic_cast<RouteMarker*>(selectedRouteEntry());
        if (marker && marker->item()) {
            for (int32_t i = 0; i < n; ++i) {
                if (steps->item(i)->isEqual(marker->item())) {
                    return std::to_string(i + 1);
                }
            }
        }
        return "-";
    };
    std::vector<std::string> seen, expected;
    // The first step brings the selection onto the route. The n + 2 steps after it equal the
    // cycle's length, so the walk visits all of it and returns to where it began.
    stepRouteItem(true);
    tick();
    seen.push_back(where());
    for (int32_t i = 0; i < n + 2; ++i) {
        stepRouteItem(true);
        tick();
        seen.push_back(where());
    }
    // From wherever the route left the selection, forwards runs on round the cycle S, 1..n, E, S.
    std::vector<std::string> cycle{"S"};
    for (int32_t i = 1; i <= n; ++i) {
        cycle.push_back(std::to_string(i));
    }
    cycle.push_back("E");
    // A selection that read "-" is not in the cycle, so the assertion below stops the test and
    // prints the whole walk.
    auto at = std::find(cycle.begin(), cycle.end(), seen[0]);
    std::string all;
    for (const auto& s : seen) {
        all += s + " ";
    }
    ASSERT_NE(at, cycle.end()) << all;
    size_t k = static_cast<size_t>(at - cycle.begin());
    for (size_t i = 0; i < seen.size(); ++i) {
        // With three steps the cycle is S 1 2 3 E. If the first reading is "2", k is 2 and the six
        // expected readings are 2 3 E S 1 2.
        expected.push_back(cycle[(k + i) % cycle.size()]);
    }
    EXPECT_EQ(seen, expected);
    // And backwards from the start comes the end.
    while (where() != "S") {
        stepRouteItem(true);
        tick();
    }
    stepRouteItem(false);
    tick();
    EXPECT_EQ(where(), "E");
}

} // namespace
