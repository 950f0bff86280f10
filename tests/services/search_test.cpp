// Place, bus-stop and subway-station searches on the map against the stand-in: the pins, the fitted view,
// the word history, the paging and the failures, and the keyword the manager hands to its field.
#include "search_route_fixture.h"

TEST_F(SearchRouteTest, AKeywordSearchPinsEveryItemOpensTheFirstFitsTheViewAndIsRemembered) {
    mode(kMapModeSearch);
    // A second search while the first is under way is ignored.
    search()->searchWithKeyword(str(L"시청"));
    search()->searchWithKeyword(str(L"덕수궁"));
    ASSERT_TRUE(pumpUntil([&] { return !listener.senders.empty(); }));
    // Extra frames after the first answer give a wrongly started second search time to reach the
    // service or the listener, so the two counts of one below mean it never ran.
    tick(60);
    EXPECT_EQ(serviceTargets("/mm/search/poi.xml").size(), 1u);
    ASSERT_EQ(listener.senders.size(), 1u);

    SearchRequest* request = search()->currentRequest();
    ASSERT_EQ(listener.senders[0], request);
    EXPECT_TRUE(listener.oks[0]);
    EXPECT_EQ(text(request->state()->keyword()), "시청");
    ASSERT_GT(request->items()->count(), 1);
    OverlayList* markers = pins()->overlays();
    ASSERT_EQ(markers->count(), request->items()->count());
    // Markers keep the order of the items, so marker i must hold the very item object i, and
    // looking the item up must lead back to that same marker.
    for (int32_t i = 0; i < markers->count(); ++i) {
        auto* marker = dynamic_cast<SearchResultMarker*>(markers->at(i));
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(marker->item(), request->items()->item(i));
        EXPECT_EQ(findOverlayForItem(pins(), request->items()->item(i)), marker);
        EXPECT_TRUE(marker->isVisible());
        // Results can lie outside the fitted view, so the drawn position is checked only for items
        // that report being in view.
        if (marker->item()->inView()) {
            EXPECT_TRUE(drawnAtItsPlace(marker)) << text(marker->item()->title());
        }
    }
    EXPECT_EQ(pins()->selectedMarker(), markers->at(0));
    ASSERT_NE(infoWindow(), nullptr);
    EXPECT_TRUE(infoWindow()->isVisible());
    EXPECT_EQ(text(dynamic_cast<BasicString*>(infoWindow()->labelStyle().content)),
              text(request->items()->item(0)->title()));
    EXPECT_EQ(panelText(kInfoPanelTop), "'시청' 검색 결과입니다.");
    EXPECT_FALSE(BusyIndicatorHolder::instance()->isShown());
    EXPECT_TRUE(savedWord(L"시청"));
}

TEST_F(SearchRouteTest, StopKeywordsUseTheirKindTheirLevelAndTheirAnswerTables) {
    struct Case {
        const wchar_t* keyword;
        // kind is what the request holds, resultKind is what searchKind() writes through its
        // pointer, and maxLevel is the highest map level allowed once the search has ended.
        int32_t kind, resultKind, maxLevel;
        const char* type;
    };
    const Case cases[] = {{L"버스역", 1, 101, 2, "type=bus"}, {L"지하철역", 2, 102, 4, "type=subway"}};
    mode(kMapModeSearch);
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::toUtf8(c.keyword));
        // Each pass expects exactly one recorded request, so nothing from the previous keyword may
        // be left to count.
        standin->reset();
        // Level 8 lies above both limits, 2 and 4, so the level check below can pass only if the
        // search itself lowers the camera.
        MapCamera::instance()->setLevel(8);
        ASSERT_TRUE(searchFor(c.keyword));
        SearchRequest* request = search()->currentRequest();
        EXPECT_EQ(request->kind(), c.kind);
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
            // The class of the items follows the kind: 1 must give bus stops, 2 subway stations.
            EXPECT_TRUE(c.kind == 1 ? dynamic_cast<BusStopItem*>(item) != nullptr
                                    : dynamic_cast<SubwayStationItem*>(item) != nullptr);
        }
        EXPECT_EQ(pins()->overlays()->count(), request->items()->count());
        EXPECT_FALSE(savedWord(c.keyword));
    }
}

