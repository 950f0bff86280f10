// Car and transit routes on the map against the stand-in: the requests, the line, the steps and the two
// points, the history, the map mode's changes, and how a search and a route meet.
#include "search_route_fixture.h"

#include "foundation/core/NotificationCenter.h"
#include "map/marker/RouteMarkers.h"
#include "map/overlay/PolylineOverlay.h"
#include "map/overlay/RouteOverlayGroup.h"

TEST_F(SearchRouteTest, ACarRouteAsksRealtimeThenDistAndShowsLineStepsAndBothPoints) {
    Field start, end;
    routes()->setStartPage(&start);
    routes()->setEndPage(&end);
    ASSERT_TRUE(routeBetween(kMapModeCarRoute));
    auto targets = serviceTargets("/mm/route/");
    // One car search makes two requests. The log keeps them in the order sent, so the index tells
    // which was asked first.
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
    // The pointers are compared, not the points: the polyline uses the request's own line object,
    // so a new line has to be handed to the group again.
    EXPECT_EQ(group->polyline()->points(), request->routeLine());
    EXPECT_GT(request->routeLine()->count(), 2);
    OverlayList* list = group->overlays();
    RouteResultItemList* steps = request->steps();
    // With 5 steps the list holds 7 overlays: the start marker at 0, the steps at 1 to 5 and the
    // end marker at 6. Step i is therefore looked up at i + 1.
    ASSERT_EQ(list->count(), steps->count() + 2);
    EXPECT_EQ(list->at(0), RouteServiceHolder::instance()->pointMarkerFor(kPointKindStart));
    EXPECT_EQ(list->at(list->count() - 1), RouteServiceHolder::instance()->pointMarkerFor(kPointKindEnd));
    bool renamed = false;
    for (int32_t i = 0; i < steps->count(); ++i) {
        auto* marker = dynamic_cast<RouteResultMarker*>(list->at(i + 1));
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(marker->item(), steps->item(i));
        EXPECT_EQ(text(steps->item(i)->label()), std::to_string(i + 1));
        // Collected over the whole loop, because the test needs one step with the substitute title
        // and does not care which.
        renamed = renamed || text(steps->item(i)->title()) == "방향전환";
        EXPECT_TRUE(drawnAtItsPlace(marker));
    }
    EXPECT_TRUE(renamed); // the stand-in's unnamed nodes
    EXPECT_EQ(group->selectedMarker(), list->at(0));
    EXPECT_TRUE(drawnAtItsPlace(RouteServiceHolder::instance()->pointMarkerFor(kPointKindStart)));
    EXPECT_TRUE(drawnAtItsPlace(RouteServiceHolder::instance()->pointMarkerFor(kPointKindEnd)));
    EXPECT_EQ(panelText(kInfoPanelTop), "서울역 → 청계천");
    EXPECT_EQ(panelText(kInfoPanelBottom), text(request->summaryText()));
    EXPECT_EQ(start.value, L"서울역");
    // The field stores its programmatic flag with each write, so true here means the flag was up
    // while the last text was written.
    EXPECT_EQ(end.writtenByProgram.back(), true);
    // Base for the two later comparisons. It also proves that a single row matches, since two rows
    // would come back as -2.
    const int hits = routeHistoryHits("서울역", "청계천");
    EXPECT_GE(hits, 1);

    // The other answer: a new line and its own steps; the history is not written again.
    RouteLine* realtimeLine = request->routeLine();
    // Keeps the old line alive while it is replaced. If it were freed, the new line could get the
    // same address and the pointer comparison below would fail for no good reason.
    realtimeLine->retain();
    // The second argument is not the variant: 0 leads to variant 1, and 1 leads back to variant 0.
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
    // The row is found by its two titles, and routeBetween() always sets the same ones, so the
    // count goes up by exactly one.
    EXPECT_EQ(routeHistoryHits("서울역", "청계천"), hits + 1);
    EXPECT_FALSE(BusyIndicatorHolder::instance()->isShown());
}

