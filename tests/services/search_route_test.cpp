// Searches and routes on the map, end to end: the engine attached to a headless window as the map program
// attaches it, the search and route managers driven as its screens drive them, every answer from the
// stand-in's world.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <thread>

#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/BasicString.h"
#include "foundation/core/NotificationCenter.h"
#include "foundation/engine/BusyIndicatorHolder.h"
#include "foundation/engine/JoinPath.h"
#include "foundation/engine/MapViewHost.h"
#include "foundation/store/RouteHistory.h"
#include "foundation/store/StorePlatform.h"
#include "foundation/store/WordHistory.h"
#include "map/camera/MapCamera.h"
#include "map/camera/ViewConversions.h"
#include "map/control/InfoPanelMessage.h"
#include "map/entry/MapViewEntryManager.h"
#include "map/infowindow/InfoWindow.h"
#include "map/layer/LayerRegistry.h"
#include "map/marker/RouteMarkers.h"
#include "map/overlay/MapCoreViewHolder.h"
#include "map/overlay/PolylineOverlay.h"
#include "map/overlay/RouteOverlayGroup.h"
#include "map/view/MapViewManager.h"
#include "platform/kernel.h"
#include "platform/text.h"
#include "services/model/RouteModels.h"
#include "services/model/SearchModels.h"
#include "services/route/RouteManager.h"
#include "services/search/SearchManager.h"
#include "standin/StandinProcess.h"

#include "MapViewServices.h"
#include "MapViewSession.h"
#include "engine_window.h"
#include "ui_harness.h"

using kivo::standin::harness::StandinProcess;

namespace {

constexpr int kWidth = 480, kHeight = 800;

std::string text(BasicString* s) {
    return s && s->c_str() ? platform::toUtf8(s->c_str()) : std::string();
}

// The tests pass the result straight into a call and do not release it.
BasicString* str(const wchar_t* s) {
    return BasicString::create(s);
}

// The application's busy indicator: the managers gate new searches on it.
class Busy : public BusyIndicatorDelegate {
public:
    // The numbers grow over the whole suite, so a test that uses them takes the difference over
    // its own search.
    void show(uintptr_t) override { ++shows; }
    void hide(uintptr_t) override { ++hides; }
    int shows = 0, hides = 0;
};

// Keeps sender and outcome of each finished search at the same index. A wait for an answer watches
// the length of senders, which grows for failures too.
class Listener : public SearchListener {
public:
    void onSearchDone(BaseObject* sender, bool ok) override {
        senders.push_back(sender);
        oks.push_back(ok);
    }
    std::vector<BaseObject*> senders;
    std::vector<bool> oks;
};

// A text box without a window. It remembers for each write whether the programmatic flag was up,
// which separates text set by the program from text typed in.
class Field : public RouteEditField {
public:
    std::wstring fieldText() override { return value; }
    void setFieldText(const wchar_t* t) override {
        // Null becomes an empty string, since a wstring cannot take a null pointer.
        value = t ? t : L"";
        writtenByProgram.push_back(programmatic);
    }
    void setProgrammaticChange(bool flag) override { programmatic = flag; }
    std::wstring value;
    bool programmatic = false;
    std::vector<bool> writtenByProgram;
};

} // namespace

class SearchRouteTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        standin = new StandinProcess();
        // A failed start leaves this function at once, before the engine comes up with nothing to
        // answer it.
        ASSERT_TRUE(standin->start());
        testui::start(kWidth, kHeight);
        standin->useForAllHosts();
        mapview::installEngineServices();
        host = new MapViewHost();
        window = testengine::openMapWindow(host, L"SEARCH_ROUTE_VIEW", kWidth, kHeight);
        ASSERT_NE(window, nullptr);
        // What the program installs at start, before the managers open their history.
        std::filesystem::path history = store::nativePath(
            joinPath(store::documentDirectory(), BasicString::create(L"map/data/history.db")));
        // The folder has to be there, since copy_file() does not create one.
        std::filesystem::create_directories(history.parent_path());
        // Starts the suite from the template's rows. The overwrite option matters on a second run,
        // when the file exists and a plain copy would throw.
        std::filesystem::copy_file(std::string(KIVO_TEST_DB_TEMPLATE_DIR) + "/history.db", history,
                                   std::filesystem::copy_options::overwrite_existing);
        busy = new Busy();
        BusyIndicatorHolder::instance()->setDelegate(busy);
        // The view before any test has moved it; SetUp() returns to this centre and level.
        startCentre = MapCamera::instance()->target()->getCenter();
        startLevel = MapCamera::instance()->target()->getLevel();
    }

    static void TearDownTestSuite() {
        // Takes the indicator away from the holder before it is released, so that no late call
        // reaches it.
        BusyIndicatorHolder::instance()->setDelegate(nullptr);
        releaseAndClear(busy);
        // The layers stop while the host still exists, so that nothing of theirs runs on a deleted
        // one.
        LayerRegistry::instance()->stop();
        delete host;
        host = nullptr;
        // Destroyed after the host, whose end may still put objects into the pool.
        destroyGlobalAutoreleasePool();
        testui::stop();
        // Stopped last, when the engine is down and can send it no more requests.
        standin->stop();
        delete standin;
    }

    void SetUp() override {
        // Empties the request log, which the tests count from zero.
        ASSERT_TRUE(standin->reset());
        search()->setListener(&listener);
        routes()->setOwner(&routeListener);
        MapCamera* camera = MapCamera::instance();
        camera->target()->setCenter(startCentre);
        camera->setLevel(startLevel);
        // Makes the camera on display jump to the target, so that no movement from the last test's
        // view runs into this one.
        camera->displayed()->assign(*camera->target());
        tick(3);
    }

    void TearDown() override {
        // Whatever is still in flight ends first, so that nothing of this test reaches the next.
        pumpUntil([] { return !BusyIndicatorHolder::instance()->isShown(); });
        tick(20);
        // The listeners are dropped before the managers are emptied, because both objects end with
        // this test and the clearing must not call them.
        search()->setListener(nullptr);
        routes()->setOwner(nullptr);
        routes()->setStartPage(nullptr);
        routes()->setEndPage(nullptr);
        search()->clearSearch();
        // The around search keeps its request apart from the keyword search, so its slot is
        // emptied too.
        search()->setAroundRequest(nullptr);
        for (RouteType type : {kRouteTypeCar, kRouteTypeTransit}) {
            // Both kinds are reset whatever the test used, because each kind has a request of its
            // own that lives on.
            routes()->requestFor(type)->resetAll();
        }
        // Names the base class on purpose: the call goes to MapRouteController's version even
        // where RouteManager has an override.
        routes()->MapRouteController::clearRoute();
        for (int32_t kind : {kPointKindStart, kPointKindEnd}) {
            routes()->routeModel()->pointFor(kind)->setSet(false);
            routes()->routeModel()->pointFor(kind)->setCoordinate(invalidRoutePoint());
        }
        // The mode changes when points and results are already gone, so the handlers have nothing
        // to take over.
        mode(kMapModeNone);
        InfoPanelMessage::clearShownForTest();
        // Comes last, so that objects let go by the lines above leave with this test.
        renewGlobalAutoreleasePool();
    }

    static SearchManager* search() { return SearchManager::instance(); }
    static RouteManager* routes() { return RouteManager::instance(); }
    static SearchOverlayGroup* pins() { return searchOverlayGroup(); }

    // What the main frame does on a change of the map mode.
    static void mode(int32_t m) {
        // Stored first, so that a handler below that asks for the mode gets the new one.
        setMapMode(m);
        search()->onMapModeChanged(m);
        routes()->onMapModeChanged(m);
        MapCommandFacade::instance()->hideInfoWindows();
    }

    static void tick(int frames = 1) { testengine::tick(host, frames); }

    // A false result means that the condition did not come true in time; callers that depend on it
    // assert it.
    static bool pumpUntil(const std::function<bool()>& done) { return testengine::tickUntil(host, done); }

    // Runs a keyword search to its end (the busy indicator gone and the animations run out).
    bool searchFor(const wchar_t* keyword) {
        // The number is taken before the search starts. In a test's second search it is 1, and
        // only a second call ends the wait.
        size_t told = listener.senders.size();
        search()->searchWithKeyword(str(keyword));
        bool done = pumpUntil([&] { return listener.senders.size() > told; });
        tick(60);
        return done;
    }

    // Always uses the same two points and titles, so repeated calls hit the same history row. True
    // says that the listener was told, not that a route was found.
    bool routeBetween(int32_t routeMode) {
        // The mode comes first because it decides which kind of route startIfReady() asks for.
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

    // Keeps the order of the log, which lets tests tell the first request of a search from the
    // second.
    static std::vector<std::string> serviceTargets(const std::string& prefix) {
        std::vector<std::string> out;
        for (const auto& r : standin->log().requests) {
            if (r.target.rfind(prefix, 0) == 0) {
                out.push_back(r.target);
            }
        }
        return out;
    }

    static std::string panelText(int32_t panel) {
        // A panel that shows nothing has no message object and reads as an empty string.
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
        // The marker has to be inside the window, and within 64 pixels of its place on each axis:
        // offsets of 60 and 60 pass, 0 and 65 do not.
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

    // Several matching rows give a negative number, -2 for two, so a search that adds a second row
    // instead of raising the count cannot pass. No row gives 0.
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
        // The count arrives as a single row, with 0 when the word is missing or has another
        // priority.
        int rows = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : 0;
        sqlite3_finalize(statement);
        return rows > 0;
    }

    // Separate listeners keep the two waits apart: the end of a search cannot be taken for the end
    // of a route.
    Listener listener;
    Listener routeListener;

    static StandinProcess* standin;
    static HWND window;
    static MapViewHost* host;
    static Busy* busy;
    static CoordPoint startCentre;
    static int32_t startLevel;
};

// Static members that are not inline need a definition outside the class, or the program would not
// link.
StandinProcess* SearchRouteTest::standin = nullptr;
HWND SearchRouteTest::window = nullptr;
MapViewHost* SearchRouteTest::host = nullptr;
Busy* SearchRouteTest::busy = nullptr;
CoordPoint SearchRouteTest::startCentre;
int32_t SearchRouteTest::startLevel = 0;