TEST_F(SearchRouteTest, AnEmptyCategoryAnswerIsAskedAgainOnceOneLevelOut) {
    mode(kMapModeSearch);
    // Far from the stand-in's world no place is in view.
    MapCamera* camera = MapCamera::instance();
    camera->target()->setCenter(CoordPoint(300000, 900000, kCoordSystemWcong));
    camera->setLevel(3);
    // The displayed camera is copied from the target so that both agree on place and level before
    // the search begins.
    camera->displayed()->assign(*camera->target());
    tick(3);
    // The indicator may have been shown before, so only the difference counts: one show for the
    // first request and one for the retry.
    const int shows = busy->shows;
    ASSERT_TRUE(searchFor(L"주유소"));
    // The retry keeps the indicator up, so that no other search starts meanwhile.
    EXPECT_EQ(busy->shows - shows, 2);
    auto targets = serviceTargets("/mm/search/poi.xml");
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_NE(targets[0], targets[1]); // the wider bounds
    // The search began at level 3, and the single retry moved out by one, giving 4.
    EXPECT_EQ(camera->target()->getLevel(), 4);
    // Two requests went out, but the listener hears once, after the retry has ended.
    ASSERT_EQ(listener.senders.size(), 1u);
    SearchRequest* request = search()->currentRequest();
    // An empty answer still counts as success; only hasResults() tells it apart from an answer
    // with places.
    EXPECT_TRUE(request->succeeded());
    EXPECT_FALSE(request->hasResults());
    EXPECT_EQ(request->state()->retryCount(), 1);
    // overlays() may be null when nothing was pinned, which counts as zero pins.
    EXPECT_EQ(pins()->overlays() ? pins()->overlays()->count() : 0, 0);
    EXPECT_FALSE(BusyIndicatorHolder::instance()->isShown());
}

TEST_F(SearchRouteTest, PagesAppendAndAFailedPageKeepsTheEarlierOnes) {
    mode(kMapModeSearch);
    ASSERT_TRUE(searchFor(L"서울"));
    SearchRequest* request = search()->activeRequest();
    ASSERT_EQ(request, search()->currentRequest());
    const int32_t firstPage = request->items()->count();
    ASSERT_EQ(firstPage, 15);
    SearchResultItem* first = request->items()->item(0);

    // Paging reuses the same request: the state moves on to the next page, then execute() runs
    // again with that state and adds to the items already held.
    request->state()->nextPage();
    request->execute(request->state());
    ASSERT_TRUE(pumpUntil([&] { return listener.senders.size() == 2; }));
    const int32_t twoPages = request->items()->count();
    EXPECT_GT(twoPages, firstPage);
    // This compares pointers: the first page's item must be the same object, not an equal copy
    // made by reloading.
    EXPECT_EQ(request->items()->item(0), first);
    EXPECT_NE(serviceTargets("/mm/search/poi.xml").back().find("pageNo=2"), std::string::npos);

    // The fault is set only after two pages have loaded, so just the third request fails and there
    // are earlier results to keep.
    standin->setFault("/mm/search/poi.xml", "close");
    request->state()->nextPage();
    request->execute(request->state());
    ASSERT_TRUE(pumpUntil([&] { return listener.senders.size() == 3; }));
    EXPECT_FALSE(listener.oks[2]);
    EXPECT_EQ(request->items()->count(), twoPages);
    EXPECT_EQ(panelText(kInfoPanelTop), "장소검색을 실패 하였습니다.");
}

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
        // searchFor() returning true means the search ended, not that it succeeded; the outcome is
        // read from the request and the listener.
        ASSERT_TRUE(searchFor(c.keyword));
        SearchRequest* request = search()->currentRequest();
        EXPECT_FALSE(request->succeeded());
        EXPECT_FALSE(request->hasResults());
        EXPECT_FALSE(listener.oks.back());
        EXPECT_EQ(panelText(kInfoPanelTop), "장소검색을 실패 하였습니다.");
        EXPECT_EQ(pins()->overlays() ? pins()->overlays()->count() : 0, 0);
        EXPECT_FALSE(savedWord(c.keyword));
        EXPECT_FALSE(BusyIndicatorHolder::instance()->isShown());
    }
}

