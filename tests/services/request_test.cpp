// The URLs of every request type, byte for byte, whatever the order in which parameters were set and
// whatever the process locale; the keyword helpers, the byte buffer and the panorama hosts.
#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <string>

#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/BasicString.h"
#include "foundation/engine/EngineGlobals.h"
#include "platform/text.h"
#include "services/request/ApiRequest.h"
#include "services/request/ByteBuffer.h"
#include "services/request/RecommendedKeywords.h"
#include "services/request/SearchState.h"
#include "services/request/ServiceHosts.h"

namespace {

// A decimal comma and digit grouping for the C++ streams of the process.
struct CommaNumbers : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // Groups of three digits: with these settings a stream writes 309000 as 309.000 and 2.5 with a
    // comma, so a URL whose numbers went through the global locale would differ visibly.
    std::string do_grouping() const override { return "\3"; }
};

class RequestTest : public ::testing::Test {
protected:
    // Strings made with create() are not released by the tests; they are left to the pool, which
    // TearDown() renews. A pointer obtained in one test must therefore not be kept for the next.
    static void SetUpTestSuite() { createGlobalAutoreleasePool(); }
    void SetUp() override {
        setServiceMode(kDefaultServiceMode);
        setServiceHosts(L"maps.test", L"127.0.0.1");
    }
    void TearDown() override { renewGlobalAutoreleasePool(); }

    // The fractions show that search coordinates are cut, not rounded: 309000.7 gives x=309000 and
    // a bound of 310000.5 gives maxX=310000. The touch point differs from the centre, so a URL
    // shows which of the two was used.
    static SearchView view(int level = 1) {
        SearchView v;
        v.targetCenter = CoordPoint(309000.7, 552000.2, kCoordSystemCong);
        v.targetLevel = level;
        v.touchPoint = CoordPoint(311111.9, 553333.1, kCoordSystemCong);
        v.targetBounds = CoordBounds(CoordPoint(308000.5, 551000.5, kCoordSystemCong),
                                     CoordPoint(310000.5, 553000.5, kCoordSystemCong));
        return v;
    }

    static std::string url(ApiRequest& request) {
        BasicString* u = request.buildUrl();
        return u ? platform::toUtf8(u->c_str()) : "<null>";
    }

    // The keyword and the page go both into the paging state and into the parameters, so the two
    // agree. The recommended flag is worked out from the keyword itself.
    static std::string search(const wchar_t* keyword, int page = 1, bool around = false, int level = 1) {
        BasicString* k = BasicString::create(keyword);
        SearchState* state = new SearchState();
        state->setKeyword(k);
        state->setPageNo(page);
        ApiRequest request;
        request.setType(kApiRequestPlaceSearch);
        request.setPagingContext(state);
        state->release();
        request.addPlaceSearchParams(k, page, isRecommendedKeyword(k), around, view(level));
        return url(request);
    }
};

const char* kPoi = "http://maps.test/mm/search/poi.xml?";

