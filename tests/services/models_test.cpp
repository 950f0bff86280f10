// One answer of every type binds into its model graph, with the values the models derive from it.
#include <gtest/gtest.h>

#include "BindSupport.h"
#include "foundation/core/AutoreleasePool.h"
#include "services/model/RouteModels.h"
#include "services/model/SearchModels.h"
#include "services/model/StrevioModels.h"

using namespace bindtest;

namespace {

// Binds answers straight from text, without server or executor, so a failure here lies in the
// binding or the models. The tests release the models they bind; renewing the pool after each test
// disposes of pooled objects.
class ModelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { createGlobalAutoreleasePool(); }
    void TearDown() override { renewGlobalAutoreleasePool(); }
};

// Gives null both for an index outside the view and for an item of another class. Callers use the
// result unchecked, so they check the count first.
template <class T> T* at(ResultListView* view, int i) {
    return dynamic_cast<T*>(view->itemAt(i));
}

TEST_F(ModelTest, PlaceSearch) {
    // The number passed to bind() is the request type, which selects the model to build; it must
    // agree with the class named in the template argument.
    PlaceSearchResult* r = bind<PlaceSearchResult>(0, R"(<?xml version="1.0" encoding="UTF-8"?>
<result><totalCount>3</totalCount><addressTotalCount>1</addressTotalCount><placeTotalCount>1</placeTotalCount>
<query>시청</query><pageNo>1</pageNo>
<item type="address"><id>A1</id><name>서울특별시 중구 태평로1가</name><x>309011.5</x><y>552013.25</y></item>
<item type="place"><id>P1</id><name>서울시청</name><x>309000</x><y>552000</y><localName1>서울</localName1>
<localName2>중구</localName2><localName3>태평로1가</localName3><address>서울특별시 중구 세종대로 110</address>
<webLink>http://example.test/p1</webLink><primaryPhone>02-120</primaryPhone><phone>02-2133-0000</phone>
<categoryName1>공공기관</categoryName1><categoryName2>시청</categoryName2><categoryName3>서울</categoryName3>
<imageLink>/img/p1.png</imageLink><inView>true</inView></item>
<item type="station"><id>X</id><name>기타</name></item></result>)");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->totalCount(), 3);
    EXPECT_EQ(r->addressTotalCount(), 1);
    EXPECT_EQ(r->placeTotalCount(), 1);
    EXPECT_EQ(text(r->query()), "시청");
    EXPECT_EQ(r->pageNo(), 1);
    // All three items are in allItems(), but the filtered views hold one each: the item of type
    // "station" is neither an address nor a place, and can be reached through the full list alone.
    EXPECT_EQ(r->allItems()->count(), 3);
    EXPECT_EQ(r->list()->count(), 3);
    ASSERT_EQ(r->addressItems()->count(), 1);
    ASSERT_EQ(r->placeItems()->count(), 1);
    auto* place = at<PlaceSearchItem>(r->placeItems(), 0);
    EXPECT_EQ(text(place->id()), "P1");
    EXPECT_EQ(place->kind(), kPlaceKindPlace);
    // title() has no element of its own in the answer; it comes from name.
    EXPECT_EQ(text(place->title()), "서울시청");
    EXPECT_EQ(text(place->localName3()), "태평로1가");
    EXPECT_EQ(text(place->address()), "서울특별시 중구 세종대로 110");
    EXPECT_EQ(text(place->webLink()), "http://example.test/p1");
    EXPECT_EQ(text(place->primaryPhone()), "02-120");
    EXPECT_EQ(text(place->categoryName2()), "시청");
    EXPECT_EQ(text(place->imageLink()), "/img/p1.png");
    EXPECT_TRUE(place->inView());
    EXPECT_EQ(place->tag(), nullptr);
    // The runtime name differs from the C++ class name, so code that compares these names must use
    // this one.
    EXPECT_STREQ(place->getRuntimeInfo()->name(), L"SearchResultItem");
    auto* address = at<PlaceSearchItem>(r->addressItems(), 0);
    const CoordPoint c = address->coordinate();
    EXPECT_EQ(c.system, kCoordSystemCong);
    // Both coordinates have fractions that a float holds exactly at this size, so any loss here
    // would come from the reading and not from rounding.
    EXPECT_FLOAT_EQ(c.x, 309011.5f);
    EXPECT_FLOAT_EQ(c.y, 552013.25f);
    // An unknown type gives the kind -1, but the item is still bound and kept.
    EXPECT_EQ(at<PlaceSearchItem>(r->allItems(), 2)->kind(), -1);
    EXPECT_TRUE(place->isSame(place));
    EXPECT_FALSE(place->isSame(address));

    // Views freeze their count and answer null outside it.
    ResultListView* view = r->allItems();
    EXPECT_EQ(view->itemAt(-1), nullptr);
    EXPECT_EQ(view->itemAt(3), nullptr);
    int walked = 0;
    // The cursor belongs to the view, so one view is kept in a variable for the whole walk. The
    // itemAt() calls before it do not move the cursor: the walk still visits all three items.
    while (view->hasNext()) {
        EXPECT_NE(view->next(), nullptr);
        ++walked;
    }
    EXPECT_EQ(walked, 3);
    // Going on past the end is allowed and gives null each time, until reset() puts the cursor
    // back at the start.
    EXPECT_EQ(view->next(), nullptr);
    view->reset();
    // The pointers are compared, not the contents: both ways of access give the same object, not a
    // copy.
    EXPECT_EQ(view->next(), view->itemAt(0));
    // The items and views above are borrowed from the result and go with it, so none of them is
    // released separately or used after this.
    r->release();
}