// The first failure is final: no second request, no result and no history entry. The listener is
// told all the same, otherwise routeBetween() would return false.
TEST_F(SearchRouteTest, AFailedRealtimeRequestEndsTheCarSearchWithoutAskingMore) {
    standin->setFault("/mm/route/car.xml", "status:500");
    // Read before the search, because an earlier test of the suite may have stored this route
    // already. Without a row the count is 0.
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

// Success and a result are two things. Both requests are answered here, so succeeded() is true,
// but the path shown by default is missing, so hasResult() is false.
TEST_F(SearchRouteTest, CarAnswersWithoutTheRecommendedRouteShowNoStepsUntilTheOtherIsPicked) {
    standin->setFault("/mm/route/car.xml", "xml-method-shortest", 2);
    ASSERT_TRUE(routeBetween(kMapModeCarRoute));
    EXPECT_EQ(serviceTargets("/mm/route/").size(), 2u);
    RouteRequest* request = routes()->currentRouteRequest();
    EXPECT_TRUE(request->succeeded());
    EXPECT_FALSE(request->hasResult());
    // Without a path the steps are null while the line is an object with no points, so code that
    // reads them has to handle both forms.
    EXPECT_EQ(request->steps(), nullptr);
    ASSERT_NE(request->routeLine(), nullptr);
    EXPECT_EQ(request->routeLine()->count(), 0);
    EXPECT_EQ(panelText(kInfoPanelTop), "길찾기 경로 검색 결과가 없습니다.");
    EXPECT_EQ(panelText(kInfoPanelBottom), "출발/도착 아이콘을 길게 누르면 이동 가능합니다.");
    // The shortest route is there to be picked.
    routes()->showCarRoute(request, 0);
    // hasResult() follows the variant that is shown: the same request turns from false to true
    // when a variant with a path is picked.
    EXPECT_TRUE(request->hasResult());
    EXPECT_EQ(request->variant(), 1);
    EXPECT_GT(request->routeLine()->count(), 2);
}

// One request brings the routings of all kinds. The request object points at one of them and takes
// its steps from that routing's list.
TEST_F(SearchRouteTest, TransitShowsTheFirstRoutingOfTheFirstKindThatHasOne) {
    ASSERT_TRUE(routeBetween(kMapModeTransitRoute));
    auto targets = serviceTargets("/mm/route/");
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0].rfind("/mm/route/transit.xml", 0), 0u);
    RouteRequest* request = routes()->currentRouteRequest();
    ASSERT_EQ(request, routes()->requestFor(kRouteTypeTransit));
    ASSERT_TRUE(request->hasResult());
    auto* answer = dynamic_cast<TransitRoutings*>(request->results());
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(request->selectedRouting(), firstRouteItem(answer));
    // Kind 0 has a routing in this answer, so the first item over all kinds and the first item of
    // kind 0 are the same object.
    EXPECT_EQ(request->selectedRouting(), answer->routingsOfKind(0)->itemAt(0));
    ResultListView* items = request->selectedRouting()->listItems();
    ASSERT_EQ(request->steps()->count(), items->count());
    for (int32_t i = 0; i < items->count(); ++i) {
        auto* item = dynamic_cast<TransitListItem*>(request->steps()->item(i));
        // The steps are the routing's own list items, not copies, so both the pointers and the
        // order have to agree.
        ASSERT_EQ(item, items->itemAt(i));
        EXPECT_EQ(item->label(), item->noticeType()); // transit items keep their own labels
    }
    RouteOverlayGroup* group = RouteServiceHolder::instance()->overlayGroup();
    // A transit route selects the overlay at index 1, where a car route selects the start marker
    // at index 0.
    EXPECT_EQ(group->selectedMarker(), group->overlays()->at(1));

    // Another routing of the answer replaces the steps and the line.
    auto* other = dynamic_cast<TransitRouting*>(answer->routingsOfKind(1)->itemAt(0));
    ASSERT_NE(other, nullptr);
    // The numbers repeat where the routing was found, kind 1 and item 0; the kind comes back as
    // variant().
    request->selectRouting(other, 1, 0);
    EXPECT_EQ(request->selectedRouting(), other);
    EXPECT_EQ(request->variant(), 1);
    EXPECT_EQ(request->steps()->count(), other->listItems()->count());
    // Asking for a car route now drops the transit answer.
    ASSERT_TRUE(routeBetween(kMapModeCarRoute));
    // The transit slot gives up its answer here, so answer, other and items from above must not be
    // used after this point.
    EXPECT_EQ(routes()->requestFor(kRouteTypeTransit)->results(), nullptr);
    EXPECT_FALSE(routes()->requestFor(kRouteTypeTransit)->hasResult());
}