TEST_F(RequestTest, SearchUrlsForEveryVariant) {
    struct Case {
        // The keyword decides the shape of the query. A plain word is sent as q with an empty
        // type. 맛집 adds the view's bounds and type=place; 주유소 also swaps the word for a theme code
        // and adds cateId=1. The bus and subway words send no q and name their type instead.
        const wchar_t* keyword;
        // On page 1 nil_wmmap carries the code of a recommended keyword, such as restaurant. On
        // the later pages here it is pagemore, for plain and recommended words alike.
        int page;
        // When true, x and y come from the touch point, 311111 and 553333, while the bounds are
        // still those of the view.
        bool around;
        // The level shows in the bus and subway searches, where iw and ih double with each step.
        // Level 0 gives 192 by 272, level 1 gives 384 by 544, and level 4, sixteen times the
        // first, 3072 by 4352. The scale stays the same.
        int level;
        std::string query;
    } cases[] = {
        {L"서울역", 1, false, 1,
         "ct=cong&lang=ko&pageNo=1&pf=wm&q=%EC%84%9C%EC%9A%B8%EC%97%AD&result=15&type=&x=309000&y=552000"},
        {L"서울역", 2, false, 1,
         "ct=cong&lang=ko&nil_wmmap=pagemore&pageNo=2&pf=wm&q=%EC%84%9C%EC%9A%B8%EC%97%AD&result=15&type=&"
         "x=309000&y=552000"},
        // Blanks, an ampersand and Hangul are encoded once, with no plus form.
        {L"a b&c-d_e.f/g", 1, false, 1,
         "ct=cong&lang=ko&pageNo=1&pf=wm&q=a%20b%26c%2Dd%5Fe.f/g&result=15&type=&x=309000&y=552000"},
        {L"맛집", 1, false, 1,
         "ct=cong&lang=ko&maxX=310000&maxY=553000&minX=308000&minY=551000&nil_wmmap=restaurant&pageNo=1&pf="
         "wm&"
         "q=%EB%A7%9B%EC%A7%91&result=15&type=place&x=309000&y=552000"},
        {L"맛집", 3, false, 1,
         "ct=cong&lang=ko&maxX=310000&maxY=553000&minX=308000&minY=551000&nil_wmmap=pagemore&pageNo=3&pf=wm&"
         "q=%EB%A7%9B%EC%A7%91&result=15&type=place&x=309000&y=552000"},
        {L"주유소", 1, false, 1,
         "cateId=1&ct=cong&lang=ko&maxX=310000&maxY=553000&minX=308000&minY=551000&nil_wmmap=gasstation&"
         "pageNo=1&pf=wm&q=mtheme_03_34&result=15&type=place&x=309000&y=552000"},
        {L"영화 전시", 1, false, 1,
         "cateId=1&ct=cong&lang=ko&maxX=310000&maxY=553000&minX=308000&minY=551000&nil_wmmap=movieExhibition&"
         "pageNo=1&pf=wm&q=mtheme_02_28&result=15&type=place&x=309000&y=552000"},
        {L"숙박 펜션", 1, false, 1,
         "cateId=1&ct=cong&lang=ko&maxX=310000&maxY=553000&minX=308000&minY=551000&nil_wmmap=accommodation&"
         "pageNo=1&pf=wm&q=mtheme_02_27&result=15&type=place&x=309000&y=552000"},
        // Around the touched point: a plain keyword is a view search too, centred on the touch.
        {L"카페베네", 1, true, 1,
         "ct=cong&lang=ko&maxX=310000&maxY=553000&minX=308000&minY=551000&pageNo=1&pf=wm&"
         "q=%EC%B9%B4%ED%8E%98%EB%B2%A0%EB%84%A4&result=15&type=place&x=311111&y=553333"},
        {L"버스역", 1, false, 0,
         "ct=cong&ih=272&iw=192&lang=ko&nil_wmmap=bus&pageNo=1&pf=wm&result=15&scale=2.500000&type=bus&"
         "x=309000&y=552000"},
        {L"버스역", 1, false, 1,
         "ct=cong&ih=544&iw=384&lang=ko&nil_wmmap=bus&pageNo=1&pf=wm&result=15&scale=2.500000&type=bus&"
         "x=309000&y=552000"},
        {L"지하철역", 2, false, 4,
         "ct=cong&ih=4352&iw=3072&lang=ko&nil_wmmap=pagemore&pageNo=2&pf=wm&result=15&scale=2.500000&"
         "type=subway&x=309000&y=552000"},
    };
    // The C++ streams of the process use a decimal comma; the C locale too when one is installed.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaNumbers));
    // setlocale() returns null when the locale is not installed. The test then runs with the
    // stream locale alone, and the flag serves just to label a failure.
    const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    for (const Case& c : cases) {
        // EXPECT and not ASSERT: a mismatch must not leave the test here, because both locales
        // belong to the whole process and have to be put back below before other tests format
        // numbers.
        EXPECT_EQ(search(c.keyword, c.page, c.around, c.level), kPoi + c.query)
            << platform::toUtf8(c.keyword) << " page " << c.page << (german ? " (de_DE)" : "");
    }
    std::setlocale(LC_ALL, "C");
    std::locale::global(previous);
}

TEST_F(RequestTest, TheKeywordDecidesTheTypeWhateverTheCallerSet) {
    ApiRequest request;
    request.setType(kApiRequestPlaceSearch);
    request.addPlaceSearchParams(BasicString::create(L"버스역"), 1, true, false, view());
    EXPECT_EQ(request.type(), kApiRequestBusStopSearch);
    EXPECT_EQ(request.params().count(L"q"), 0u);
    // The same request is used again, so its type has to move from bus to subway: it is decided
    // anew by this call and does not stick from the one before.
    request.addPlaceSearchParams(BasicString::create(L"지하철역"), 1, true, false, view());
    EXPECT_EQ(request.type(), kApiRequestSubwayStationSearch);
}

