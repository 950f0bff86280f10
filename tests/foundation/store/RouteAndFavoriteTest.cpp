// The route history and the favourites over their shipped templates.
#include "StoreTestSupport.h"
#include "foundation/store/DatabaseFiles.h"
#include "foundation/store/Favorites.h"
#include "foundation/store/RouteHistory.h"

namespace {

class RouteHistoryTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        installDatabaseFiles();
        _routes = std::make_unique<RouteHistory>();
        ASSERT_TRUE(_routes->install());
    }
    void TearDown() override {
        _routes.reset();
        StoreTest::TearDown();
    }

    // The route search's recording rule: one row per pair of titles.
    void record(const wchar_t* start, const wchar_t* end, CoordPoint from, CoordPoint to) {
        RouteHistoryEntity* route = RouteHistoryEntity::create();
        route->setStartName(S(start));
        route->setEndName(S(end));
        route->startPosition = from;
        route->endPosition = to;
        const int32_t idx = _routes->table()->findId(route->startName(), route->endName());
        if (idx < 0) {
            _routes->table()->insert(route);
        } else {
            _routes->table()->touch(idx);
        }
        platform::advanceVirtualClock(1000);
    }
    int rows() { return queryInt(historyFile(), "SELECT count(*) FROM route_history"); }

    std::unique_ptr<RouteHistory> _routes;
};

TEST_F(RouteHistoryTest, SameTitlesAreOneRowThatKeepsItsFirstPositions) {
    record(L"서울역", L"강남역", CoordPoint(10, 20, kCoordSystemWcong),
           CoordPoint(30, 40, kCoordSystemWcong));
    const double first = std::atof(queryText(historyFile(), "SELECT updatetime FROM route_history").c_str());
    record(L"서울역", L"강남역", CoordPoint(99, 99, kCoordSystemWcong),
           CoordPoint(99, 99, kCoordSystemWcong));
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(queryInt(historyFile(), "SELECT hitcount FROM route_history"), 2);
    EXPECT_GT(std::atof(queryText(historyFile(), "SELECT updatetime FROM route_history").c_str()), first);
    RouteHistoryEntityList* list = _routes->table()->list(true, 50);
    ASSERT_EQ(list->count(), 1);
    EXPECT_FLOAT_EQ(list->objectAt(0)->startPosition.x, 10.0f);
    EXPECT_EQ(_routes->table()->findId(S(L"강남역"), S(L"서울역")), -1);
}

TEST_F(RouteHistoryTest, CongPositionsAreStoredAsWcong) {
    const CoordPoint cong(200000.0, 500000.0, kCoordSystemCong);
    record(L"가", L"나", cong, cong);
    const CoordPoint wcong = cong.toWcong();
    RouteHistoryEntity* stored = _routes->table()->list(true, 50)->objectAt(0);
    EXPECT_EQ(stored->startPosition.system, kCoordSystemWcong);
    EXPECT_FLOAT_EQ(stored->startPosition.x, wcong.x);
    EXPECT_FLOAT_EQ(stored->endPosition.y, wcong.y);
}

TEST_F(RouteHistoryTest, ListsHoldTwoPastTheLimitNewestOrMostUsedFirst) {
    for (int i = 0; i < 60; ++i) {
        record((L"출발" + std::to_wstring(i)).c_str(), L"도착", CoordPoint(), CoordPoint());
    }
    record(L"출발3", L"도착", CoordPoint(), CoordPoint()); // the most used, and now the newest
    RouteHistoryEntityList* newest = _routes->table()->list(true, 50);
    ASSERT_EQ(newest->count(), 52);
    EXPECT_TRUE(newest->objectAt(0)->startName()->equalsChars(L"출발3"));
    EXPECT_TRUE(newest->objectAt(1)->startName()->equalsChars(L"출발59"));
    EXPECT_TRUE(_routes->table()->list(false, 50)->objectAt(0)->startName()->equalsChars(L"출발3"));
}

TEST_F(RouteHistoryTest, InstallTrimsToTheNewest500) {
    for (int i = 0; i < 600; ++i) {
        record((L"출발" + std::to_wstring(i)).c_str(), L"도착", CoordPoint(), CoordPoint());
    }
    RouteHistory next;
    ASSERT_TRUE(next.install());
    EXPECT_EQ(rows(), 500);
    EXPECT_EQ(next.table()->findId(S(L"출발99"), S(L"도착")), -1);
    EXPECT_GT(next.table()->findId(S(L"출발100"), S(L"도착")), 0);
}

TEST_F(RouteHistoryTest, RemovingAnUnknownIdxIsSilent) {
    record(L"가", L"나", CoordPoint(), CoordPoint());
    std::string log = captureConsole([&] { _routes->table()->remove(12345); });
    EXPECT_EQ(log, "");
    EXPECT_EQ(rows(), 1);
    _routes->table()->remove(_routes->table()->findId(S(L"가"), S(L"나")));
    EXPECT_EQ(rows(), 0);
}

class FavoritesTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        installDatabaseFiles();
        _favorites = std::make_unique<FavoriteManager>();
        ASSERT_TRUE(_favorites->install());
    }
    void TearDown() override {
        _favorites.reset();
        StoreTest::TearDown();
    }
    int rows() { return queryInt(favoriteFile(), "SELECT count(*) FROM favorite"); }

    std::unique_ptr<FavoriteManager> _favorites;
};

TEST_F(FavoritesTest, EmptyNameWritesNothing) {
    _favorites->addFavorite(S(L""), CoordPoint(1, 2, kCoordSystemWcong));
    _favorites->addFavorite(nullptr, CoordPoint(1, 2, kCoordSystemWcong));
    EXPECT_EQ(rows(), 0);
}

TEST_F(FavoritesTest, PositionRoundTripsAsTextInWcong) {
    _favorites->addFavorite(S(L"우리 집 \"본가\""), CoordPoint(12.5, 3.25, kCoordSystemWcong));
    EXPECT_EQ(queryText(favoriteFile(), "SELECT coords FROM favorite"), "12.5,3.25");
    EXPECT_EQ(queryText(favoriteFile(), "SELECT coord_type FROM favorite"), "wcong");
    EXPECT_EQ(queryText(favoriteFile(), "SELECT remote_id FROM favorite"), "0");
    EXPECT_EQ(queryText(favoriteFile(), "SELECT display_order FROM favorite"), "100.0");
    FavoriteItemList* items = _favorites->loadAll(100);
    ASSERT_EQ(items->count(), 1);
    FavoriteItem* item = items->objectAt(0);
    EXPECT_TRUE(item->name()->equalsChars(L"우리 집 \"본가\""));
    ASSERT_EQ(item->positions.size(), 1u);
    EXPECT_EQ(item->positions[0].system, kCoordSystemWcong);
    EXPECT_EQ(item->positions[0].x, 12.5f);
    EXPECT_EQ(item->positions[0].y, 3.25f);
}

TEST_F(FavoritesTest, FloatsComeBackExactlyAndUnpairedNumbersAreDropped) {
    const float x = 497312.37f;
    const float y = 1127483.1f;
    _favorites->addFavorite(S(L"정확"), CoordPoint(x, y, kCoordSystemWcong));
    FavoriteItem* item = _favorites->loadAll(100)->objectAt(0);
    EXPECT_EQ(item->positions[0].x, x);
    EXPECT_EQ(item->positions[0].y, y);

    FavoriteItem* parsed = autoreleased(new FavoriteItem());
    FavoriteDB::parseCoords(S(L"1,2|3,4|5"), parsed);
    ASSERT_EQ(parsed->positions.size(), 2u);
    EXPECT_EQ(parsed->positions[1].x, 3.0f);
    EXPECT_EQ(parsed->positions[1].y, 4.0f);
}

TEST_F(FavoritesTest, LoadAllHoldsTwoPastTheLimitInRowOrder) {
    for (int i = 0; i < 110; ++i) {
        _favorites->addFavorite(S((L"곳" + std::to_wstring(i)).c_str()), CoordPoint(i, i, kCoordSystemWcong));
    }
    FavoriteItemList* all = _favorites->loadAll(100);
    ASSERT_EQ(all->count(), 102);
    const int32_t third = all->objectAt(2)->id;
    platform::advanceVirtualClock(5000);
    _favorites->touch(third);
    FavoriteItemList* after = _favorites->loadAll(100);
    EXPECT_EQ(after->objectAt(2)->id, third);
    EXPECT_TRUE(after->objectAt(0)->name()->equalsChars(L"곳0"));
    _favorites->remove(third);
    EXPECT_EQ(rows(), 109);
}

// A statement that cannot be prepared is reported once and never bound or stepped.
TEST_F(FavoritesTest, FailedPrepareIsNeitherBoundNorStepped) {
    ASSERT_TRUE(execSql(favoriteFile(), "DROP TABLE favorite"));
    std::string log = captureConsole([&] {
        _favorites->touch(1);
        _favorites->remove(1);
        _favorites->addFavorite(S(L"집"), CoordPoint(1, 2, kCoordSystemWcong));
        EXPECT_EQ(_favorites->loadAll(10), nullptr);
    });
    const std::string line = "ERROR:failed to prepare statement: message='no such table: favorite'.\n";
    size_t lines = 0;
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) {
        ++lines;
    }
    EXPECT_EQ(lines, 4u) << log;
    EXPECT_EQ(log.find("failed to update"), std::string::npos) << log;
    EXPECT_EQ(log.find("failed to insert"), std::string::npos) << log;
}

} // namespace