TEST_F(SearchRouteTest, AKeywordSearchPinsEveryItemOpensTheFirstFitsTheViewAndIsRemembered) {
    mode(kMapModeSearch);
    // A second search while the first is under way is ignored.
    search()->searchWithKeyword(str(L"시청"));
    // Called before any frame has run, so the first search is certainly still open. The keyword,
    // the request count and the listener count below all show that this call left no trace.
    search()->searchWithKeyword(str(L"덕수궁"));
    ASSERT_TRUE(pumpUntil([&] { return !listener.senders.empty(); }));
    tick(60);
    // A second search that was queued instead of ignored would show up as a second request here.
    EXPECT_EQ(serviceTargets("/mm/search/poi.xml").size(), 1u);
    ASSERT_EQ(listener.senders.size(), 1u);

    SearchRequest* request = search()->currentRequest();
    // The sender is the request object itself, so a listener can read the results from it.
    ASSERT_EQ(listener.senders[0], request);
    EXPECT_TRUE(listener.oks[0]);
    EXPECT_EQ(text(request->state()->keyword()), "시청");
    ASSERT_GT(request->items()->count(), 1);
    OverlayList* markers = pins()->overlays();
    // There is one pin for each item, in the same order, which the loop relies on when it uses i
    // for both.
    ASSERT_EQ(markers->count(), request->items()->count());
    for (int32_t i = 0; i < markers->count(); ++i) {
        auto* marker = dynamic_cast<SearchResultMarker*>(markers->at(i));
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(marker->item(), request->items()->item(i));
        // Looking a pin up by its item has to lead to the same object as the index, since focusing
        // a result goes by the item.
        EXPECT_EQ(findOverlayForItem(pins(), request->items()->item(i)), marker);
        EXPECT_TRUE(marker->isVisible());
        // Items outside the view get a pin as well, but it has no place on the screen, so the
        // drawn position is checked for visible ones alone.
        if (marker->item()->inView()) {
            EXPECT_TRUE(drawnAtItsPlace(marker)) << text(marker->item()->title());
        }
    }
    // The first result is opened without a tap: its pin is selected, and the info window carries
    // its title.
    EXPECT_EQ(pins()->selectedMarker(), markers->at(0));
    ASSERT_NE(infoWindow(), nullptr);
    EXPECT_TRUE(infoWindow()->isVisible());
    EXPECT_EQ(text(dynamic_cast<BasicString*>(infoWindow()->labelStyle().content)),
              text(request->items()->item(0)->title()));
    EXPECT_EQ(panelText(kInfoPanelTop), "'시청' 검색 결과입니다.");
    EXPECT_FALSE(BusyIndicatorHolder::instance()->isShown());
    EXPECT_TRUE(savedWord(L"시청"));
}

// A stop keyword changes four things at once: the request's kind, the kind of its results, the
// closest view the map is brought to and the type in the query.
TEST_F(SearchRouteTest, StopKeywordsUseTheirKindTheirLevelAndTheirAnswerTables) {
    struct Case {
        const wchar_t* keyword;
        // kind is what the request recognised in the keyword, resultKind what searchKind() writes,
        // and maxLevel the highest camera level allowed afterwards.
        int32_t kind, resultKind, maxLevel;
        const char* type;
    };
    const Case cases[] = {{L"버스역", 1, 101, 2, "type=bus"}, {L"지하철역", 2, 102, 4, "type=subway"}};
    mode(kMapModeSearch);
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::toUtf8(c.keyword));
        // Clears the log between the rounds; otherwise the second round would find two requests
        // where it expects one.
        standin->reset();
        // Level 8 lies above both limits, so the check further down can pass only if the search
        // itself lowers the level, to 2 or less for bus stops and to 4 or less for subway
        // stations.
        MapCamera::instance()->setLevel(8);
        ASSERT_TRUE(searchFor(c.keyword));
        SearchRequest* request = search()->currentRequest();
        EXPECT_EQ(request->kind(), c.kind);
        // Starts at 0, which is neither expected value, so a result that was not written fails.
        int32_t resultKind = 0;
        request->searchKind(&resultKind);
        EXPECT_EQ(resultKind, c.resultKind);
        EXPECT_LE(MapCamera::instance()->target()->getLevel(), c.maxLevel);
        auto targets = serviceTargets("/mm/search/poi.xml");
        ASSERT_EQ(targets.size(), 1u);
        EXPECT_NE(targets[0].find(c.type), std::string::npos) << targets[0];
        ASSERT_TRUE(request->hasResults());
        for (int32_t i = 0; i < request->items()->count(); ++i) {
            BaseObject* item = request->items()->item(i);
            // The item's class shows how the answer was read: a bus search has to give bus stops
            // and a subway search stations, not general places.
            EXPECT_TRUE(c.kind == 1 ? dynamic_cast<BusStopItem*>(item) != nullptr
                                    : dynamic_cast<SubwayStationItem*>(item) != nullptr);
        }
        EXPECT_EQ(pins()->overlays()->count(), request->items()->count());
        // These keywords name a kind of stop and do not enter the word history, unlike a plain
        // keyword.
        EXPECT_FALSE(savedWord(c.keyword));
    }
}

// An empty answer at level 3 moves the camera to level 4 and asks again. When that is empty too,
// the search ends: it succeeded, it has no results and it counts one retry.
TEST_F(SearchRouteTest, AnEmptyCategoryAnswerIsAskedAgainOnceOneLevelOut) {
    mode(kMapModeSearch);
    // Far from the stand-in's world no place is in view.
    MapCamera* camera = MapCamera::instance();
    camera->target()->setCenter(CoordPoint(300000, 900000, kCoordSystemWcong));
    camera->setLevel(3);
    // The displayed camera is moved along, so the search starts from a view at rest.
    camera->displayed()->assign(*camera->target());
    tick(3);
    // The counter runs over the whole suite, so the difference is what belongs to this search.
    const int shows = busy->shows;
    ASSERT_TRUE(searchFor(L"주유소"));
    // The retry keeps the indicator up, so that no other search starts meanwhile.
    EXPECT_EQ(busy->shows - shows, 2);
    auto targets = serviceTargets("/mm/search/poi.xml");
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_NE(targets[0], targets[1]); // the wider bounds
    EXPECT_EQ(camera->target()->getLevel(), 4);
    // The first, empty answer is kept from the listener; it is told once, after the retry.
    ASSERT_EQ(listener.senders.size(), 1u);
    SearchRequest* request = search()->currentRequest();
    // Finding nothing is not a failure: the request succeeds with an empty result.
    EXPECT_TRUE(request->succeeded());
    EXPECT_FALSE(request->hasResults());
    EXPECT_EQ(request->state()->retryCount(), 1);
    EXPECT_EQ(pins()->overlays() ? pins()->overlays()->count() : 0, 0);
    EXPECT_FALSE(BusyIndicatorHolder::instance()->isShown());
}