TEST_F(RequestTest, OtherRequestUrls) {
    const CoordPoint start(480000, 1110000, kCoordSystemWcong), end(501217.9, 1121572.4, kCoordSystemWcong);
    // The third argument of addRouteParams() picks the method of a car route: 1 gives realtime, 0
    // gives dist, and 7, which is neither, leaves the parameter out. A transit route has no method
    // and gets resultCount and output instead.
    struct Case {
        ApiRequestType type;
        void (*build)(ApiRequest&, const CoordPoint&, const CoordPoint&);
        std::string expected;
    } cases[] = {
        {kApiRequestCarRoute,
         [](ApiRequest& r, const CoordPoint& s, const CoordPoint& e) { r.addRouteParams(s, e, 1); },
         "http://maps.test/mm/route/car.xml?ct=wcong&endX=501217&endY=1121572&lang=ko&method=realtime&pf=wm&"
         "startX=480000&startY=1110000"},
        {kApiRequestCarRoute,
         [](ApiRequest& r, const CoordPoint& s, const CoordPoint& e) { r.addRouteParams(s, e, 0); },
         "http://maps.test/mm/route/car.xml?ct=wcong&endX=501217&endY=1121572&lang=ko&method=dist&pf=wm&"
         "startX=480000&startY=1110000"},
        {kApiRequestCarRoute,
         [](ApiRequest& r, const CoordPoint& s, const CoordPoint& e) { r.addRouteParams(s, e, 7); },
         "http://maps.test/mm/route/car.xml?ct=wcong&endX=501217&endY=1121572&lang=ko&pf=wm&"
         "startX=480000&startY=1110000"},
        {kApiRequestTransitRoute,
         [](ApiRequest& r, const CoordPoint& s, const CoordPoint& e) { r.addRouteParams(s, e, 0); },
         "http://maps.test/mm/route/transit.xml?ct=wcong&endX=501217&endY=1121572&lang=ko&output=XML&pf=wm&"
         "resultCount=10&startX=480000&startY=1110000"},
        {kApiRequestStrevioInfo,
         [](ApiRequest& r, const CoordPoint&, const CoordPoint&) {
             r.addStrevioAroundParams(CoordPoint(309000.9, 552000.9, kCoordSystemCong), 100.0f);
         },
         "http://maps.test/mm/streetView/info.xml?ct=cong&lang=ko&pf=wm&rad=100.000000&searchType=2&x=309000&"
         "y=552000"},
        // Ids from answers are encoded: an "&" cannot add a parameter.
        {kApiRequestStrevioInfo,
         [](ApiRequest& r, const CoordPoint&, const CoordPoint&) {
             r.addStrevioByIdParams(BasicString::create(L"P1&searchType=9"));
         },
         "http://maps.test/mm/streetView/info.xml?ct=cong&id=P1%26searchType%3D9&lang=ko&pf=wm&searchType=1"},
        {kApiRequestStrevioArea,
         [](ApiRequest& r, const CoordPoint&, const CoordPoint&) {
             r.addAreaParams(CoordBounds(CoordPoint(308000, 551000, kCoordSystemCong),
                                         CoordPoint(310000, 553000, kCoordSystemCong)));
         },
         "http://maps.test/mm/streetView/area.xml?ct=cong&lang=ko&maxX=310000&maxY=553000&minX=308000&"
         "minY=551000&pf=wm"},
        {kApiRequestPlaceSearch,
         [](ApiRequest& r, const CoordPoint&, const CoordPoint&) {
             // Address lookups keep the fraction, unlike the other coordinates here: 552000.5 is
             // sent as 552000.500000. The type is still a place search, yet the URL names
             // getAddress.xml, so the path does not follow from the type alone.
             r.addAddressParams(309000.0f, 552000.5f);
         },
         "http://maps.test/mm/search/getAddress.xml?ct=cong&lang=ko&pf=wm&pointX=309000.000000&"
         "pointY=552000.500000"},
        {kApiRequestStrevioStreets,
         [](ApiRequest& r, const CoordPoint&, const CoordPoint&) { r.addStrevioStreetsParams(); },
         "http://maps.test/mm/streetView/streets.xml?ct=cong&lang=ko&pf=wm"},
        {kApiRequestBusStopDetail,
         [](ApiRequest& r, const CoordPoint&, const CoordPoint&) {
             r.addBusStopDetailParams(BasicString::create(L"BS1001"));
         },
         "http://maps.test/mm/bus/busStopDetail.xml?busStopId=BS1001&lang=ko&pf=wm"},
        {kApiRequestSubwayDetail,
         [](ApiRequest& r, const CoordPoint&, const CoordPoint&) {
             r.addSubwayDetailParams(BasicString::create(L"SES1&2"));
         },
         "http://maps.test/mm/subway/subwayDetail.xml?lang=ko&pf=wm&subwayStationId=SES1%262"},
    };
    for (const Case& c : cases) {
        ApiRequest request;
        request.setType(c.type);
        // The type is set before the parameters are added: addRouteParams(), given the same
        // arguments, produces different parameters for a car route and a transit route.
        c.build(request, start, end);
        EXPECT_EQ(url(request), c.expected);
    }
}