TEST_F(ModelTest, BusStopsAndSubwayStations) {
    BusStopSearchResult* bus = bind<BusStopSearchResult>(6, R"(<result><totalCount>2</totalCount>
<busStopName>시청앞</busStopName><item type="bus"><id>B1</id><name>402</name><busType>0110</busType>
<x>1</x><y>2</y><address>중구</address><inView>t</inView></item>
<item type="bus"><id>B2</id><name>9999</name><busType>0111</busType></item></result>)");
    ASSERT_NE(bus, nullptr);
    EXPECT_EQ(bus->totalCount(), 2);
    EXPECT_EQ(text(bus->busStopName()), "시청앞");
    ASSERT_EQ(bus->list()->count(), 2);
    // The four-digit type code is turned into an index: "0110" gives 9, while the unlisted "0111"
    // gives -1 below. Callers must check for -1 before using the index.
    EXPECT_EQ(at<BusStopItem>(bus->list(), 0)->busTypeIndex(), 9);
    EXPECT_EQ(text(at<BusStopItem>(bus->list(), 0)->address()), "중구");
    // The short form "t" counts as true here, as "true" does in the place search and "TRUE" for
    // isTransfer below.
    EXPECT_TRUE(at<BusStopItem>(bus->list(), 0)->inView());
    EXPECT_EQ(at<BusStopItem>(bus->list(), 1)->busTypeIndex(), -1);
    bus->release();

    SubwaySearchResult* subway = bind<SubwaySearchResult>(2, R"(<result><totalCount>3</totalCount>
<item type="subway"><id>S1</id><name>시청</name><typeName>2호선</typeName><typeCode>SES26</typeCode>
<isTransfer>TRUE</isTransfer><previousStationName>충정로</previousStationName><nextStationName>을지로입구</nextStationName>
<previousStationId>S0</previousStationId><nextStationId>S2</nextStationId><phone>02-1</phone>
<primaryPhone>02-2</primaryPhone><address>중구</address></item>
<item><typeCode>SES22</typeCode></item><item><typeCode>XYZ</typeCode></item></result>)");
    ASSERT_NE(subway, nullptr);
    ResultListView* items = subway->list();
    // Two of these items have no type attribute and still count, so this list does not depend on
    // it.
    ASSERT_EQ(items->count(), 3);
    auto* s1 = at<SubwayStationItem>(items, 0);
    // The line code is mapped to an index as well: SES26 gives 9 and SES22 gives 12.
    EXPECT_EQ(s1->lineIndex(), 9);
    EXPECT_TRUE(s1->isTransfer());
    EXPECT_EQ(text(s1->typeName()), "2호선");
    EXPECT_EQ(text(s1->previousStationName()), "충정로");
    EXPECT_EQ(text(s1->nextStationId()), "S2");
    EXPECT_EQ(text(s1->primaryPhone()), "02-2");
    EXPECT_EQ(at<SubwayStationItem>(items, 1)->lineIndex(), 12);
    // An unknown line code falls back to 0, unlike the -1 of an unknown bus type, so a test for a
    // negative index would not find it.
    EXPECT_EQ(at<SubwayStationItem>(items, 2)->lineIndex(), 0);
    subway->release();
}