// The two point objects stay in place with their kinds 1 and 2, and their contents trade places. A
// pointer to start() still means the start after a swap.
TEST_F(SearchRouteTest, SwappingPointsExchangesEverythingButTheirKinds) {
    MapRouteModel* model = routes()->routeModel();
    EXPECT_EQ(model->start()->kind(), 1);
    EXPECT_EQ(model->end()->kind(), 2);
    mode(kMapModeCarRoute);
    // The start gets a coordinate and a title, the end a title alone. A title does not make a
    // point set, and this difference shows which way the contents moved.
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
    // Exact comparison works because whole numbers below 16777216 (2 to the 24th) fit a float
    // without rounding.
    EXPECT_EQ(model->end()->coordinate().x, 500617.0f);
    EXPECT_TRUE(model->start()->coordinate().isInvalid());
    // Only the set point's marker shows.
    EXPECT_FALSE(RouteServiceHolder::instance()->pointMarkerFor(kPointKindStart)->isVisible());
    EXPECT_TRUE(RouteServiceHolder::instance()->pointMarkerFor(kPointKindEnd)->isVisible());
}

TEST_F(SearchRouteTest, TheSelectedPlaceBecomesTheEndPointInARouteMode) {
    mode(kMapModeSearch);
    ASSERT_TRUE(searchFor(L"덕수궁"));
    // This marker and its item are read again after the mode change, so the search results have to
    // outlive it.
    auto* selected = dynamic_cast<SearchResultMarker*>(pins()->selectedMarker());
    ASSERT_NE(selected, nullptr);
    mode(kMapModeCarRoute);
    RouteSelectionPointModel* end = routes()->routeModel()->end();
    EXPECT_TRUE(end->isSet());
    EXPECT_EQ(text(end->title()), text(selected->item()->title()));
    EXPECT_TRUE(end->coordinate().equals(selected->item()->coordinate()));
    EXPECT_FALSE(pins()->isVisible());
}

// A request keeps the kind it was started with. Handled by the mode at arrival, transit items
// would be numbered and renamed like car steps.
TEST_F(SearchRouteTest, AModeChangeDuringARequestNeverRetypesItsItems) {
    // Search mode has no route kind: nothing is asked and no slot is read.
    mode(kMapModeSearch);
    routes()->setPointCoordinate(kPointKindStart, CoordPoint(500617, 1121372, kCoordSystemWcong));
    routes()->setPointCoordinate(kPointKindEnd, CoordPoint(508217, 1124572, kCoordSystemWcong));
    routes()->startIfBothSet();
    // Nothing is expected to happen, so there is no event to wait for; a few frames give an
    // unwanted request time to show up in the log.
    tick(10);
    EXPECT_TRUE(serviceTargets("/mm/route/").empty());
    // Null is the normal answer in a mode without a route kind, so callers have to check for it.
    EXPECT_EQ(routes()->currentRouter(), nullptr);
    EXPECT_FALSE(BusyIndicatorHolder::instance()->isShown());

    // A transit answer that arrives in car mode stays a transit answer.
    mode(kMapModeTransitRoute);
    // Slows the answer down, so that the mode can change while the request is still under way.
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
        EXPECT_EQ(item->label(), item->noticeType());
    }
    // The kind belongs to the answer shown, not to the map mode, which is car by now.
    EXPECT_EQ(request->shownRouteType().kind, kRouteTypeTransit.kind);
    RouteOverlayGroup* group = RouteServiceHolder::instance()->overlayGroup();
    EXPECT_EQ(group->selectedMarker(), group->overlays()->at(1));
}