TEST_F(RequestTest, ParametersJoinInCodeUnitOrderAndReplace) {
    ApiRequest a, b;
    a.setType(kApiRequestStrevioStreets);
    b.setType(kApiRequestStrevioStreets);
    // The capital in Zed tests the ordering: Z is 0x5A and a is 0x61, so it comes first, where an
    // order that ignored case would put it last.
    const wchar_t* keys[] = {L"pf", L"maxX", L"minX", L"pageNo", L"cateId", L"ct", L"pointX", L"Zed"};
    for (const wchar_t* k : keys) {
        a.setStringParam(k, L"1");
    }
    for (int i = 7; i >= 0; --i) {
        b.setStringParam(keys[i], L"0");
        b.setStringParam(keys[i], L"1"); // the second value replaces the first
    }
    const std::string expected =
        "http://maps.test/mm/streetView/streets.xml?Zed=1&cateId=1&ct=1&maxX=1&minX=1&pageNo=1&pf=1&pointX=1";
    EXPECT_EQ(url(a), expected);
    EXPECT_EQ(url(b), expected);
    // Beyond the basic plane a character sorts by its surrogates, below U+E000.
    EXPECT_TRUE(Utf16KeyLess()(L"\U0001F600", L"\uE000"));
    EXPECT_TRUE(Utf16KeyLess()(L"a", L"ab"));
}

TEST_F(RequestTest, NoUrlWithoutATypeAndLongKeywordsFit) {
    ApiRequest none;
    EXPECT_EQ(none.buildUrl(), nullptr);
    ApiRequest bad;
    // 11 is not a known type and ends like an unset one, with null, so a caller has to check
    // before using the URL.
    bad.setType(11);
    EXPECT_EQ(bad.buildUrl(), nullptr);

    std::wstring keyword(400, L'가'); // 3,600 characters once encoded
    const std::string url = search(keyword.c_str());
    // The syllable is three bytes in UTF-8 and each byte becomes three characters, so 400 of them
    // take 400 x 9 = 3600. The total would come out short if the keyword were cut anywhere.
    EXPECT_EQ(url.size(),
              std::string(kPoi).size() + 3600 +
                  std::string("ct=cong&lang=ko&pageNo=1&pf=wm&q=&result=15&type=&x=309000&y=552000").size());
}

TEST_F(RequestTest, KeywordHelpers) {
    EXPECT_TRUE(isRecommendedKeyword(BasicString::create(L"약국")));
    EXPECT_FALSE(isRecommendedKeyword(BasicString::create(L"약국 ")));
    EXPECT_FALSE(isRecommendedKeyword(nullptr));
    EXPECT_STREQ(recommendedKeywordCode(BasicString::create(L"주차장"))->c_str(), L"parkinglot");
    // An unknown or null keyword gives an empty string that can be read without a check, whereas
    // recommendedKeywordText() returns null for an index outside its list.
    EXPECT_STREQ(recommendedKeywordCode(BasicString::create(L"강남"))->c_str(), L"");
    EXPECT_STREQ(recommendedKeywordCode(nullptr)->c_str(), L"");
    EXPECT_EQ(recommendedKeywordText(11), nullptr);
    EXPECT_STREQ(recommendedKeywordText(kKeywordCafe)->c_str(), L"카페");
    EXPECT_STREQ(currentLocationKeyword()->c_str(), L"현재 위치");
}