TEST_F(SearchRouteTest, AKeywordAnswerThatArrivesInARouteModeShowsNothing) {
    mode(kMapModeSearch);
    search()->searchWithKeyword(str(L"덕수궁"));
    // The mode changes with no frame pumped since the search began, so the answer is handled when
    // the map is already in the route mode.
    mode(kMapModeCarRoute);
    // The listener must stay silent here, so the wait is for the indicator to go away; the frames
    // after it leave room for a late notification to show up.
    ASSERT_TRUE(pumpUntil([] { return !BusyIndicatorHolder::instance()->isShown(); }));
    tick(10);
    EXPECT_TRUE(listener.senders.empty());
    EXPECT_EQ(pins()->overlays() ? pins()->overlays()->count() : 0, 0);
    EXPECT_FALSE(savedWord(L"덕수궁"));
}

TEST_F(SearchRouteTest, TheAroundViewFlagMakesTheNextSearchAViewSearchForAllItsPagesOnly) {
    mode(kMapModeSearch);
    search()->setAroundView(true);
    ASSERT_TRUE(searchFor(L"을지로"));
    SearchRequest* around = search()->currentRequest();
    EXPECT_TRUE(around->aroundView());
    // The search uses up the manager's flag, while the request keeps its own copy. That is why
    // page two is still bound to the view and the next search is not.
    EXPECT_FALSE(search()->aroundViewOnce());
    around->state()->nextPage();
    around->execute(around->state());
    ASSERT_TRUE(pumpUntil([&] { return listener.senders.size() == 2; }));
    ASSERT_TRUE(searchFor(L"명동"));
    auto targets = serviceTargets("/mm/search/poi.xml");
    // Two pages of the first search plus one request for the second make three, in that order, so
    // the loop covers indexes 0 and 1 and the plain search is index 2.
    ASSERT_EQ(targets.size(), 3u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NE(targets[i].find("type=place"), std::string::npos) << targets[i];
        EXPECT_NE(targets[i].find("minX="), std::string::npos) << targets[i];
    }
    EXPECT_EQ(targets[2].find("minX="), std::string::npos) << targets[2];
    // Its keyword counts as a category's: not remembered.
    EXPECT_FALSE(savedWord(L"을지로"));
    EXPECT_TRUE(savedWord(L"명동"));
}

TEST_F(SearchRouteTest, TheManagersKeywordGoesToItsFieldOnly) {
    // The keyword field is the search screen's: the manager hands the keyword to it and keeps its own.
    struct Field : SearchKeywordListener {
        void onKeyword(BasicString* keyword) override { heard.push_back(text(keyword)); }
        std::vector<std::string> heard;
    } field;
    search()->setKeywordListener(&field);
    search()->keywordState()->setKeyword(str(L"시청"));
    search()->clearSearch();
    // Clearing hands the field one empty keyword, while the manager's own state still holds the
    // word set before.
    EXPECT_EQ(field.heard, std::vector<std::string>{""});
    EXPECT_EQ(text(search()->keywordState()->keyword()), "시청");
    // The field is local to this test, so it is detached before it goes out of scope. Clearing
    // with no listener must also work, and the count of one shows that the detached field heard
    // nothing more.
    search()->setKeywordListener(nullptr);
    search()->clearSearch();
    EXPECT_EQ(field.heard.size(), 1u);
}