// The around search has a request slot of its own, so it can become the active request while the
// car route stays as it is.
TEST_F(SearchRouteTest, AnAroundSearchInARouteModeGoesToTheListAndLeavesTheRoute) {
    ASSERT_TRUE(routeBetween(kMapModeCarRoute));
    ASSERT_TRUE(routes()->hasRoute());
    search()->searchAround(str(L"카페"));
    // The listener belongs to the fixture object, which is new for each test, so the first entry
    // can only come from this search.
    ASSERT_TRUE(pumpUntil([&] { return !listener.senders.empty(); }));
    SearchRequest* request = search()->aroundRequest();
    ASSERT_EQ(listener.senders[0], request);
    EXPECT_EQ(search()->activeRequest(), request);
    EXPECT_TRUE(request->state()->isAround());
    EXPECT_TRUE(request->hasResults());
    // A null overlay list counts as no pins.
    EXPECT_EQ(pins()->overlays() ? pins()->overlays()->count() : 0, 0);
    EXPECT_TRUE(routes()->hasRoute());
    EXPECT_FALSE(savedWord(L"카페"));
}

namespace {
// Counts the notices it gets and ignores their content. It is made with new and given up with
// release(), not with delete.
class ModeNotices : public NotificationListener {
public:
    void onNotification(int32_t, Notification*) override { ++count; }
    int count = 0;
};
} // namespace

// Three calls make two changes, because setting the current mode again is none. The previous value
// then stays at search instead of becoming car.
TEST_F(SearchRouteTest, TheMapModeKeepsItsPreviousValueAndPostsOneNoticePerChange) {
    ModeNotices* notices = new ModeNotices();
    NotificationCenter::getInstance()->addListener(notices, 10);
    setMapMode(kMapModeSearch);
    setMapMode(kMapModeCarRoute);
    setMapMode(kMapModeCarRoute);
    // Notices wait in a queue until they are delivered, so without this call the count could still
    // be 0.
    NotificationCenter::getInstance()->deliverPending();
    EXPECT_EQ(notices->count, 2);
    EXPECT_EQ(getMapMode(), kMapModeCarRoute);
    EXPECT_EQ(previousMapMode(), kMapModeSearch);
    EXPECT_TRUE(isRouteMode(kMapModeCarRoute));
    EXPECT_TRUE(isRouteMode(kMapModeTransitRoute));
    EXPECT_FALSE(isRouteMode(kMapModeSearch));
    // Unregistered before its release, so that the centre cannot call a listener that is gone.
    NotificationCenter::getInstance()->removeListener(notices);
    notices->release();
}

// The first title has 14 characters and is cut to 9 plus three dots; a title of three characters
// stays whole. An empty title and a single space both count as blank.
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
        routes()->setPointTitle(kPointKindStart, str(c.start));
        routes()->setPointTitle(kPointKindEnd, str(c.end));
        EXPECT_EQ(text(routes()->routeOverviewText()), c.overview);
    }
}

// Search results and route steps share one info window, so its label tells which of them was
// focused last.
TEST_F(SearchRouteTest, FocusingAResultOrAStepOpensItsWindowAndCentresTheMap) {
    mode(kMapModeSearch);
    ASSERT_TRUE(searchFor(L"시청"));
    // The second result is used because the search itself already selects the first.
    SearchResultItem* second = search()->currentRequest()->items()->item(1);
    ASSERT_NE(second, nullptr);
    search()->focusResult(second);
    // The position below is read from the displayed camera, so its movement has to be over by
    // then.
    tick(60);
    EXPECT_EQ(pins()->selectedMarker(), findOverlayForItem(pins(), second));
    EXPECT_EQ(text(dynamic_cast<BasicString*>(infoWindow()->labelStyle().content)), text(second->title()));
    Coordinate centre = mapToScreen(second->coordinate().toWcong(), MapCamera::instance()->displayed());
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
    // A swap also ends the choice of a point on the map, without any long press.
    routes()->swapPoints();
    EXPECT_FALSE(routes()->isSelectingPoint());
}