TEST_F(ModelTest, AddressAreaAndStreets) {
    // The address is the text of the root element itself, with no child element around it.
    AddressResult* a = bind<AddressResult>(8, "<result>서울특별시 중구</result>");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(text(a->address()), "서울특별시 중구");
    // An answer without items gives a null list, not an empty view, so general code must check
    // before asking for a count.
    EXPECT_EQ(a->list(), nullptr);
    a->release();

    // A missing element reads the same as "false": both give 0, so the caller cannot tell them
    // apart.
    for (auto [xml, available] : {std::pair{"<streetView><isAvailable>true</isAvailable></streetView>", 1},
                                  std::pair{"<streetView><isAvailable>false</isAvailable></streetView>", 0},
                                  std::pair{"<streetView/>", 0}}) {
        StrevioAreaResult* area = bind<StrevioAreaResult>(9, xml);
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->isAvailable(), available) << xml;
        EXPECT_EQ(area->list(), nullptr);
        area->release();
    }

    // These values come from attributes, on the root for the image and level and on each child for
    // a point, whereas the search answers use child elements.
    StrevioStreets* streets = bind<StrevioStreets>(
        10, R"(<streets imgUrl="/pano/points.png" level="3"><street name="세종대로" x="309000.5" y="552000"/>
<street name="종로" x="309500" y="552500"/></streets>)");
    ASSERT_NE(streets, nullptr);
    EXPECT_EQ(text(streets->imgUrl()), "/pano/points.png");
    EXPECT_EQ(streets->level(), 3);
    ASSERT_EQ(streets->streets()->count(), 2);
    auto* entry = at<StrevioPoint>(streets->streets(), 0);
    EXPECT_EQ(text(entry->name()), "세종대로");
    EXPECT_EQ(entry->coordinate().system, kCoordSystemCong);
    EXPECT_FLOAT_EQ(entry->coordinate().x, 309000.5f);
    streets->release();
}

TEST_F(ModelTest, PanoramaInformation) {
    StrevioStreet* s =
        bind<StrevioStreet>(5, R"(<street id="P100" address="서울특별시 중구 태평로1가" angle="12.5"
cnt="2" date="2009-05-01" imgPath="/pano/0905/P100" photoX="309000.5" photoY="552000.25" streetName="세종대로"
streetNo="110" streetType="대로" version="3">
<spot id="P101" angle="1.5" pan="90" photoX="309010" photoY="552000" streetName="세종대로" streetNo="112" streetType="대로"/>
<spot id="P099" pan="270"/></street>)");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(text(s->id()), "P100");
    EXPECT_EQ(text(s->address()), "서울특별시 중구 태평로1가");
    // The street and its spots share attribute names. Reading 12.5 here and 1.5 on the first spot
    // shows that a nested spot does not overwrite its parent.
    EXPECT_FLOAT_EQ(s->angle(), 12.5f);
    EXPECT_EQ(text(s->date()), "2009-05-01");
    EXPECT_EQ(text(s->imgPath()), "/pano/0905/P100");
    EXPECT_FLOAT_EQ(s->photoY(), 552000.25f);
    EXPECT_EQ(text(s->streetNo()), "110");
    EXPECT_EQ(text(s->version()), "3");
    ResultListView* spots = s->spots();
    ASSERT_EQ(spots->count(), 2);
    auto* first = at<StrevioInfo>(spots, 0);
    EXPECT_EQ(first->pan(), 90);
    EXPECT_EQ(text(first->streetType()), "대로");
    EXPECT_FLOAT_EQ(first->angle(), 1.5f);
    // This spot has no photoX or photoY. Its coordinate still names the system, with 0 for both
    // values, so zero has to be read as "no position".
    const CoordPoint none = at<StrevioInfo>(spots, 1)->coordinate();
    EXPECT_EQ(none.system, kCoordSystemCong);
    EXPECT_EQ(none.x, 0.0f);
    EXPECT_EQ(none.y, 0.0f);
    s->release();

    StrevioStreet* empty = bind<StrevioStreet>(5, "<street id=\"P1\"/>");
    ASSERT_NE(empty, nullptr);
    // A street without spots gives an empty view and not null, so spots() can be counted without a
    // check.
    EXPECT_EQ(empty->spots()->count(), 0);
    empty->release();
}