// Pages go through the same request and state, so items add up. A failed page ends with a failure
// but takes nothing away, unlike a new search that fails and is left without results.
TEST_F(SearchRouteTest, PagesAppendAndAFailedPageKeepsTheEarlierOnes) {
    mode(kMapModeSearch);
    ASSERT_TRUE(searchFor(L"서울"));
    SearchRequest* request = search()->activeRequest();
    ASSERT_EQ(request, search()->currentRequest());
    const int32_t firstPage = request->items()->count();
    // The first page must hold 15 items; the growth after the next page is measured against this.
    ASSERT_EQ(firstPage, 15);
    SearchResultItem* first = request->items()->item(0);

    // The state is moved on first, and the request is then run with that same state, so the query
    // asks for page 2 while keyword and kind stay as they were.
    request->state()->nextPage();
    request->execute(request->state());
    // searchFor() has already left one entry, so the second page brings the list to two.
    ASSERT_TRUE(pumpUntil([&] { return listener.senders.size() == 2; }));
    const int32_t twoPages = request->items()->count();
    EXPECT_GT(twoPages, firstPage);
    // The same pointer as before shows that the first page was kept and not built anew.
    EXPECT_EQ(request->items()->item(0), first);
    EXPECT_NE(serviceTargets("/mm/search/poi.xml").back().find("pageNo=2"), std::string::npos);

    // Set after two good pages, so it hits the third one and there are earlier items to lose.
    standin->setFault("/mm/search/poi.xml", "close");
    request->state()->nextPage();
    request->execute(request->state());
    ASSERT_TRUE(pumpUntil([&] { return listener.senders.size() == 3; }));
    // Index 2 is the third call, that of the failed page; the listener hears of failures as well.
    EXPECT_FALSE(listener.oks[2]);
    EXPECT_EQ(request->items()->count(), twoPages);
    EXPECT_EQ(panelText(kInfoPanelTop), "장소검색을 실패 하였습니다.");
}

// A cut connection gives no answer and status 500 gives an unusable one. Both have to end alike,
// with the message, no pins, no saved word and the indicator down.
TEST_F(SearchRouteTest, FailuresShowTheirMessagesDropTheResultsAndSaveNothing) {
    struct Case {
        const char* fault;
        const wchar_t* keyword;
    };
    // A cut connection and a server error both end the search as failed.
    const Case cases[] = {{"close", L"명동"}, {"status:500", L"광화문"}};
    mode(kMapModeSearch);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        standin->setFault("/mm/search/poi.xml", c.fault);
        ASSERT_TRUE(searchFor(c.keyword));
        SearchRequest* request = search()->currentRequest();
        EXPECT_FALSE(request->succeeded());
        EXPECT_FALSE(request->hasResults());
        // Both rounds write into the same listener, so the latest entry is the one to look at.
        EXPECT_FALSE(listener.oks.back());
        EXPECT_EQ(panelText(kInfoPanelTop), "장소검색을 실패 하였습니다.");
        // The overlay list may be null, which counts as no pins.
        EXPECT_EQ(pins()->overlays() ? pins()->overlays()->count() : 0, 0);
        EXPECT_FALSE(savedWord(c.keyword));
        EXPECT_FALSE(BusyIndicatorHolder::instance()->isShown());
    }
}

// The mode at arrival decides whether a keyword answer is shown. In a route mode it is dropped: no
// pins, no saved word and no call to the listener.
TEST_F(SearchRouteTest, AKeywordAnswerThatArrivesInARouteModeShowsNothing) {
    mode(kMapModeSearch);
    search()->searchWithKeyword(str(L"덕수궁"));
    // No frame has run since the search began, so the answer cannot have been handled yet.
    mode(kMapModeCarRoute);
    // Waits for the indicator, because the listener is not called in this case. That it goes down
    // also proves that a dropped answer does not block the next search.
    ASSERT_TRUE(pumpUntil([] { return !BusyIndicatorHolder::instance()->isShown(); }));
    tick(10);
    EXPECT_TRUE(listener.senders.empty());
    EXPECT_EQ(pins()->overlays() ? pins()->overlays()->count() : 0, 0);
    EXPECT_FALSE(savedWord(L"덕수궁"));
}

