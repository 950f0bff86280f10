// The pages' standard texts and stack behaviour, their route and search texts, and the ordering of
// results by distance, as tables of cases.
#include "BindSupport.h"
#include "drawing_support.h"
#include "foundation/core/AutoreleasePool.h"
#include "foundation/store/Favorites.h"
#include "screens/common/PageBase.h"
#include "screens/common/PageHelpers.h"
#include "services/model/SearchModels.h"
#include "toolkit/tableview/TableViewWindow.h"
#include "ui_harness.h"

namespace {

// A screen that only counts what the stack does to it.
struct CountingScreen : Screen {
    // destroy() reports success without deleting anything, so these screens can live as locals of
    // a test and be pushed again after they were destroyed.
    void show(int) override {}
    void hide() override {}
    bool destroy(int) override {
        ++destroyed;
        return true;
    }
    void setParent(HWND) override {}
    int destroyed = 0;
};

// Supplies the string-table entries that the helpers look up by number, and a global pool for the
// strings they hand out.
class PageTexts : public testui::UiTest {
protected:
    void SetUp() override {
        testui::UiTest::SetUp();
        createGlobalAutoreleasePool();
        res.string(34, L"이전");
        res.string(35, L"지도");
        res.string(641, L"'%s' 검색결과");
        res.string(642, L"'%s' 검색목록");
        res.string(76, L"추천 검색어가 없습니다.");
        res.string(26, L"최근 경로");
        res.install();
    }
    void TearDown() override {
        // A test's local screens are gone before this runs, so a test that pushes them has to
        // empty the stack itself, as the soft-key test does with its last goToMapIfStacked().
        ScreenManager::instance().clear();
        renewGlobalAutoreleasePool();
        testui::UiTest::TearDown();
    }
    toolkittest::Resources res{nullptr};
};

// Walks the stack through depths 1, 2, 1, 2 and 0. At depth 1 the left key reads "지도" and the
// right one is empty; at depth 2 they read "이전" and "지도".
TEST_F(PageTexts, SoftKeyTextsFollowTheStackDepth) {
    CountingScreen a, b;
    ScreenManager::instance().push(&a);
    EXPECT_EQ(backOrMapText(), L"지도");
    EXPECT_EQ(mapTextIfStacked(), L"") << "the command is disabled";
    goToMapIfStacked();
    EXPECT_EQ(ScreenManager::instance().count(), 1) << "one screen: nothing happens";
    EXPECT_EQ(a.destroyed, 0);
    ScreenManager::instance().push(&b);
    EXPECT_EQ(backOrMapText(), L"이전");
    EXPECT_EQ(mapTextIfStacked(), L"지도");
    EXPECT_EQ(mapText(), L"지도");
    EXPECT_EQ(backText(), L"이전");
    EXPECT_EQ(emptyText(), L"");
    // Removes the top screen alone: b is destroyed once and a comes back to the top untouched.
    goBack();
    EXPECT_EQ(b.destroyed, 1);
    EXPECT_EQ(ScreenManager::instance().top(), &a);
    ScreenManager::instance().push(&b);
    goToMapIfStacked();
    EXPECT_EQ(ScreenManager::instance().count(), 0);
    EXPECT_EQ(a.destroyed, 1);
    // b counts two because it was pushed twice: goBack() ended its first stay, goToMapIfStacked()
    // its second.
    EXPECT_EQ(b.destroyed, 2);
}

TEST(RowCommandCodes, RowsCarryAPointerToTheirCode) {
    void* data = rowCommandData(kRowSetEnd);
    EXPECT_EQ(rowCommandCode(data), 1001);
    EXPECT_EQ(data, rowCommandData(kRowSetEnd)) << "one constant per code";
    // Null row data reads as code 0, so a row added without a command needs no special case when
    // it is tapped.
    EXPECT_EQ(rowCommandCode(nullptr), 0);
    EXPECT_EQ(rowCommandCode(rowCommandData(kRowRecentRoutes)), 1009);
}

// There is more when the total exceeds page times 15. Page 3 covers 45 results, so 45 is complete
// and 46 is not; page 0 covers none, so a total of 1 already means more.
TEST(ResultPages, MorePagesWaitWhenTheTotalPassesFifteenAPage) {
    struct Case {
        int32_t page, total;
        bool more;
    } cases[] = {{3, 45, false}, {3, 46, true}, {1, 15, false}, {1, 16, true}, {0, 0, false}, {0, 1, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(hasMoreResultPages(c.page, c.total), c.more) << c.page << "/" << c.total;
    }
}

// Keeps each bound answer in a list and releases it at tear-down, so a test may use the pointers,
// and items inside the answers, until it ends. The pool is created once for the suite and renewed
// after each test.
class RouteTexts : public ::testing::Test {
protected:
    static void SetUpTestSuite() { createGlobalAutoreleasePool(); }
    void TearDown() override {
        for (BaseObject* o : answers) {
            o->release();
        }
        renewGlobalAutoreleasePool();
    }
    CarRoutePathData* route(const std::string& attributes) {
        auto* p = bindtest::bind<CarRoutePathData>(3, "<pathdata " + attributes + "/>");
        answers.push_back(p);
        return p;
    }
    std::vector<BaseObject*> answers;
};

// Method 0 puts "최단경로: " in front, 1 puts "추천경로: ", and 2 has no prefix. The walking part is left
// out when the attribute is missing, empty or made up of blanks.
TEST_F(RouteTexts, CarRouteSummaryByMethodAndWalk) {
    struct Case {
        int32_t method;
        std::string attributes;
        std::wstring text;
    } cases[] = {
        {0, R"(length="3.2km" time="12분")", L"최단경로: 3.2km, 차량 12분"},
        {1, R"(length="3.2km" time="12분" walk="300m")", L"추천경로: 3.2km, 차량 12분, 도보 300m"},
        {2, R"(length="1km" time="3분" walk="50m")", L"1km, 차량 3분, 도보 50m"},
        {0, R"(length="1km" time="3분" walk="   ")", L"최단경로: 1km, 차량 3분"},
        {1, R"(length="1km" time="3분" walk="")", L"추천경로: 1km, 차량 3분"},
    };
    for (const Case& c : cases) {
        // Old text in the output shows that the summary replaces it and is not appended.
        std::wstring out = L"지난 글";
        formatCarRouteText(out, route(c.attributes), c.method);
        EXPECT_EQ(out, c.text) << c.attributes;
    }
    std::wstring untouched = L"그대로";
    // Without a route the output is left as it was, not cleared, so a caller must not take a
    // non-empty string as proof of a route.
    formatCarRouteText(untouched, nullptr, 0);
    EXPECT_EQ(untouched, L"그대로");
}

TEST_F(RouteTexts, TheRouteTitleNeedsBothPoints) {
    // The two point names live outside the fixture and survive from test to test, so they are
    // cleared here and again at the end.
    setRoutePointName(kPointKindStart, nullptr);
    setRoutePointName(kPointKindEnd, nullptr);
    EXPECT_EQ(formatRouteTitle(), L"");
    setRoutePointName(kPointKindStart, BasicString::create(L"서울역"));
    EXPECT_EQ(formatRouteTitle(), L"") << "only the start";
    setRoutePointName(kPointKindEnd, BasicString::create(L"시청"));
    EXPECT_EQ(formatRouteTitle(), L"서울역 > 시청");
    // "서울역 > " takes 6 of the 259 characters, which leaves room for 253 of the 400 in the end
    // point's name.
    setRoutePointName(kPointKindEnd, BasicString::createFromStdString(std::wstring(400, L'가')));
    const std::wstring cut = formatRouteTitle();
    EXPECT_EQ(cut.size(), 259u) << "cut at the field's end";
    EXPECT_EQ(cut.substr(0, 6), L"서울역 > ");
    setRoutePointName(kPointKindStart, nullptr);
    setRoutePointName(kPointKindEnd, nullptr);
}

// ---- ordering --------------------------------------------------------------------------------------------
class Ordering : public RouteTexts {
protected:
    // Items at (x, y) with their in-view flag, named by their index.
    std::vector<SearchResultItem*> items(const std::vector<std::tuple<float, float, bool>>& at) {
        // Each item's name is its index in the table, so an order can be written as a string of
        // digits. That works for up to ten items, while an index is one digit.
        std::string xml = "<result>";
        for (size_t i = 0; i < at.size(); ++i) {
            xml += "<item type=\"place\"><name>" + std::to_string(i) + "</name><x>" +
                   std::to_string(std::get<0>(at[i])) + "</x><y>" + std::to_string(std::get<1>(at[i])) +
                   "</y><inView>" + (std::get<2>(at[i]) ? "true" : "false") + "</inView></item>";
        }
        auto* r = bindtest::bind<PlaceSearchResult>(0, xml + "</result>");
        // The result is kept until tear-down because the returned vector holds bare pointers into
        // its items.
        answers.push_back(r);
        std::vector<SearchResultItem*> out;
        for (int32_t i = 0; i < r->allItems()->count(); ++i) {
            out.push_back(dynamic_cast<SearchResultItem*>(r->allItems()->itemAt(i)));
        }
        return out;
    }
    static std::string names(const std::vector<SearchResultItem*>& v) {
        std::string s;
        for (auto* item : v) {
            s += bindtest::text(item->name());
        }
        return s;
    }
};

// The in-view flag chooses the centre, not the rank: item 4 is out of view and still comes first.
// Squared distances from (100, 50) are 100 for item 4, 6100 for 3, 10900 for 2, 12500 for 1 and
// 812500 for 0. The centre is that of the bounding box; the average of the three points, (80, 40),
// would put 1 ahead of 2.
TEST_F(Ordering, NearestToTheMiddleOfTheItemsInViewFirst) {
    struct Case {
        const char* what;
        std::vector<std::tuple<float, float, bool>> at;
        std::string order;
    } cases[] = {
        // In view: 1, 2 and 3, the middle of their box (100, 50); 4 lies near it, 0 far out.
        {"in view",
         {{1000, 0, false}, {0, 0, true}, {200, 20, true}, {40, 100, true}, {110, 50, false}},
         "43210"},
        // None in view: the middle of all four, (50, 50).
        {"none in view", {{0, 0, false}, {100, 90, false}, {60, 40, false}, {20, 100, false}}, "2310"},
        {"one item", {{5, 5, true}}, "0"},
    };
    for (const Case& c : cases) {
        std::vector<SearchResultItem*> v = items(c.at);
        sortItemsByDistance(v);
        EXPECT_EQ(names(v), c.order) << c.what;
    }
    std::vector<SearchResultItem*> none;
    sortItemsByDistance(none);
    EXPECT_TRUE(none.empty());
}

// (3, 4) and (4, 3) both lie 5 from the origin and (0, 6) lies 6 away. A sort needs a comparison
// that is false both ways for equal items; answering true for a tie would break its ordering rule.
TEST_F(Ordering, CompareByDistanceIsStrict) {
    std::vector<SearchResultItem*> v = items({{3, 4, false}, {4, 3, false}, {0, 6, false}});
    const CoordPoint origin(0, 0, kCoordSystemCong);
    EXPECT_FALSE(compareByDistance(origin, v[0], v[1])) << "equal distances are not less";
    EXPECT_FALSE(compareByDistance(origin, v[1], v[0]));
    EXPECT_TRUE(compareByDistance(origin, v[0], v[2]));
    EXPECT_FALSE(compareByDistance(origin, v[2], v[0]));
}

// The items in view span (0, 0) to (10, 10), so the centre is (5, 5). Squared distances are 29 for
// item 3, 34 for 2 and 50 for 1, with item 0 far behind.
TEST_F(Ordering, AResultListIsSortedInPlace) {
    std::vector<SearchResultItem*> v = items({{900, 0, false}, {0, 0, true}, {10, 2, true}, {3, 10, true}});
    SearchResultItemList* list = SearchResultItemList::create();
    for (auto* item : v) {
        list->append(item);
    }
    sortSearchResultsByDistance(list);
    std::vector<SearchResultItem*> after;
    for (int32_t i = 0; i < list->count(); ++i) {
        after.push_back(list->item(i));
    }
    EXPECT_EQ(names(after), "3210");
    list->release();
    // A null list is accepted and nothing is sorted.
    sortSearchResultsByDistance(nullptr);
}

} // namespace

namespace {

TEST_F(PageTexts, WithoutMatchingWordsTheSuggestionsSayThereAreNone) {
    testui::MessageSpy spy;
    HWND window = spy.create(WS_POPUP | WS_VISIBLE, 0, 0, 480, 600);
    TableViewWindow list;
    ASSERT_EQ(list.create(nullptr, window), 1);
    list.setStyle(1);
    // A stale row is put in first, so the counts below also show that filling replaces the old
    // rows. The second pass starts from the row of the first in the same way.
    list.rows().addTextItem(L"지난 행", nullptr, 0, 0);
    for (bool recent : {false, true}) {
        // No word history is open: nothing matches.
        KeywordSuggester::instance()->fillKeywordSuggestions(L"없는말", &list, recent, true);
        // The notice takes one row. With the recent flag set, a row leading to the recent routes
        // follows it, which makes two.
        ASSERT_EQ(list.getItemCount(), recent ? 2 : 1);
        EXPECT_STREQ(list.getItemCellText(0), L"추천 검색어가 없습니다.");
        // The notice carries no command, unlike the recent-routes row under it.
        EXPECT_EQ(rowCommandCode(list.getItemData(0)), 0);
        if (recent) {
            EXPECT_STREQ(list.getItemCellText(1), L"최근 경로");
            EXPECT_EQ(rowCommandCode(list.getItemData(1)), kRowRecentRoutes);
        }
    }
}

TEST(Favorites, TheFirstPositionInTheFavouritesSystemOrWcongZero) {
    FavoriteItem* none = new FavoriteItem();
    EXPECT_TRUE(favoriteCoordinate(none).equals(CoordPoint(0, 0, kCoordSystemWcong)));
    FavoriteItem* two = new FavoriteItem();
    two->coordSystem = kCoordSystemCong;
    // The second position is there to be ignored: a favourite with several points is placed at its
    // first.
    two->positions = {CoordPoint(309000, 552000, kCoordSystemCong), CoordPoint(1, 2, kCoordSystemCong)};
    EXPECT_TRUE(favoriteCoordinate(two).equals(CoordPoint(309000, 552000, kCoordSystemCong)));
    // A null favourite gives the same Wcong zero as one without positions, so callers get a valid
    // point either way.
    EXPECT_TRUE(favoriteCoordinate(nullptr).equals(CoordPoint(0, 0, kCoordSystemWcong)));
    none->release();
    two->release();
}

// The favourite is turned into a request that is already finished and successful, with one item,
// so pages can show it just like a search that was answered. A null favourite is refused with
// false.
TEST(Favorites, AFavouriteBecomesTheOnePlaceResultOfASearchForItsName) {
    EXPECT_FALSE(showFavoriteAsSearchResult(nullptr));
    FavoriteItem* home = new FavoriteItem();
    home->setName(BasicString::create(L"우리집"));
    home->coordSystem = kCoordSystemCong;
    home->positions = {CoordPoint(501043, 1120809, kCoordSystemCong)};
    ASSERT_TRUE(showFavoriteAsSearchResult(home));
    // Released before the results are looked at: they have to stand without the caller's reference
    // to the favourite.
    home->release();
    SearchRequest* request = currentSearchRequest();
    ASSERT_NE(request, nullptr);
    EXPECT_TRUE(request->finished());
    EXPECT_TRUE(request->succeeded());
    ASSERT_TRUE(request->hasResults());
    ASSERT_EQ(request->items()->count(), 1);
    auto* item = dynamic_cast<PlaceSearchItem*>(request->items()->item(0));
    ASSERT_NE(item, nullptr);
    EXPECT_STREQ(item->name()->c_str(), L"우리집");
    // The favourite's name fills in for the address too, and serves as the keyword further down.
    EXPECT_STREQ(item->address()->c_str(), L"우리집");
    EXPECT_STREQ(item->tag()->c_str(), L"BOOKMARKITEM");
    EXPECT_STREQ(item->categoryName2()->c_str(), L"장소검색");
    EXPECT_STREQ(item->categoryName3()->c_str(), L"주소");
    EXPECT_EQ(item->kind(), kPlaceKindPlace);
    EXPECT_FALSE(item->inView());
    EXPECT_NEAR(item->coordinate().x, 501043, 1.0);
    EXPECT_NEAR(item->coordinate().y, 1120809, 1.0);
    EXPECT_STREQ(request->state()->keyword()->c_str(), L"우리집");
    auto* answer = dynamic_cast<PlaceSearchResult*>(request->answer());
    ASSERT_NE(answer, nullptr);
    // The one result counts under addresses and not under places, although the item's own kind is
    // kPlaceKindPlace.
    EXPECT_EQ(answer->addressTotalCount(), 1);
    EXPECT_EQ(answer->placeTotalCount(), 0);
    // The search manager is shared by the whole process, so the made-up request is cleared before
    // another test can find it.
    SearchManager::instance()->clearSearch();
}

} // namespace

namespace {

struct QuietListener : SearchListener {
    void onSearchDone(BaseObject*, bool) override {}
};

// A closing page may find that the next page has already registered itself. forgetSearchListener()
// therefore compares first: passing other leaves page in place, and passing page clears it.
TEST(SearchListeners, APageGoingLetsGoOfTheNextPagesListenerOnlyWhenItIsItself) {
    QuietListener page, other;
    SearchManager::instance()->setListener(&page);
    forgetSearchListener(&other);
    EXPECT_EQ(SearchManager::instance()->resultDelegate(), &page);
    // This also keeps the shared manager from holding a pointer to a local listener once the test
    // returns.
    forgetSearchListener(&page);
    EXPECT_EQ(SearchManager::instance()->resultDelegate(), nullptr);
}

} // namespace