TEST_F(ModelTest, CarRoute) {
    CarRoutePathData* p = bind<CarRoutePathData>(3, R"(<pathdata xmlns:rout="urn:kivo:route" start="서울역"
end="시청" length="1500" method="최적" success="true" taxiFare="3800" time="6" walk="0">
<rout:link eangle="10" grade="1" length="700" name="세종대로" roadnum="1" speed="40" time="3">
<rout:points>1,2 3,4</rout:points></rout:link>
<rout:node length="700" name="시청앞" rotation="R" routeinfo="우회전" x="5.5" y="6.5"/>
<rout:link name="을지로"><rout:points>7,8 9,10 1,2,3 </rout:points></rout:link>
<rout:link name="빈"/><rout:node/></pathdata>)");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(text(p->start()), "서울역");
    // The totals of the route stay text as the service sent them, while the links below give their
    // numbers as integers.
    EXPECT_EQ(text(p->end()), "시청");
    EXPECT_EQ(text(p->length()), "1500");
    EXPECT_EQ(text(p->taxiFare()), "3800");
    EXPECT_EQ(text(p->time()), "6");
    EXPECT_EQ(text(p->walk()), "0");
    EXPECT_EQ(p->methodKind(), kMethodKindOptimal);
    ResultListView* links = p->links();
    // The third link has neither points nor length and is still kept; it merely adds nothing to
    // the line.
    ASSERT_EQ(links->count(), 3);
    auto* link = at<CarRouteLink>(links, 0);
    EXPECT_EQ(link->eangle(), 10);
    EXPECT_EQ(link->length(), 700);
    EXPECT_EQ(link->speed(), 40);
    EXPECT_EQ(text(link->label()), "세종대로");
    // A link carries no position of its own, so the coordinate is zero in the route's system.
    // Nodes are the ones with x and y.
    EXPECT_EQ(link->coordinate().system, kCoordSystemWcong);
    EXPECT_EQ(link->coordinate().x, 0.0f);
    // The route type tells the kinds of row apart: 0 for a link, 100 for a node and 200 for a
    // transit step.
    EXPECT_EQ(link->routeType(), 0);
    EXPECT_EQ(text(link->iconName()), "res:22024");
    EXPECT_STREQ(link->getRuntimeInfo()->name(), L"RouteResultItem");

    // Every pair of every link counts, the last one too; a field of three numbers adds nothing.
    RouteLine* line = p->pathPoints();
    // Traced link by link: "1,2 3,4" gives two points, "7,8 9,10 1,2,3 " gives two more, and the
    // link without points gives none, so four remain in document order. The trailing space must
    // not add a point either.
    const std::vector<std::pair<float, float>> expected = {{1, 2}, {3, 4}, {7, 8}, {9, 10}};
    ASSERT_EQ(line->points().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(line->points()[i].system, kCoordSystemWcong);
        EXPECT_EQ(line->points()[i].x, expected[i].first);
        EXPECT_EQ(line->points()[i].y, expected[i].second);
    }
    line->release();

    ResultListView* nodes = p->nodes();
    ASSERT_EQ(nodes->count(), 2);
    auto* node = at<CarRouteNode>(nodes, 0);
    EXPECT_EQ(text(node->routeinfo()), "우회전");
    EXPECT_EQ(node->routeType(), 100);
    EXPECT_FLOAT_EQ(node->coordinate().x, 5.5f);
    auto* unnamed = at<CarRouteNode>(nodes, 1);
    // This node came without a name, so the first label set is taken. The second call changes
    // nothing, which keeps a label from being overwritten once it is there.
    unnamed->setLabel(BasicString::create(L"2"));
    unnamed->setLabel(BasicString::create(L"3"));
    EXPECT_EQ(text(unnamed->label()), "2");

    CarRoutePathData* shortest = bind<CarRoutePathData>(3, "<pathdata method=\"최단\"/>");
    CarRoutePathData* plain = bind<CarRoutePathData>(3, "<pathdata/>");
    CarRoutePathData* other = bind<CarRoutePathData>(3, "<pathdata method=\"무료\"/>");
    EXPECT_EQ(shortest->methodKind(), kMethodKindShortest);
    // A route without a method counts as optimal, but one with a method that is not known gives
    // -1. Absent and unknown are different cases.
    EXPECT_EQ(plain->methodKind(), kMethodKindOptimal);
    EXPECT_EQ(other->methodKind(), -1);
    CarRouteResult* result = CarRouteResult::create();
    result->addPath(shortest);
    // Null is ignored rather than stored, which is why paths() counts two after three calls.
    result->addPath(nullptr);
    result->addPath(p);
    EXPECT_EQ(result->pathForMethod(1), p);
    EXPECT_EQ(result->pathForMethod(0), shortest);
    // A method that no path has gives null, so the caller must check before using the path.
    EXPECT_EQ(result->pathForMethod(-2), nullptr);
    EXPECT_EQ(result->paths()->count(), 2);
    // Adding a path to the result does not use up the caller's reference, so both added paths are
    // released here like the others. The casts give the pointers one common type, which the braced
    // list needs.
    for (BaseObject* o :
         {static_cast<BaseObject*>(shortest), static_cast<BaseObject*>(plain),
          static_cast<BaseObject*>(other), static_cast<BaseObject*>(p), static_cast<BaseObject*>(result)}) {
        o->release();
    }
}