TEST_F(SearchRouteTest, ACarRouteAsksRealtimeThenDistAndShowsLineStepsAndBothPoints) {
    Field start, end;
    // The fields are attached before the search, so that the titles set in routeBetween() can
    // reach them.
    routes()->setStartPage(&start);
    routes()->setEndPage(&end);
    ASSERT_TRUE(routeBetween(kMapModeCarRoute));
    auto targets = serviceTargets("/mm/route/");
    // Exactly two: the second request follows the first within one search, and the listener is
    // told after both.
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_NE(targets[0].find("method=realtime"), std::string::npos);
    EXPECT_NE(targets[1].find("method=dist"), std::string::npos);

    RouteRequest* request = routes()->currentRouteRequest();
    ASSERT_EQ(request, routes()->requestFor(kRouteTypeCar));
    ASSERT_TRUE(request->succeeded());
    ASSERT_TRUE(request->hasResult());
    EXPECT_EQ(request->variant(), 0);
    CarRoutePathData* shown = dynamic_cast<CarRouteResult*>(request->results())->pathForMethod(1);
    ASSERT_NE(shown, nullptr);

    // The line, then the start marker, the numbered steps and the end marker.
    RouteOverlayGroup* group = RouteServiceHolder::instance()->overlayGroup();
    // Compares addresses: the line drawn is the object the request holds, so the two cannot differ
    // in their points.
    EXPECT_EQ(group->polyline()->points(), request->routeLine());
    EXPECT_GT(request->routeLine()->count(), 2);
    OverlayList* list = group->overlays();
    RouteResultItemList* steps = request->steps();
    // The two extra overlays are the start and end markers around the steps. For 3 steps the list
    // has 5 entries, and the end marker is at index 4.
    ASSERT_EQ(list->count(), steps->count() + 2);
    EXPECT_EQ(list->at(0), RouteServiceHolder::instance()->pointMarkerFor(kPointKindStart));
    EXPECT_EQ(list->at(list->count() - 1), RouteServiceHolder::instance()->pointMarkerFor(kPointKindEnd));
    bool renamed = false;
    for (int32_t i = 0; i < steps->count(); ++i) {
        auto* marker = dynamic_cast<RouteResultMarker*>(list->at(i + 1));
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(marker->item(), steps->item(i));
        // Labels count from 1, so the step at index 0 reads 1.
        EXPECT_EQ(text(steps->item(i)->label()), std::to_string(i + 1));
        renamed = renamed || text(steps->item(i)->title()) == "방향전환";
        EXPECT_TRUE(drawnAtItsPlace(marker));
    }
    EXPECT_TRUE(renamed); // the stand-in's unnamed nodes
    // A fresh car route selects the start marker and not the first step.
    EXPECT_EQ(group->selectedMarker(), list->at(0));
    EXPECT_TRUE(drawnAtItsPlace(RouteServiceHolder::instance()->pointMarkerFor(kPointKindStart)));
    EXPECT_TRUE(drawnAtItsPlace(RouteServiceHolder::instance()->pointMarkerFor(kPointKindEnd)));
    EXPECT_EQ(panelText(kInfoPanelTop), "서울역 → 청계천");
    EXPECT_EQ(panelText(kInfoPanelBottom), text(request->summaryText()));
    EXPECT_EQ(start.value, L"서울역");
    EXPECT_EQ(end.writtenByProgram.back(), true);
    // Also rules out doubled rows, which would give a negative number.
    const int hits = routeHistoryHits("서울역", "청계천");
    EXPECT_GE(hits, 1);

    // The other answer: a new line and its own steps; the history is not written again.
    RouteLine* realtimeLine = request->routeLine();
    // The request lets go of this line when the variant changes. The extra reference keeps its
    // address from being used again, so different pointers really mean different lines.
    realtimeLine->retain();
    // Argument and variant run opposite ways: 0 shows variant 1, and 1 shows variant 0 again.
    routes()->showCarRoute(request, 0);
    EXPECT_EQ(request->variant(), 1);
    EXPECT_NE(request->routeLine(), realtimeLine);
    EXPECT_EQ(group->polyline()->points(), request->routeLine());
    routes()->showCarRoute(request, 1);
    EXPECT_EQ(request->variant(), 0);
    realtimeLine->release();
    EXPECT_EQ(routeHistoryHits("서울역", "청계천"), hits);
    // The same route again counts as one more use of the same row.
    ASSERT_TRUE(routeBetween(kMapModeCarRoute));
    // One use adds one. Showing the other variant in between added nothing, which is why the
    // number kept above still serves as the base.
    EXPECT_EQ(routeHistoryHits("서울역", "청계천"), hits + 1);
    EXPECT_FALSE(BusyIndicatorHolder::instance()->isShown());
}

// The second car request depends on the first. After status 500 the search stops with its message
// and without a history entry, but it still reports its end, so the wait in routeBetween()
// finishes.
TEST_F(SearchRouteTest, AFailedRealtimeRequestEndsTheCarSearchWithoutAskingMore) {
    standin->setFault("/mm/route/car.xml", "status:500");
    // Other tests search the same pair of titles in the same database, so the test looks for no
    // change instead of a fixed number.
    const int hits = routeHistoryHits("서울역", "청계천");
    ASSERT_TRUE(routeBetween(kMapModeCarRoute));
    EXPECT_EQ(serviceTargets("/mm/route/").size(), 1u);
    RouteRequest* request = routes()->currentRouteRequest();
    EXPECT_FALSE(request->succeeded());
    EXPECT_FALSE(request->hasResult());
    EXPECT_EQ(panelText(kInfoPanelTop), "길찾기 검색을 실패 하였습니다.");
    EXPECT_EQ(routeHistoryHits("서울역", "청계천"), hits);
    EXPECT_FALSE(BusyIndicatorHolder::instance()->isShown());
}

// Both requests succeed, but the variant shown at first has no path. The search therefore reads as
// succeeded without a result, and the other variant can be shown from the same request.
TEST_F(SearchRouteTest, CarAnswersWithoutTheRecommendedRouteShowNoStepsUntilTheOtherIsPicked) {
    standin->setFault("/mm/route/car.xml", "xml-method-shortest", 2);
    ASSERT_TRUE(routeBetween(kMapModeCarRoute));
    EXPECT_EQ(serviceTargets("/mm/route/").size(), 2u);
    RouteRequest* request = routes()->currentRouteRequest();
    EXPECT_TRUE(request->succeeded());
    EXPECT_FALSE(request->hasResult());
    // No path means no list at all, where the line is present and empty; a reader of steps() has
    // to expect null.
    EXPECT_EQ(request->steps(), nullptr);
    ASSERT_NE(request->routeLine(), nullptr);
    EXPECT_EQ(request->routeLine()->count(), 0);
    EXPECT_EQ(panelText(kInfoPanelTop), "길찾기 경로 검색 결과가 없습니다.");
    EXPECT_EQ(panelText(kInfoPanelBottom), "출발/도착 아이콘을 길게 누르면 이동 가능합니다.");
    // The shortest route is there to be picked.
    routes()->showCarRoute(request, 0);
    // The result belongs to the variant on show, so it appears with the change from variant 0 to
    // variant 1.
    EXPECT_TRUE(request->hasResult());
    EXPECT_EQ(request->variant(), 1);
    EXPECT_GT(request->routeLine()->count(), 2);
}

