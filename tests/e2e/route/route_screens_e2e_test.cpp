// The route and subway screens in the running map program, played by scripts against the stand-in: typed
// places give car and transit routes, their steps and routings; swapped points, recent routes reused and
// deleted; a subway station stepping to its neighbour; a keyword that finds nothing leaves the input as it
// was.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>
#include <vector>

#include "core/RegistryHelpers.h"
#include "map/view/MapViewManager.h"
#include "platform/display.h"
#include "platform/registry.h"
#include "scripted_program.h"

using kivo::standin::Image;

namespace {

class RouteScreens : public testsupport::ScriptedProgram {
protected:
    // The screen's dark title band is there (the input is open) or not (the map shows).
    static bool inputShown(const Image& image) {
        return !image.pixels.empty() && pixel(image, 240, 60) == pixel(image, 10, 90) &&
               (pixel(image, 240, 60) & 0xFF) > 0x50 && (pixel(image, 240, 60) >> 16) < 0x40;
    }
    // The routes of the history store, newest first, as "start>end".
    std::vector<std::string> storedRoutes() const {
        std::vector<std::string> routes;
        sqlite3* db = nullptr;
        const std::string path = root + "/Application Data/Kivo/Kivo Maps/map/data/history.db";
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* statement = nullptr;
            sqlite3_prepare_v2(db, "SELECT startPoint, endPoint FROM route_history ORDER BY updatetime DESC",
                               -1, &statement, nullptr);
            while (statement && sqlite3_step(statement) == SQLITE_ROW) {
                routes.push_back(
                    std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))) + ">" +
                    reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)));
            }
            sqlite3_finalize(statement);
        }
        sqlite3_close(db);
        return routes;
    }
};

// The toolbar's route button (x), the start typed and searched with its button, the end typed and
// searched with the right soft key.
std::string twoTypedPlaces(int button) {
    return "wait 3000\ntap " + std::to_string(button) +
           " 655\nwait 1500\nshot input.png\ntype 서울시청\nwait 500\ntap 436 127\nwait 3000\n"
           "tap 200 188\nwait 500\ntype 명동성당\nwait 500\nkey F2\nwait 4000\nshot route.png\nquit\n";
}

