// Searches and routes on the map, end to end: the engine headless against the stand-in (engine_on_standin.h)
// as the map program attaches it, the search and route managers driven as its screens drive them, every
// answer from the stand-in's world; what the search and the route tests share.
#pragma once

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/BasicString.h"
#include "foundation/engine/BusyIndicatorHolder.h"
#include "foundation/engine/JoinPath.h"
#include "foundation/store/RouteHistory.h"
#include "foundation/store/StorePlatform.h"
#include "foundation/store/WordHistory.h"
#include "map/camera/MapCamera.h"
#include "map/camera/ViewConversions.h"
#include "map/control/InfoPanelMessage.h"
#include "map/infowindow/InfoWindow.h"
#include "map/overlay/MapCoreViewHolder.h"
#include "map/view/MapViewManager.h"
#include "platform/text.h"
#include "services/route/RouteManager.h"
#include "services/search/SearchManager.h"

#include "engine_on_standin.h"

namespace searchroute {

inline std::string text(BasicString* s) {
    return s && s->c_str() ? platform::toUtf8(s->c_str()) : std::string();
}

// Callers hand the result straight on and do not release it.
inline BasicString* str(const wchar_t* s) {
    return BasicString::create(s);
}

// The application's busy indicator: the managers gate new searches on it.
class Busy : public BusyIndicatorDelegate {
public:
    // Draws nothing; the counts let a test see how often a search raised the indicator, by
    // comparing them before and after.
    void show(uintptr_t) override { ++shows; }
    void hide(uintptr_t) override { ++hides; }
    int shows = 0, hides = 0;
};

// Records the end of each search in two parallel lists: senders[i] ended with oks[i]. The senders
// are not retained, so they serve for comparison with a request held elsewhere.
class Listener : public SearchListener {
public:
    void onSearchDone(BaseObject* sender, bool ok) override {
        senders.push_back(sender);
        oks.push_back(ok);
    }
    std::vector<BaseObject*> senders;
    std::vector<bool> oks;
};

// Plays a page's text box. Each write also stores the flag of that moment, so writtenByProgram[i]
// tells whether write i came while the program had announced its own change.
class Field : public RouteEditField {
public:
    std::wstring fieldText() override { return value; }
    void setFieldText(const wchar_t* t) override {
        // Null is taken as empty text, because a wstring cannot be assigned from a null pointer.
        value = t ? t : L"";
        writtenByProgram.push_back(programmatic);
    }
    void setProgrammaticChange(bool flag) override { programmatic = flag; }
    std::wstring value;
    bool programmatic = false;
    std::vector<bool> writtenByProgram;
};

} // namespace searchroute

using namespace searchroute;

// The test framework makes a new object for each test, so both listeners start empty, while the
// static members and the manager singletons carry over from one test to the next.
class SearchRouteTest : public testengine::EngineOnStandin {
protected:
    static void SetUpTestSuite() {
        startEngineOnStandin(kWidth, kHeight);
        // A fatal assertion leaves just the function it stands in, so a failed start has to be
        // noticed here before the engine is used.
        if (HasFatalFailure()) {
            return;
        }
        // What the program installs at start, before the managers open their history.
        std::filesystem::path history = store::nativePath(
            joinPath(store::documentDirectory(), BasicString::create(L"map/data/history.db")));
        // copy_file() does not make folders, so the path has to exist first.
        std::filesystem::create_directories(history.parent_path());
        // Replaces a database left by an earlier run; without the overwrite option an existing
        // file would make the copy throw.
        std::filesystem::copy_file(std::string(KIVO_TEST_DB_TEMPLATE_DIR) + "/history.db", history,
                                   std::filesystem::copy_options::overwrite_existing);
        busy = new Busy();
        BusyIndicatorHolder::instance()->setDelegate(busy);
        // Read before any test has moved the camera, so that SetUp() can bring each test back to
        // the same view.
        startCentre = MapCamera::instance()->target()->getCenter();
        startLevel = MapCamera::instance()->target()->getLevel();
    }