// A transit search needs one request, since its answer holds the routings of all kinds. Changing
// the routing works on that answer.
TEST_F(SearchRouteTest, TransitShowsTheFirstRoutingOfTheFirstKindThatHasOne) {
    ASSERT_TRUE(routeBetween(kMapModeTransitRoute));
    auto targets = serviceTargets("/mm/route/");
    ASSERT_EQ(targets.size(), 1u);
    // A match at position 0 means that the target begins with this path; the query may follow.
    EXPECT_EQ(targets[0].rfind("/mm/route/transit.xml", 0), 0u);
    RouteRequest* request = routes()->currentRouteRequest();
    ASSERT_EQ(request, routes()->requestFor(kRouteTypeTransit));
    ASSERT_TRUE(request->hasResult());
    auto* answer = dynamic_cast<TransitRoutings*>(request->results());
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(request->selectedRouting(), firstRouteItem(answer));
    // firstRouteItem() passes over kinds without a routing. Kind 0 has one here, so both ways lead
    // to the same object.
    EXPECT_EQ(request->selectedRouting(), answer->routingsOfKind(0)->itemAt(0));
    ResultListView* items = request->selectedRouting()->listItems();
    ASSERT_EQ(request->steps()->count(), items->count());
    for (int32_t i = 0; i < items->count(); ++i) {
        auto* item = dynamic_cast<TransitListItem*>(request->steps()->item(i));
        // Pointer equality: the request's steps are the list items of the selected routing.
        ASSERT_EQ(item, items->itemAt(i));
        EXPECT_EQ(item->label(), item->noticeType()); // transit items keep their own labels
    }
    RouteOverlayGroup* group = RouteServiceHolder::instance()->overlayGroup();
    // Index 1, where a car route has index 0 selected.
    EXPECT_EQ(group->selectedMarker(), group->overlays()->at(1));

    // Another routing of the answer replaces the steps and the line.
    auto* other = dynamic_cast<TransitRouting*>(answer->routingsOfKind(1)->itemAt(0));
    ASSERT_NE(other, nullptr);
    // Kind 1 and item 0 are given along with the routing and have to match where it was taken
    // from; variant() then returns the kind.
    request->selectRouting(other, 1, 0);
    EXPECT_EQ(request->selectedRouting(), other);
    EXPECT_EQ(request->variant(), 1);
    EXPECT_EQ(request->steps()->count(), other->listItems()->count());
    // Asking for a car route now drops the transit answer.
    ASSERT_TRUE(routeBetween(kMapModeCarRoute));
    // The car search empties the transit slot, so the pointers taken from its answer above are of
    // no use from here on.
    EXPECT_EQ(routes()->requestFor(kRouteTypeTransit)->results(), nullptr);
    EXPECT_FALSE(routes()->requestFor(kRouteTypeTransit)->hasResult());
}

// Contents move and objects stay: start() remains the object of kind 1 but takes the end's title,
// coordinate and set flag.
TEST_F(SearchRouteTest, SwappingPointsExchangesEverythingButTheirKinds) {
    MapRouteModel* model = routes()->routeModel();
    EXPECT_EQ(model->start()->kind(), 1);
    EXPECT_EQ(model->end()->kind(), 2);
    mode(kMapModeCarRoute);
    // Makes the start the one set point. The end gets a title alone, and after the swap the unset
    // state has to be found at the start.
    routes()->setPointCoordinate(kPointKindStart, CoordPoint(500617, 1121372, kCoordSystemWcong));
    routes()->setPointTitle(kPointKindStart, str(L"덕수궁"));
    routes()->setPointTitle(kPointKindEnd, str(L"광화문"));
    routes()->swapPoints();
    EXPECT_EQ(model->start()->kind(), 1);
    EXPECT_EQ(model->end()->kind(), 2);
    EXPECT_EQ(text(model->start()->title()), "광화문");
    EXPECT_EQ(text(model->end()->title()), "덕수궁");
    EXPECT_FALSE(model->start()->isSet());
    EXPECT_TRUE(model->end()->isSet());
    // 500617 is below 16777216, up to which a float holds whole numbers exactly, so no tolerance
    // is needed.
    EXPECT_EQ(model->end()->coordinate().x, 500617.0f);
    EXPECT_TRUE(model->start()->coordinate().isInvalid());
    // Only the set point's marker shows.
    EXPECT_FALSE(RouteServiceHolder::instance()->pointMarkerFor(kPointKindStart)->isVisible());
    EXPECT_TRUE(RouteServiceHolder::instance()->pointMarkerFor(kPointKindEnd)->isVisible());
}

// The test places no point itself. The change to a route mode takes title and coordinate from the
// selected pin, and the pins disappear from view.
TEST_F(SearchRouteTest, TheSelectedPlaceBecomesTheEndPointInARouteMode) {
    mode(kMapModeSearch);
    ASSERT_TRUE(searchFor(L"덕수궁"));
    auto* selected = dynamic_cast<SearchResultMarker*>(pins()->selectedMarker());
    ASSERT_NE(selected, nullptr);
    mode(kMapModeCarRoute);
    RouteSelectionPointModel* end = routes()->routeModel()->end();
    EXPECT_TRUE(end->isSet());
    EXPECT_EQ(text(end->title()), text(selected->item()->title()));
    EXPECT_TRUE(end->coordinate().equals(selected->item()->coordinate()));
    EXPECT_FALSE(pins()->isVisible());
}