TEST_F(ModelTest, TransitRoutes) {
    TransitRoutings* t = bind<TransitRoutings>(4, R"(<routings success="true" start="서울역" end="시청">
<routing vehicleType="02" vehicleTypeName="버스" stationCount="3" totalDist="2100" totalFare="1200"
totalTime="14" walkDist="300" totalWalkTime="5" transferInfo="0"><graphicPaths>1000|2000|1010|2010</graphicPaths>
<listItem noticeType="승차" type="bus" name="서울역버스환승센터" x="1000" y="2000" detailTitle="402" description="3정류장"/>
<listItem noticeType="환승" name="시청앞"/><listItem noticeType="하차" name="시청"/><listItem noticeType="도보"/></routing>
<routing vehicleType="06"><graphicPaths>1000|2000|1010</graphicPaths></routing>
<routing vehicleType="09"/><routing/></routings>)");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(text(t->start()), "서울역");
    EXPECT_EQ(text(t->end()), "시청");
    EXPECT_EQ(t->list()->count(), 4);
    // The vehicle codes fall into three kinds: 02 is kind 0, 06 is kind 1 and 09 is kind 2. The
    // three counts add up to 3 while the list holds 4.
    EXPECT_EQ(t->countOfKind(0), 1);
    EXPECT_EQ(t->countOfKind(1), 1);
    EXPECT_EQ(t->countOfKind(2), 1); // the routing without a vehicle type counts in no kind
    auto* bus = at<TransitRouting>(t->routingsOfKind(0), 0);
    EXPECT_EQ(text(bus->vehicleTypeName()), "버스");
    EXPECT_EQ(text(bus->totalFare()), "1200");
    EXPECT_EQ(text(bus->totalWalkTime()), "5");
    // Without a vehicle type the kind is -1, so this routing can be reached through list() alone.
    EXPECT_EQ(at<TransitRouting>(t->list(), 3)->vehicleKind(), -1);

    // The fields alternate between x and y, so "1000|2000|1010|2010" is read as (1000, 2000) and
    // (1010, 2010).
    RouteLine* line = bus->pathPoints();
    ASSERT_EQ(line->points().size(), 2u);
    EXPECT_EQ(line->points()[1].system, kCoordSystemWcong);
    EXPECT_EQ(line->points()[1].x, 1010.0f);
    // The last field has no bar after it and still counts. splitString() alone drops such a field,
    // as its own test shows, so the path reading has to allow for that.
    EXPECT_EQ(line->points()[1].y, 2010.0f);
    line->release();
    line = at<TransitRouting>(t->routingsOfKind(1), 0)->pathPoints();
    EXPECT_EQ(line->points().size(), 1u); // an unpaired last field is ignored
    line->release();
    // A routing without a path still gives a line object, just an empty one, and the caller has to
    // release it like the others.
    line = at<TransitRouting>(t->routingsOfKind(2), 0)->pathPoints();
    EXPECT_TRUE(line->points().empty());
    line->release();

    ResultListView* steps = bus->listItems();
    ASSERT_EQ(steps->count(), 4);
    // The kinds follow the notice types in document order: 승차 is 0, 환승 is 1, 하차 is 2, and 도보 is
    // not among them and gives -1. Of the four, the transfer alone has a different icon.
    const int kinds[] = {0, 1, 2, -1};
    const char* icons[] = {"res:22013", "res:22014", "res:22013", "res:22013"};
    for (int i = 0; i < 4; ++i) {
        auto* item = at<TransitListItem>(steps, i);
        EXPECT_EQ(item->kind(), kinds[i]);
        EXPECT_EQ(text(item->iconName()), icons[i]);
        EXPECT_EQ(item->routeType(), 200);
    }
    auto* boarding = at<TransitListItem>(steps, 0);
    // The label of a step is its notice type and not its name, which for this item is the bus
    // stop.
    EXPECT_EQ(text(boarding->label()), "승차");
    EXPECT_EQ(text(boarding->detailTitle()), "402");
    EXPECT_EQ(boarding->coordinate().system, kCoordSystemWcong);
    EXPECT_FLOAT_EQ(boarding->coordinate().y, 2000.0f);
    t->release();
}

// Here the separator ends a part rather than standing between two, so text after the last one is
// dropped: "a|b|" gives a and b, but "a|b" gives just a. A caller that wants the last part must
// end its text with the separator.
TEST_F(ModelTest, SplitString) {
    std::vector<std::wstring> out;
    splitString(out, L"a|b|", L'|');
    EXPECT_EQ(out, (std::vector<std::wstring>{L"a", L"b"}));
    splitString(out, L"a|b", L'|');
    // The earlier b is gone, so each call replaces the contents of out instead of adding to them.
    EXPECT_EQ(out, (std::vector<std::wstring>{L"a"}));
    splitString(out, L"||", L'|');
    // Empty parts are kept, one for each separator, so the position of the later fields does not
    // shift.
    EXPECT_EQ(out, (std::vector<std::wstring>{L"", L""}));
    splitString(out, L"ab", L'|');
    EXPECT_TRUE(out.empty());
    // Null is accepted and leaves out empty, the same as a text without a separator.
    splitString(out, nullptr, L'|');
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(readFloat(L"2.5"), 2.5f);
    // Text that is not a number reads as 0, so the caller cannot tell it from a real zero.
    EXPECT_EQ(readFloat(L"x"), 0.0f);
}

} // namespace