TEST_F(RequestTest, ByteBufferGrowsBeforeItFills) {
    ByteBuffer* buffer = ByteBuffer::create(8);
    const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The length must stay below the capacity, so reaching it is enough to double. 8 bytes in 8
    // grow the buffer to 16; 7 more make 15, which still fits; one more makes 16 and grows it to
    // 32. The byte at index 15 then shows that the last append landed at the end.
    ASSERT_TRUE(buffer->append(bytes, 8));
    EXPECT_EQ(buffer->capacity, 16u);
    EXPECT_EQ(buffer->length, 8u);
    ASSERT_TRUE(buffer->append(bytes, 7));
    EXPECT_EQ(buffer->capacity, 16u);
    ASSERT_TRUE(buffer->append(bytes, 1));
    EXPECT_EQ(buffer->capacity, 32u);
    EXPECT_EQ(buffer->begin[15], 1);
    buffer->free();
    delete buffer;

    // A zero capacity still grows, so the doubling cannot loop for ever.
    ByteBuffer* empty = ByteBuffer::create(0);
    ASSERT_TRUE(empty->append(bytes, 8));
    EXPECT_GT(empty->capacity, 8u);
    empty->free();
    delete empty;
}

TEST_F(RequestTest, PanoramaHostsAndMirrors) {
    setMapHosts(L"http://127.0.0.1:9/pano", L"http://127.0.0.1:9/pano", L"");
    EXPECT_EQ(MAP_HOST_PREFIX + MAP_HOST_SUFFIX, MAP_HOST_URL);
    const wchar_t* expected[] = {
        L"http://127.0.0.1:9/pano0/p/P1/P1_01.jpg", L"http://127.0.0.1:9/pano1/p/P1/P1_02.jpg",
        L"http://127.0.0.1:9/pano2/p/P1/P1_03.jpg", L"http://127.0.0.1:9/pano3/p/P1/P1_04.jpg",
        L"http://127.0.0.1:9/pano0/p/P1/P1_05.jpg"};
    // The index counts from 0 but the file number from 1, in two digits, and the mirror is the
    // index modulo 4. Index 4 is back at pano0 with _05, and index 31 gives pano3 with _32.
    for (int n = 0; n < 5; ++n) {
        EXPECT_EQ(panoramaTileUrl(L"/p/P1/P1", n), expected[n]);
    }
    EXPECT_EQ(panoramaTileUrl(L"/p/P1/P1", 31), L"http://127.0.0.1:9/pano3/p/P1/P1_32.jpg");
    EXPECT_EQ(panoramaThumbnailUrl(L"/p/P1"), L"http://127.0.0.1:9/pano/p/P1.jpg");
    // Paths from answers that could name another host or leave the path are not used.
    for (const wchar_t* bad : {L"P1", L".elsewhere.example/p/P1", L"@elsewhere.example/p", L"/p/../x",
                               L"/p/a b", L"/p?x=1", L"", L"/p/P1#x"}) {
        EXPECT_EQ(panoramaThumbnailUrl(bad), L"") << platform::toUtf8(bad);
        EXPECT_EQ(panoramaTileUrl(bad, 0), L"") << platform::toUtf8(bad);
    }
    // Without an image host no address is made at all.
    setMapHosts(L"", L"", L"");
    EXPECT_EQ(panoramaThumbnailUrl(L"/p/P1"), L"");
    EXPECT_EQ(panoramaTileUrl(L"/p/P1/P1", 0), L"");
}

TEST_F(RequestTest, SearchStateSteps) {
    SearchState* state = new SearchState();
    EXPECT_EQ(state->pageNo(), 1);
    EXPECT_FALSE(state->hasKeyword());
    state->setKeyword(BasicString::create(L""));
    EXPECT_FALSE(state->hasKeyword());
    state->setRetryCount(3);
    state->markCategory();
    EXPECT_EQ(state->retryCount(), 0);
    state->nextPage();
    EXPECT_EQ(state->pageNo(), 2);
    EXPECT_TRUE(state->isPaging());
    state->reset();
    EXPECT_FALSE(state->isPaging());
    EXPECT_FALSE(state->isCategory());
    // reset() clears the paging and category flags but leaves the page number at 2, so a new
    // search has to set its page itself.
    EXPECT_EQ(state->pageNo(), 2);
    state->release();
}

} // namespace