TEST_F(RouteScreens, TwoTypedPlacesGiveTheRouteOfEitherKind) {
    const struct {
        int button;
        const char* path;
    } cases[] = {{240, "/route/car.xml"}, {333, "/route/transit.xml"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const size_t before = requests(c.path).size();
        ASSERT_EQ(play(twoTypedPlaces(c.button)), 0);
        EXPECT_GT(requests(c.path).size(), before);
        EXPECT_TRUE(inputShown(image("input.png")));
        EXPECT_FALSE(inputShown(image("route.png"))) << "the input stayed after the route";
    }
}

TEST_F(RouteScreens, TheCarRoutesStepsAreListedAndATappedStepMovesTheMapToIt) {
    std::string script = twoTypedPlaces(240);
    script.resize(script.size() - 5); // without the quit
    script += "key F1\nwait 2000\nshot steps.png\ntap 240 480\nwait 2500\nshot step.png\nquit\n";
    ASSERT_EQ(play(script), 0);
    const Image route = image("route.png"), steps = image("steps.png"), step = image("step.png");
    ASSERT_FALSE(steps.pixels.empty());
    // The list covers the map: the summary row's white band under the tabs.
    EXPECT_EQ(pixel(steps, 5, 200), 0xFFFFFFu);
    EXPECT_NE(pixel(route, 5, 200), 0xFFFFFFu);
    // Back on the map (the toolbar is there again), centred elsewhere than the whole route.
    EXPECT_EQ(pixel(step, 5, 660), pixel(route, 5, 660));
    int moved = 0;
    for (int y = 120; y < 600; y += 4) {
        for (int x = 0; x < 480; x += 4) {
            moved += pixel(step, x, y) != pixel(route, x, y) ? 1 : 0;
        }
    }
    EXPECT_GT(moved, 1000) << "the map did not move to the step";
}

TEST_F(RouteScreens, TransitRoutingsByKindAChosenRoutingsStepsAndItsEndOnTheMap) {
    std::string script = twoTypedPlaces(333);
    script.resize(script.size() - 5);
    // The routing list, the first routing's detail button, the detail's end row (after the summary, the
    // start and the two steps).
    script += "key F1\nwait 2000\nshot routings.png\ntap 445 260\nwait 2500\nshot detail.png\n"
              "tap 240 580\nwait 2500\nshot end.png\nquit\n";
    ASSERT_EQ(play(script), 0);
    const Image routings = image("routings.png"), detail = image("detail.png"), end = image("end.png");
    ASSERT_FALSE(detail.pixels.empty());
    // The detail lists the start (green mark) and the end (red mark) around the steps.
    auto markAt = [&](int y) { return pixel(detail, 32, y); };
    EXPECT_GT((markAt(338) >> 8) & 0xFF, 0x90u) << "no start row";
    EXPECT_GT(markAt(580) >> 16, 0xB0u) << "no end row";
    EXPECT_NE(routings.pixels, detail.pixels);
    // The end row shows the map again, centred on the end's red marker (its body below the callout's tail).
    EXPECT_GT(pixel(end, 240, 345) >> 16, 0xB0u);
    EXPECT_LT((pixel(end, 240, 345) >> 8) & 0xFF, 0x80u);
}

TEST_F(RouteScreens, SwappedPointsRouteAgainAndRecentRoutesAreReusedAndDeleted) {
    std::string script = twoTypedPlaces(240);
    script.resize(script.size() - 5);
    // Swap and search again; the recent routes (newest first), the older one reused; then edit mode, the
    // first row marked and deleted.
    script += "tap 240 655\nwait 1500\ntap 42 153\nwait 500\nkey F2\nwait 4000\n"
              "tap 240 655\nwait 1500\ntap 60 350\nwait 2000\nshot recent.png\ntap 200 330\nwait 4000\n"
              "tap 240 655\nwait 1500\ntap 60 350\nwait 2000\nkey F2\nwait 800\nshot editing.png\n"
              "tap 200 250\nwait 500\nshot marked.png\nkey F2\nwait 1500\nshot deleted.png\nquit\n";
    ASSERT_EQ(play(script), 0);
    // Three route searches: there, back (swapped), and there again from the recent routes.
    EXPECT_GE(requests("/route/car.xml").size(), 3u);
    // The reused route became the newest and was the one deleted: the swapped one is left.
    EXPECT_EQ(storedRoutes(), std::vector<std::string>{"명동성당>서울시청"});
    EXPECT_NE(image("recent.png").pixels, image("deleted.png").pixels);
    // Edit mode shows the rows' boxes, and the tapped row's mark.
    EXPECT_NE(image("recent.png").pixels, image("editing.png").pixels);
    EXPECT_NE(image("editing.png").pixels, image("marked.png").pixels);
}

TEST_F(RouteScreens, ASubwayStationStepsToItsNeighbourWhosePagesOpen) {
    // The subway category, the list, the first station's page; its next station; that one's exits.
    const std::string script =
        "wait 3000\ntap 146 655\nwait 1000\ntap 335 205\nwait 3000\nkey F1\nwait 1500\n"
        "tap 430 140\nwait 3000\nshot station.png\ntap 420 115\nwait 2500\nshot next.png\n"
        "tap 240 445\nwait 2500\nquit\n";
    ASSERT_EQ(play(script), 0);
    std::string stepped, page;
    for (const std::string& target : standin.log().targets()) {
        const auto at = target.find("subwayStationId=");
        const std::string id = at == std::string::npos ? "" : target.substr(at + 16, 5);
        if (target.find("/subway/subwayDetail.xml") != std::string::npos) {
            stepped = id;
        } else if (target.find("/subway/showExit.html") != std::string::npos) {
            page = id;
        }
    }
    EXPECT_FALSE(stepped.empty()) << "no step to the next station";
    EXPECT_EQ(page, stepped) << "the exits page is not the neighbour's";
    EXPECT_NE(image("station.png").pixels, image("next.png").pixels) << "the caption did not change";
}

// The script's long press rests past the map's threshold: the map's menu opens at the stylus.
static_assert(platform::kScriptLongPressMs > kLongPressSeconds * 1000 + 500,
              "a long press must outlast the map's");

TEST_F(RouteScreens, ALongPressOnTheMapOpensItsMenuWhereTheStylusRests) {
    // Without the panorama layer (on at a first start), whose walker a long press would move instead.
    ASSERT_TRUE(regSetDword(HKEY_CURRENT_USER, kAppRegistryKey, L"settings.layerSet", 0));
    // The map settled (its tiles all drawn) before the press, the menu settled before its shot.
    ASSERT_EQ(play("wait 3000\nidle\nshot map.png\nlongpress 120 150\nidle\nshot menu.png\nquit\n"), 0);
    const Image map = image("map.png"), menu = image("menu.png");
    ASSERT_FALSE(menu.pixels.empty());
    int inside = 0, covered = 0, outside = 0, moved = 0;
    for (int y = 100; y < 600; y += 5) {
        for (int x = 10; x < 470; x += 5) {
            const bool in = x > 125 && x < 390 && y > 155, out = x < 115 || x > 410 || y < 145;
            const bool changed = pixel(map, x, y) != pixel(menu, x, y);
            inside += in ? 1 : 0;
            covered += in && changed ? 1 : 0;
            outside += out ? 1 : 0;
            moved += out && changed ? 1 : 0;
        }
    }
    EXPECT_GT(covered, inside / 2) << "no menu below and right of the stylus";
    EXPECT_LT(moved, outside / 10) << "the map moved under the held stylus";
}

TEST_F(RouteScreens, AKeywordThatFindsNothingReportsAndKeepsTheInput) {
    const std::string script = "wait 3000\ntap 240 655\nwait 1500\ntype 없는곳없는곳\nwait 500\ntap 436 127\n"
                               "wait 3000\nshot report.png\ntap 87 376\nwait 1000\nshot after.png\nquit\n";
    ASSERT_EQ(play(script), 0);
    EXPECT_EQ(requests("/route/"), std::vector<std::string>{});
    // "다시검색" (the first button) closes the box; the input is still there for another keyword.
    EXPECT_TRUE(inputShown(image("after.png")));
    EXPECT_NE(image("report.png").pixels, image("after.png").pixels);
}

} // namespace