    static void TearDownTestSuite() {
        // Detached before the release, so that the holder cannot call an indicator that is gone.
        BusyIndicatorHolder::instance()->setDelegate(nullptr);
        releaseAndClear(busy);
        stopEngineOnStandin();
    }

    void SetUp() override {
        // Without the reset, requests logged by the test before would count in this one.
        ASSERT_TRUE(standin->reset());
        search()->setListener(&listener);
        routes()->setOwner(&routeListener);
        MapCamera* camera = MapCamera::instance();
        camera->target()->setCenter(startCentre);
        camera->setLevel(startLevel);
        // The camera on display is set equal to its target, which leaves no movement to run from
        // the old view to this one.
        camera->displayed()->assign(*camera->target());
        tick(3);
    }

    void TearDown() override {
        // Whatever is still in flight ends first, so that nothing of this test reaches the next.
        pumpUntil([] { return !BusyIndicatorHolder::instance()->isShown(); });
        tick(20);
        // The listeners go before anything is cleared, so that the clearing below cannot report to
        // objects that end with this test.
        search()->setListener(nullptr);
        routes()->setOwner(nullptr);
        routes()->setStartPage(nullptr);
        routes()->setEndPage(nullptr);
        search()->clearSearch();
        search()->setAroundRequest(nullptr);
        for (RouteType type : {kRouteTypeCar, kRouteTypeTransit}) {
            routes()->requestFor(type)->resetAll();
        }
        // The qualified name runs the base class's clearRoute() itself and bypasses any override
        // of it in RouteManager.
        routes()->MapRouteController::clearRoute();
        for (int32_t kind : {kPointKindStart, kPointKindEnd}) {
            // The set flag and the coordinate are separate, so both are cleared; a flag left up
            // would make the next test start with a point already placed.
            routes()->routeModel()->pointFor(kind)->setSet(false);
            routes()->routeModel()->pointFor(kind)->setCoordinate(invalidRoutePoint());
        }
        // Comes after the results and points are gone, so the managers find nothing to carry over
        // into the new mode.
        mode(kMapModeNone);
        InfoPanelMessage::clearShownForTest();
        // Last, because objects let go above may still be waiting in the pool.
        renewGlobalAutoreleasePool();
    }

    static SearchManager* search() { return SearchManager::instance(); }
    static RouteManager* routes() { return RouteManager::instance(); }
    static SearchOverlayGroup* pins() { return searchOverlayGroup(); }

    // What the main frame does on a change of the map mode.
    static void mode(int32_t m) {
        // The mode is stored before the managers are told, so one that asks for it in its handler
        // sees the new value.
        setMapMode(m);
        search()->onMapModeChanged(m);
        routes()->onMapModeChanged(m);
        MapCommandFacade::instance()->hideInfoWindows();
    }

    static bool pumpUntil(const std::function<bool()>& done) { return testengine::tickUntil(host, done); }

    // Runs a keyword search to its end (the busy indicator gone and the animations run out).
    bool searchFor(const wchar_t* keyword) {
        // Counted before the start, so an older answer cannot end the wait: with one sender
        // recorded, the wait needs a second.
        size_t told = listener.senders.size();
        search()->searchWithKeyword(str(keyword));
        bool done = pumpUntil([&] { return listener.senders.size() > told; });
        tick(60);
        return done;
    }

    // Searches between two fixed points, with the kind of route taken from the mode. True means
    // the listener was told, which also happens for a failed search, so a test has to check
    // succeeded() itself.
    bool routeBetween(int32_t routeMode) {
        mode(routeMode);
        routes()->setPointCoordinate(kPointKindStart, CoordPoint(499717, 1116572, kCoordSystemWcong));
        routes()->setPointTitle(kPointKindStart, str(L"서울역"));
        routes()->setPointCoordinate(kPointKindEnd, CoordPoint(511217, 1122572, kCoordSystemWcong));
        routes()->setPointTitle(kPointKindEnd, str(L"청계천"));
        size_t told = routeListener.senders.size();
        routes()->startIfReady();
        bool done = pumpUntil([&] { return routeListener.senders.size() > told; });
        tick(60);
        return done;
    }