// The map mode can change between request and answer. The answer has to be handled as the kind
// that was asked for, or transit items would get car numbers and the substitute title.
TEST_F(SearchRouteTest, AModeChangeDuringARequestNeverRetypesItsItems) {
    // Search mode has no route kind: nothing is asked and no slot is read.
    mode(kMapModeSearch);
    routes()->setPointCoordinate(kPointKindStart, CoordPoint(500617, 1121372, kCoordSystemWcong));
    routes()->setPointCoordinate(kPointKindEnd, CoordPoint(508217, 1124572, kCoordSystemWcong));
    // Both points are set at this moment, so the search mode is the one thing that holds the
    // request back.
    routes()->startIfBothSet();
    // An unwanted request would need a moment to reach the log, so some frames run before it is
    // checked.
    tick(10);
    EXPECT_TRUE(serviceTargets("/mm/route/").empty());
    EXPECT_EQ(routes()->currentRouter(), nullptr);
    EXPECT_FALSE(BusyIndicatorHolder::instance()->isShown());

    // A transit answer that arrives in car mode stays a transit answer.
    mode(kMapModeTransitRoute);
    // The delay makes sure that the mode changes before the answer is there.
    standin->setFault("/mm/route/transit.xml", "latency:300");
    size_t told = routeListener.senders.size();
    routes()->startIfReady();
    mode(kMapModeCarRoute);
    ASSERT_TRUE(pumpUntil([&] { return routeListener.senders.size() > told; }));
    tick(30);
    RouteRequest* request = routes()->requestFor(kRouteTypeTransit);
    ASSERT_TRUE(request->hasResult());
    for (int32_t i = 0; i < request->steps()->count(); ++i) {
        auto* item = dynamic_cast<TransitListItem*>(request->steps()->item(i));
        ASSERT_NE(item, nullptr);
        EXPECT_NE(text(item->title()), "방향전환");
        // A label equal to the notice type shows that the item was not numbered like a car step.
        EXPECT_EQ(item->label(), item->noticeType());
    }
    // Stays transit although the map is in car mode, because it describes the answer and not the
    // mode.
    EXPECT_EQ(request->shownRouteType().kind, kRouteTypeTransit.kind);
    RouteOverlayGroup* group = RouteServiceHolder::instance()->overlayGroup();
    EXPECT_EQ(group->selectedMarker(), group->overlays()->at(1));
}

// The flag works once: the next search takes it over into its request and the manager's copy falls
// back. Later pages of that request keep it, and the search after that is an ordinary one again.
TEST_F(SearchRouteTest, TheAroundViewFlagMakesTheNextSearchAViewSearchForAllItsPagesOnly) {
    mode(kMapModeSearch);
    search()->setAroundView(true);
    ASSERT_TRUE(searchFor(L"을지로"));
    SearchRequest* around = search()->currentRequest();
    EXPECT_TRUE(around->aroundView());
    // Already used up by the search above; the request carries the flag from here on.
    EXPECT_FALSE(search()->aroundViewOnce());
    // Runs the second page on the request itself, so the manager's flag, now down, has no say in
    // it.
    around->state()->nextPage();
    around->execute(around->state());
    ASSERT_TRUE(pumpUntil([&] { return listener.senders.size() == 2; }));
    ASSERT_TRUE(searchFor(L"명동"));
    auto targets = serviceTargets("/mm/search/poi.xml");
    // Two pages of the first search and one of the second, in that order.
    ASSERT_EQ(targets.size(), 3u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NE(targets[i].find("type=place"), std::string::npos) << targets[i];
        EXPECT_NE(targets[i].find("minX="), std::string::npos) << targets[i];
    }
    // Without the flag the query has no bounds, so the search is not tied to the view.
    EXPECT_EQ(targets[2].find("minX="), std::string::npos) << targets[2];
    // Its keyword counts as a category's: not remembered.
    EXPECT_FALSE(savedWord(L"을지로"));
    EXPECT_TRUE(savedWord(L"명동"));
}

// With a route on the map, the results of an around search stay in the request for a list and add
// no pins, so the route overlays remain untouched.
TEST_F(SearchRouteTest, AnAroundSearchInARouteModeGoesToTheListAndLeavesTheRoute) {
    ASSERT_TRUE(routeBetween(kMapModeCarRoute));
    ASSERT_TRUE(routes()->hasRoute());
    search()->searchAround(str(L"카페"));
    ASSERT_TRUE(pumpUntil([&] { return !listener.senders.empty(); }));
    SearchRequest* request = search()->aroundRequest();
    ASSERT_EQ(listener.senders[0], request);
    // The around request takes over as the active one, so a reader of activeRequest() gets its
    // results and not those of a keyword search.
    EXPECT_EQ(search()->activeRequest(), request);
    EXPECT_TRUE(request->state()->isAround());
    EXPECT_TRUE(request->hasResults());
    EXPECT_EQ(pins()->overlays() ? pins()->overlays()->count() : 0, 0);
    EXPECT_TRUE(routes()->hasRoute());
    EXPECT_FALSE(savedWord(L"카페"));
}

namespace {
// Counts calls whatever their id or content. It is given up with release(), so it has to be made
// with new and not on the stack.
class ModeNotices : public NotificationListener {
public:
    void onNotification(int32_t, Notification*) override { ++count; }
    int count = 0;
};
} // namespace

