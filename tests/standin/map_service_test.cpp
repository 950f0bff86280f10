// The stand-in's map service: every endpoint answers from the fixture world by its parameters, the world
// matches the drawn map, and the document faults break the answers as they say.
#include "MapService.h"
#include "RouteGeometry.h"
#include "standin/StandinProcess.h"

#include <gtest/gtest.h>

#include <codecvt>
#include <locale>
#include <map>
#include <regex>

using namespace kivo::standin;

namespace {

const ServiceWorld& world() {
    static ServiceWorld w = [] {
        ServiceWorld loaded;
        std::string error;
        EXPECT_TRUE(loaded.load(defaultDataFolder(), error)) << error;
        return loaded;
    }();
    return w;
}

// A status other than 200 is recorded as a failure with the path, but the body is still returned
// and the caller goes on. Requests that are meant to fail therefore call answerMapService
// directly.
std::string answer(const std::string& path, const ServiceParams& params, const XmlFaults& f = {}) {
    const Answer a = answerMapService(world(), path, params, f);
    EXPECT_EQ(a.status, 200) << path;
    return a.body;
}

int count(const std::string& text, const std::string& what) {
    int n = 0;
    // The search moves on by one character after a hit, so overlapping hits count too: "aa" is
    // found twice in "aaa". The tags counted here start with "<" and cannot overlap.
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

// The cong of the start view's centre (시청).
const ServiceParams kCentre = {{"x", "501043"}, {"y", "1120809"}};

// insert does not replace an entry that base already has, so more can add parameters but not
// change them. The callers here pass names that base lacks.
ServiceParams with(ServiceParams base, const ServiceParams& more) {
    base.insert(more.begin(), more.end());
    return base;
}

TEST(MapService, AnswersByParameters) {
    // One request, the fragments its answer must contain and those it must not. The rows do not
    // depend on each other, since the world is const and the answers come from the parameters.
    struct Case {
        std::string path;
        ServiceParams params;
        std::vector<std::string> contains;
        std::vector<std::string> lacks;
    } cases[] = {
        {"/search/poi.xml",
         with(kCentre, {{"q", "카페"}, {"type", ""}, {"pageNo", "1"}}),
         {"<totalCount>3</totalCount>", "카페 시청점", "카페 &amp; 베이커리 을지로", "<query>카페</query>"},
         {"type=\"address\""}},
        // A category keyword in view: its code picks the places, the bounds cut them.
        {"/search/poi.xml",
         with(kCentre, {{"q", "맛집"},
                        {"type", "place"},
                        {"nil_wmmap", "restaurant"},
                        {"minX", "500000"},
                        {"minY", "1119000"},
                        {"maxX", "503000"},
                        {"maxY", "1121000"}}),
         {"<totalCount>1</totalCount>", "시청 한식당"},
         {"을지로 평양냉면"}},
        {"/search/poi.xml",
         with(kCentre, {{"q", "mtheme_03_34"}, {"type", "place"}, {"cateId", "1"}}),
         {"세종주유소", "퇴계로 주유소"},
         {}},
        {"/search/poi.xml",
         with(kCentre, {{"q", "태평로1가"}, {"type", ""}, {"result", "50"}}),
         {"type=\"address\"", "서울특별시 중구 태평로1가"},
         {}},
        {"/search/poi.xml",
         with(kCentre, {{"type", "bus"}}),
         {"<item type=\"bus\"><id>S1001</id>", "<busType>"},
         {"<query>"}},
        {"/search/poi.xml",
         with(kCentre, {{"type", "subway"}}),
         {"<typeCode>SES2</typeCode>", "<id>M0201</id>", "<primaryPhone>02-6110-2011</primaryPhone>",
          "<isTransfer>true</isTransfer>"},
         {}},
        {"/search/getAddress.xml",
         {{"pointX", "501043.000000"}, {"pointY", "1120809.000000"}},
         {"<result>서울특별시 중구 태평로1가"},
         {}},
        {"/search/getAddress.xml", {{"pointX", "0"}, {"pointY", "0"}}, {"<result></result>"}, {}},
        {"/bus/busStopDetail.xml",
         {{"busStopId", "S1004"}},
         {"<busStopName>서울역버스환승센터", "<name>9401</name>", "<busType>0110"},
         {}},
        {"/bus/busStopDetail.xml", {{"busStopId", "none"}}, {"<totalCount>0</totalCount>"}, {"<item"}},
        // The search screen's keyword: places by name, each with its phone and a category to show.
        {"/search/poi.xml",
         with(kCentre, {{"q", "서울역"}, {"type", ""}, {"pageNo", "1"}}),
         {"<name>서울역</name>", "<name>서울역 한식뷔페</name>", "<primaryPhone>1544-7788</primaryPhone>",
          "<categoryName1>음식점</categoryName1>", "<categoryName2>한식</categoryName2>",
          "<categoryName3>뷔페</categoryName3>"},
         {"<categoryName1>none", "<categoryName1>restaurant"}},
        // The bus line's web page lists the stops it serves, and only those.
        {"/bus/busDetail.html",
         {{"busId", "B9401"}},
         {"9401번", "공항버스", "<li>서울역버스환승센터</li>"},
         {"<li>광화문</li>"}},
        {"/subway/subwayDetail.xml",
         {{"subwayStationId", "M0202"}},
         {"<previousStationName>시청</previousStationName>", "<nextStationName>을지로3가",
          "<nextStationId>M0203"},
         {}},
        {"/route/car.xml", {{"method", "realtime"}}, {"method=\"최적\"", "name=\"을지로\""}, {"퇴계로"}},
        {"/route/car.xml", {{"method", "dist"}}, {"method=\"최단\"", "name=\"퇴계로\""}, {"을지로"}},
        {"/route/car.xml", {}, {"<rout:link"}, {"method="}},
        {"/route/transit.xml",
         {},
         {"vehicleType=\"02\"", "vehicleType=\"06\"", "vehicleType=\"09\"", "noticeType=\"환승\""},
         {}},
        {"/streetView/info.xml",
         {{"searchType", "1"}, {"id", "PN0002"}},
         {"id=\"PN0002\"", "imgPath=\"/p/0905/PN0002\"", "id=\"PN0001\" pan=\"180\"",
          "id=\"PN0005\" pan=\"90\""},
         {}},
        {"/streetView/info.xml",
         {{"searchType", "2"}, {"x", "502243"}, {"y", "1120509"}, {"rad", "50"}},
         {"<street id=\"PN0005\"", "<spot angle=\"90.0\" id=\"PN0005\""},
         {"PN0002"}},
        {"/streetView/info.xml",
         {{"searchType", "2"}, {"x", "0"}, {"y", "0"}, {"rad", "100"}},
         {"<street></street>"},
         {}},
        {"/streetView/area.xml",
         {{"minX", "500000"}, {"minY", "1120000"}, {"maxX", "502000"}, {"maxY", "1122000"}},
         {"<isAvailable>true</isAvailable>"},
         {}},
        {"/streetView/area.xml",
         {{"minX", "0"}, {"minY", "0"}, {"maxX", "10"}, {"maxY", "10"}},
         {"<isAvailable>false"},
         {}},
        {"/streetView/streets.xml", {{"unknown", "1"}}, {"<street name=\"무교로\""}, {}},
    };
    for (const Case& c : cases) {
        const std::string body = answer(c.path, c.params);
        for (const std::string& s : c.contains) {
            EXPECT_NE(body.find(s), std::string::npos) << c.path << " lacks " << s << "\n" << body;
        }
        for (const std::string& s : c.lacks) {
            EXPECT_EQ(body.find(s), std::string::npos) << c.path << " has " << s;
        }
    }
    // These two expect 404 and so cannot go through answer. An unknown bus line has no page at
    // all, while the unknown stop in the table above gets status 200 and a count of zero.
    EXPECT_EQ(answerMapService(world(), "/search/nothing.xml", {}, {}).status, 404);
    EXPECT_EQ(answerMapService(world(), "/bus/busDetail.html", {{"busId", "B0000"}}, {}).status, 404);
}

TEST(MapService, PagesAndCounts) {
    const ServiceParams base = with(kCentre, {{"q", "서울특별시"}, {"type", ""}});
    const std::string first = answer("/search/poi.xml", with(base, {{"pageNo", "1"}, {"result", "15"}}));
    // A full third page of 15 needs at least 45 matches in the fixture, and the request for 50
    // below needs at least 50. Removing places from the fixture can break this test without any
    // change to the paging.
    const std::string third = answer("/search/poi.xml", with(base, {{"pageNo", "3"}, {"result", "15"}}));
    EXPECT_EQ(count(first, "<item "), 15);
    EXPECT_EQ(count(third, "<item "), 15);
    // The comparison starts at the first item, so a difference in the part before it, such as a
    // page number, cannot pass for different results.
    EXPECT_NE(first.substr(first.find("<item ")), third.substr(third.find("<item ")));
    const std::string fifty = answer("/search/poi.xml", with(base, {{"result", "50"}}));
    EXPECT_EQ(count(fifty, "<item "), 50);
}

// Every point of the car route that is not the start or the end lies on a road the tiles draw.
TEST(MapService, TheCarRouteFollowsTheDrawnRoads) {
    for (const char* method : {"realtime", "dist"}) {
        const std::string body = answer("/route/car.xml", {{"method", method},
                                                           {"startX", "499000"},
                                                           {"startY", "1116000"},
                                                           {"endX", "511300"},
                                                           {"endY", "1122600"}});
        // A point is two numbers with a comma between them, and it must be followed by a space or
        // "<" to match.
        const std::regex pair("([0-9.]+),([0-9.]+)[ <]");
        int onRoad = 0, off = 0;
        std::string points; // every link's, one after the other
        const std::regex link("<rout:points>([^<]*)<");
        for (auto it = std::sregex_iterator(body.begin(), body.end(), link); it != std::sregex_iterator();
             ++it) {
            // The added space ends the link's last point. Without it "1,2" and a following "3,4"
            // would run together as "1,23,4" and give wrong points.
            points += (*it)[1].str() + " ";
        }
        for (auto it = std::sregex_iterator(points.begin(), points.end(), pair); it != std::sregex_iterator();
             ++it) {
            const MapPoint p{std::stod((*it)[1]), std::stod((*it)[2])};
            bool found = false;
            for (const MapRoad& road : world().map.roads) {
                // A point counts as on a road when it lies less than one map unit from its
                // projection onto that road. One matching road is enough, whichever it is.
                found |= distance(project(road.points, p).at, p) < 1;
            }
            (found ? onRoad : off) += 1;
        }
        // This lower bound also catches an answer without points, which would meet the limit on
        // points off the roads trivially.
        EXPECT_GE(onRoad, 4) << method;
        EXPECT_LE(off, 2) << method; // the start and the end themselves
    }
}

// The attributes of every element of that name.
std::vector<std::map<std::string, std::string>> elements(const std::string& body, const std::string& name) {
    std::vector<std::map<std::string, std::string>> out;
    // After the name comes a space, a slash or ">", so asking for "routing" does not find elements
    // whose names merely begin with it. The first group takes the attribute text, including the
    // slash of a self-closed element, which the attribute pattern then passes over. A ">" inside
    // an attribute value would end the match too early.
    const std::regex element("<" + name + "( [^>]*)?/?>"), attribute("([A-Za-z]+)=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(body.begin(), body.end(), element); it != std::sregex_iterator();
         ++it) {
        std::map<std::string, std::string> attributes;
        // The copy has to be a named variable: the regex iterators below keep pointing into the
        // string, and a temporary would be gone by the first step. An element without attributes
        // gives an empty text and so an empty map.
        const std::string text = (*it)[1];
        for (auto a = std::sregex_iterator(text.begin(), text.end(), attribute); a != std::sregex_iterator();
             ++a) {
            // Values are stored as they stand in the document, with entities such as &amp; left
            // undecoded.
            attributes[(*a)[1]] = (*a)[2];
        }
        out.push_back(attributes);
    }
    return out;
}

// Text without its first n characters, and without its last n (counted in characters, not bytes).
std::string dropFirst(std::string text, int n) {
    // A Hangul syllable takes three bytes in UTF-8 but one wchar_t, so the text is widened before
    // characters are counted. from_bytes throws on invalid UTF-8, which fails the test.
    std::wstring w = std::wstring_convert<std::codecvt_utf8<wchar_t>>().from_bytes(text);
    w.erase(0, std::min<size_t>(w.size(), n));
    return std::wstring_convert<std::codecvt_utf8<wchar_t>>().to_bytes(w);
}
std::string dropLast(std::string text, int n) {
    std::wstring w = std::wstring_convert<std::codecvt_utf8<wchar_t>>().from_bytes(text);
    // The minimum keeps the unsigned subtraction from wrapping: taking 5 from a text of 3
    // characters gives an empty text, not a huge size.
    w.resize(w.size() - std::min<size_t>(w.size(), n));
    return std::wstring_convert<std::codecvt_utf8<wchar_t>>().to_bytes(w);
}

// Each routing element of a transit answer, with its steps.
std::vector<std::string> routingsOf(const std::string& body) {
    std::vector<std::string> parts;
    // The space in the search text keeps longer element names out, and it requires the element to
    // have attributes.
    for (size_t at = body.find("<routing "); at != std::string::npos; at = body.find("<routing ", at + 1)) {
        // The part begins with the opening tag, which callers need to read the attributes of the
        // routing itself, and stops just before the closing tag. If there is no closing tag,
        // substr takes the rest of the document.
        parts.push_back(body.substr(at, body.find("</routing>", at) - at));
    }
    return parts;
}

// "1.2km" and "350m" are distances, "0.5km" is not. A duration may have hours, minutes or both, as
// in "1시간 5분" or "12분". A fare needs its thousands separated: "1,250원" matches and "1250원" does
// not. The Hangul units are compared byte by byte, so any quantifier on them has to stand after a
// group.
const std::regex kDistance("[1-9][0-9]*(\\.[0-9])?km|[0-9]+m"), kDuration("([1-9][0-9]*시간)? ?([0-9]+분)?"),
    kFare("[1-9][0-9]{0,2}(,[0-9]{3})*원");

// What the route screens take apart: the car step list keys its turn icons by "0", "1", "2" (anything else
// is the "other" icon) and shows the texts as they come; the transit pages drop the first two characters
// of a distance, cut the last five of a bus step's title, take a fare by its leading digit and map the
// steps' numeric vehicle codes to icons.
TEST(MapService, RouteAnswersHaveTheShapesTheScreensTakeApart) {
    const ServiceParams cityHallToCathedral = {
        {"startX", "501377"}, {"startY", "1121772"}, {"endX", "504217"}, {"endY", "1121072"}};
    for (const char* method : {"realtime", "dist"}) {
        SCOPED_TRACE(method);
        const std::string body = answer("/route/car.xml", with(cityHallToCathedral, {{"method", method}}));
        // at throws when the element or one of its attributes is missing, and the test then fails
        // at once. The operator[] of a map would add an empty value instead, and that of a vector
        // would read past its end.
        const auto path = elements(body, "pathdata").at(0);
        EXPECT_TRUE(std::regex_match(path.at("length"), kDistance)) << path.at("length");
        EXPECT_TRUE(std::regex_match(path.at("time"), kDuration)) << path.at("time");
        EXPECT_TRUE(std::regex_match(path.at("taxiFare"), kFare)) << path.at("taxiFare");
        int turns = 0, unnamed = 0;
        for (const auto& node : elements(body, "rout:node")) {
            EXPECT_TRUE(std::regex_match(node.at("rotation"), std::regex("[0-3]"))) << node.at("rotation");
            EXPECT_TRUE(std::regex_match(node.at("length"), kDistance)) << node.at("length");
            EXPECT_FALSE(node.at("routeinfo").empty());
            // Rotations 1 and 2 count as turns; 0 and 3 are allowed values but do not add to the
            // number required below.
            turns += node.at("rotation") == "1" || node.at("rotation") == "2" ? 1 : 0;
            // This counts nodes where the name attribute is absent. A node with name="" would
            // count as named.
            unnamed += node.count("name") ? 0 : 1;
        }
        EXPECT_GE(turns, 2);
        EXPECT_GE(unnamed, 1); // the program names those itself
    }
    const std::string body = answer("/route/transit.xml", cityHallToCathedral);
    std::map<std::string, int> kinds, changes;
    for (const std::string& routing : routingsOf(body)) {
        const auto r = elements(routing, "routing").at(0);
        const std::string vehicle = r.at("vehicleType");
        SCOPED_TRACE(vehicle + " " + r.at("totalDist"));
        ++kinds[vehicle];
        EXPECT_TRUE(std::regex_match(dropFirst(r.at("totalDist"), 2), kDistance));
        EXPECT_TRUE(std::regex_match(r.at("totalFare"), kFare));
        EXPECT_TRUE(std::regex_match(r.at("totalTime"), kDuration));
        // The cast matters because the bytes of Hangul text are negative where char is signed, and
        // isdigit is undefined for negative values other than EOF.
        EXPECT_FALSE(std::isdigit(static_cast<unsigned char>(r.at("stationCount")[0])))
            << "shown after a bullet alone";
        for (const auto& step : elements(routing, "listItem")) {
            // stoi throws on a code without leading digits. The two ranges checked next are 101 to
            // 110 and 61101 to 61109, both ends included.
            const int code = std::stoi(step.at("type"));
            EXPECT_TRUE((code >= 101 && code <= 110) || (code >= 61101 && code <= 61109)) << code;
            changes[vehicle] += step.at("noticeType") == "환승" ? 1 : 0;
            // A step that gets off the bus (하차) is left out, since its title need not name a line.
            if (vehicle == "02" && step.at("noticeType") != "하차") {
                // The bus list shows the stop and, in brackets, what is left of the title: the line.
                std::string cut = dropLast(step.at("detailTitle"), 5);
                // The five characters dropped may leave the space before them. From a title shaped
                // like "9401번 abcde" the cut leaves "9401번 ", and without its space "9401번", the
                // form the next check wants.
                if (!cut.empty() && cut.back() == ' ') {
                    cut.pop_back();
                }
                const std::string line = "번";
                // The size must be strictly greater so that a bare "번" without a line before it
                // fails. It also keeps the subtraction in compare from wrapping.
                EXPECT_TRUE(cut.size() > line.size() &&
                            cut.compare(cut.size() - line.size(), line.size(), line) == 0 &&
                            cut.find(' ') == std::string::npos)
                    << step.at("detailTitle");
            }
        }
    }
    // Looking up a vehicle type that did not occur creates a zero, so a missing kind shows as a
    // wrong count and not as an exception.
    EXPECT_EQ(kinds["02"], 3);
    EXPECT_EQ(kinds["06"], 2);
    EXPECT_EQ(kinds["09"], 1);
    EXPECT_GE(changes["02"], 1);
    EXPECT_GE(changes["06"], 1);
}

TEST(MapService, DocumentFaults) {
    const ServiceParams info = {{"searchType", "1"}, {"id", "PN0002"}};
    // Each call parses its switches into a fresh FaultSet, so no fault carries over to the next.
    // The default parameters repeat those of info because a default argument cannot use a local
    // variable.
    auto faulted = [&](const char* switches, const std::string& path = "/streetView/info.xml",
                       const ServiceParams& params = {{"searchType", "1"}, {"id", "PN0002"}}) {
        FaultSet set;
        std::string error;
        EXPECT_TRUE(parseFaults(switches, set, error)) << error;
        return answer(path, params, XmlFaults::from(set));
    };
    const std::string plain = answer("/streetView/info.xml", info);
    // With a number the cut keeps that many bytes; without one, as in the next check, it keeps
    // half the document, rounded down.
    EXPECT_EQ(faulted("xml-cut:40"), plain.substr(0, 40));
    EXPECT_EQ(faulted("xml-cut").size(), plain.size() / 2);
    EXPECT_NE(faulted("xml-malformed").find("<broken></mismatch>"), std::string::npos);
    EXPECT_NE(faulted("xml-no-root").find("<answer "), std::string::npos);
    EXPECT_EQ(count(faulted("xml-second-root"), "<street "), 2);
    EXPECT_NE(faulted("xml-misplaced").find("<spot id=\"nested\"/></spot>"), std::string::npos);
    EXPECT_NE(faulted("xml-entities").find("세종대로 &amp; 분점"), std::string::npos);
    const std::string longer = faulted("xml-long-hangul");
    // The answer must grow by more than 900 bytes, the size of 300 Hangul syllables at three UTF-8
    // bytes each.
    EXPECT_GT(longer.size(), plain.size() + 300 * 3);
    EXPECT_NE(faulted("xml-amp-ids").find("id=\"PN0002&amp;v=2\""), std::string::npos);
    EXPECT_NE(faulted("xml-imgpath-noslash").find("imgPath=\"PN0002\""), std::string::npos);
    EXPECT_NE(faulted("xml-imgpath-dot").find("imgPath=\".elsewhere.example/p/0905/PN0002\""),
              std::string::npos);
    EXPECT_NE(faulted("xml-bad-date").find("date=\"20090501\""), std::string::npos);
    EXPECT_NE(faulted("xml-misplaced", "/search/poi.xml", with(kCentre, {{"q", "카페"}, {"type", ""}}))
                  .find("<item type=\"place\"><totalCount>999</totalCount>"),
              std::string::npos);
    FaultSet bad;
    std::string error;
    EXPECT_FALSE(parseFaults("xml-nothing", bad, error));
}

TEST(MapService, ServedUnderMmWithExactUrlsLogged) {
    kivo::standin::harness::StandinProcess standin;
    ASSERT_TRUE(standin.start());
    // The value of q is 카페 in percent-encoded UTF-8, and extra is a parameter the service must
    // pass over. The log is later compared with this same text, so it has to keep the encoding,
    // the order and the empty type as sent.
    const std::string target = "/mm/search/poi.xml?ct=cong&lang=ko&pageNo=1&pf=wm&q=%EC%B9%B4%ED%8E%98&"
                               "result=15&type=&x=501043&y=1120809&extra=ignored";
    const auto reply = standin.get(target);
    EXPECT_EQ(reply.status, 200);
    EXPECT_NE(reply.body.find("카페 시청점"), std::string::npos);
    EXPECT_EQ(standin.get("/mm/route/car.xml?method=dist&fault=xml-cut:10").body.size(), 10u);
    EXPECT_EQ(standin.get("/mm/route/car.xml?fault=status:500").status, 500);
    EXPECT_EQ(standin.get("/mm/nothing.xml").status, 404);
    const auto log = standin.log();
    // This stops the test before the first entry is read from an empty log. That entry belongs to
    // the search, the first request made.
    ASSERT_GE(log.requests.size(), 1u);
    EXPECT_EQ(log.requests[0].target, target);
    EXPECT_EQ(standin.stop(), 0);
}

} // namespace