    // Returns the matching targets with their queries in the order logged, so a test can check
    // both the number of requests and their sequence.
    static std::vector<std::string> serviceTargets(const std::string& prefix) {
        std::vector<std::string> out;
        for (const auto& r : standin->log().requests) {
            // Starting at position 0, rfind() can match nowhere but at the beginning, which makes
            // this a prefix test.
            if (r.target.rfind(prefix, 0) == 0) {
                out.push_back(r.target);
            }
        }
        return out;
    }

    static std::string panelText(int32_t panel) {
        InfoPanelMessage* message = InfoPanelMessage::shownMessage(panel);
        return message ? text(message->text()) : std::string();
    }

    static bool onScreen(const CoordPoint& point) {
        Coordinate s = mapToScreen(point.toWcong(), MapCamera::instance()->displayed());
        return s.x >= 0 && s.x <= kWidth && s.y >= 0 && s.y <= kHeight;
    }
    // Where the marker is drawn: on the screen, within a marker's size of its coordinate.
    static ::testing::AssertionResult drawnAtItsPlace(MapOverlay* marker) {
        Coordinate drawn = marker->getScreenPosition();
        Coordinate at = mapToScreen(marker->coordinate().toWcong(), MapCamera::instance()->displayed());
        // The axes are checked one by one: a marker at (100, 200) for a place at (130, 260) passes
        // with 30 and 60, but for (130, 265) it fails with 65.
        if (drawn.x < 0 || drawn.x > kWidth || drawn.y < 0 || drawn.y > kHeight ||
            std::abs(drawn.x - at.x) > 64 || std::abs(drawn.y - at.y) > 64) {
            return ::testing::AssertionFailure()
                   << "drawn at " << drawn.x << "," << drawn.y << " for " << at.x << "," << at.y;
        }
        return ::testing::AssertionSuccess();
    }

    static InfoWindow* infoWindow() {
        return dynamic_cast<InfoWindow*>(MapCoreViewHolder::instance()->infoWindow());
    }

    // Gives the count if exactly one row matches, 0 if none does and minus the number of rows if
    // there are several, so a doubled row (-2) cannot pass for a count.
    static int routeHistoryHits(const char* start, const char* end) {
        RouteHistoryTable* table = RouteHistory::getInstance()->table();
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(table->db(),
                           "SELECT hitcount FROM route_history WHERE startPoint=? AND endPoint=?", -1,
                           &statement, nullptr);
        sqlite3_bind_text(statement, 1, start, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(statement, 2, end, -1, SQLITE_TRANSIENT);
        int hits = 0, rows = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            hits = sqlite3_column_int(statement, 0);
            ++rows;
        }
        sqlite3_finalize(statement);
        return rows == 1 ? hits : -rows;
    }

    // A word the user searched (seed words have another priority until they are used).
    static bool savedWord(const wchar_t* word) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(WordHistory::getInstance()->table()->db(),
                           "SELECT COUNT(*) FROM word_history WHERE key=? AND priority=1", -1, &statement,
                           nullptr);
        std::string key = platform::toUtf8(word);
        sqlite3_bind_text(statement, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        // COUNT(*) yields a row even when nothing matches; a step that brings no row counts as 0.
        int rows = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : 0;
        sqlite3_finalize(statement);
        return rows > 0;
    }

    // Searches and routes report to separate listeners, so the end of one cannot finish a wait for
    // the other.
    Listener listener;
    Listener routeListener;

    static constexpr int kWidth = kScreenWidth, kHeight = kScreenHeight;
    // Static because they are filled in SetUpTestSuite(), before the first test object exists.
    inline static Busy* busy = nullptr;
    inline static CoordPoint startCentre;
    inline static int32_t startLevel = 0;
};