// TearDown() leaves the mode at none, so the first call is a change, the second another, and the
// third, with the same value, neither posts a notice nor moves the previous value.
TEST_F(SearchRouteTest, TheMapModeKeepsItsPreviousValueAndPostsOneNoticePerChange) {
    ModeNotices* notices = new ModeNotices();
    NotificationCenter::getInstance()->addListener(notices, 10);
    setMapMode(kMapModeSearch);
    setMapMode(kMapModeCarRoute);
    setMapMode(kMapModeCarRoute);
    // Added before the first change, so that both notices find it registered.
    NotificationCenter::getInstance()->deliverPending();
    EXPECT_EQ(notices->count, 2);
    EXPECT_EQ(getMapMode(), kMapModeCarRoute);
    EXPECT_EQ(previousMapMode(), kMapModeSearch);
    EXPECT_TRUE(isRouteMode(kMapModeCarRoute));
    EXPECT_TRUE(isRouteMode(kMapModeTransitRoute));
    EXPECT_FALSE(isRouteMode(kMapModeSearch));
    // The centre gives it up first and the test's own reference goes after that, so no notice can
    // reach a listener that is gone.
    NotificationCenter::getInstance()->removeListener(notices);
    notices->release();
}

// The overview is made from the titles, so no coordinates are set. The long title has 14
// characters, of which the first 9 and three dots remain; an empty title and a single space are
// treated alike.
TEST_F(SearchRouteTest, TheOverviewShortensLongTitlesAndNamesBlankOnesTheCurrentLocation) {
    struct Case {
        const wchar_t* start;
        const wchar_t* end;
        const char* overview;
    };
    const Case cases[] = {
        {L"서울특별시중구세종대로110", L"청계천", "서울특별시중구세종... → 청계천"},
        {L"서울역", L"", "서울역 → 현재 위치"},
        {L" ", L"청계천", "현재 위치 → 청계천"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.overview);
        // Both titles are set in each round, so nothing is left over from the round before.
        routes()->setPointTitle(kPointKindStart, str(c.start));
        routes()->setPointTitle(kPointKindEnd, str(c.end));
        EXPECT_EQ(text(routes()->routeOverviewText()), c.overview);
    }
}

// The same steps hold for a search result and a route step: its marker is selected and its title
// fills the shared info window. The last part covers placing a point by hand and how that ends.
TEST_F(SearchRouteTest, FocusingAResultOrAStepOpensItsWindowAndCentresTheMap) {
    mode(kMapModeSearch);
    ASSERT_TRUE(searchFor(L"시청"));
    // The second item, because the first is selected by the search itself and would not show that
    // focusing did anything.
    SearchResultItem* second = search()->currentRequest()->items()->item(1);
    ASSERT_NE(second, nullptr);
    search()->focusResult(second);
    tick(60);
    EXPECT_EQ(pins()->selectedMarker(), findOverlayForItem(pins(), second));
    EXPECT_EQ(text(dynamic_cast<BasicString*>(infoWindow()->labelStyle().content)), text(second->title()));
    Coordinate centre = mapToScreen(second->coordinate().toWcong(), MapCamera::instance()->displayed());
    // Half of 480 is 240, so a place drawn at x from 238 to 242 counts as centred.
    EXPECT_NEAR(centre.x, kWidth / 2, 2);

    ASSERT_TRUE(routeBetween(kMapModeCarRoute));
    RouteResultItem* step = routes()->currentRouteRequest()->steps()->item(1);
    routes()->focusRouteItem(step);
    tick(60);
    RouteOverlayGroup* group = RouteServiceHolder::instance()->overlayGroup();
    EXPECT_EQ(group->selectedMarker(), findOverlayFor(group, step));
    EXPECT_EQ(text(dynamic_cast<BasicString*>(infoWindow()->labelStyle().content)), text(step->title()));

    // Placing the end point by hand: the hint, the marker out of the way until the long press.
    routes()->showSelectOnMapHint(kPointKindEnd);
    EXPECT_TRUE(routes()->isSelectingPoint());
    EXPECT_EQ(routes()->selectingMarker(), RouteServiceHolder::instance()->pointMarkerFor(kPointKindEnd));
    EXPECT_FALSE(RouteServiceHolder::instance()->pointMarkerFor(kPointKindEnd)->isVisible());
    EXPECT_EQ(panelText(kInfoPanelBottom), "원하시는 위치에서 손가락을 길게 누르세요.");
    // Swapping the ends also cancels the choice in progress, so no later long press is needed to
    // leave it.
    routes()->swapPoints();
    EXPECT_FALSE(routes()->isSelectingPoint());
}

// The text in the window and the keyword in the state are kept apart: clearing the search empties
// the window and leaves the state alone.
TEST_F(SearchRouteTest, TheManagersKeywordGoesToItsWindowOnly) {
    // Any window keeps a text; the keyword field is the search screen's.
    HWND field = CreateWindowExW(0, L"SEARCH_ROUTE_VIEW", L"시청", WS_CHILD, 0, 0, 100, 20, window, nullptr,
                                 nullptr, nullptr);
    ASSERT_NE(field, nullptr);
    search()->setKeywordWindow(field);
    search()->keywordState()->setKeyword(str(L"시청"));
    search()->clearSearch();
    // Filled with a character that is not expected, so a buffer that was left unwritten cannot
    // pass for an empty text.
    wchar_t shown[32] = L"?";
    GetWindowTextW(field, shown, 32);
    EXPECT_STREQ(shown, L"");
    EXPECT_EQ(text(search()->keywordState()->keyword()), "시청");
    // The manager forgets the window before it is destroyed; TearDown() clears the search once
    // more and must not find a dead handle.
    search()->setKeywordWindow(nullptr);
    DestroyWindow(field);
}
