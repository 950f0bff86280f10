// Search, address and detail answers, and the routing of "/mm/" paths to their builders.
#include "MapService.h"

#include "Standin.h"

#include <httplib.h>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace kivo::standin {
namespace {

constexpr const char* kXmlType = "application/xml; charset=utf-8";

Answer xmlAnswer(std::string body) {
    return {200, kXmlType, std::move(body), {}};
}

// The category a place search asks for: its code, a theme code, or the category keyword itself.
std::string categoryOf(const ServiceParams& params) {
    // The nil_wmmap parameter wins over q. The values "pagemore", "bus" and "subway" in it name no
    // place category, so they fall through to the keyword table below.
    const std::string nil = param(params, "nil_wmmap"), q = param(params, "q");
    if (!nil.empty() && nil != "pagemore" && nil != "bus" && nil != "subway") {
        return nil;
    }
    static const std::pair<const char*, const char*> kKeywords[] = {{"mtheme_02_28", "movieExhibition"},
                                                                    {"mtheme_02_27", "accommodation"},
                                                                    {"mtheme_03_34", "gasstation"},
                                                                    {"맛집", "restaurant"},
                                                                    {"은행", "bank"},
                                                                    {"약국", "pharmacy"},
                                                                    {"카페", "cafe"},
                                                                    {"주차장", "parkinglot"},
                                                                    {"영화 전시", "movieExhibition"},
                                                                    {"숙박 펜션", "accommodation"},
                                                                    {"주유소", "gasstation"}};
    // The whole query has to equal a keyword: "카페" gives "cafe", but "카페 서울" gives an empty
    // string. searchAnswer takes the empty string as "no category" and matches q against names and
    // addresses instead.
    for (const auto& [keyword, code] : kKeywords) {
        if (q == keyword) {
            return code;
        }
    }
    return "";
}

// A search rectangle with inclusive edges. contains() means something only when given is true, so
// callers test given first.
struct Bounds {
    bool given = false;
    MapPoint min, max; // wcong
    bool contains(MapPoint p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

Bounds boundsOf(const ServiceParams& params) {
    Bounds b;
    // All four edges must be present; with three of them the search counts as unbounded. Only
    // presence is checked here, so an edge whose text is no number still counts and is read as 0.
    b.given = params.count("minX") && params.count("maxX") && params.count("minY") && params.count("maxY");
    // The corners are converted once, so that contains() can compare them directly with the
    // world's points, which are kept in wcong.
    b.min = toWcong({numberParam(params, "minX", 0), numberParam(params, "minY", 0)});
    b.max = toWcong({numberParam(params, "maxX", 0), numberParam(params, "maxY", 0)});
    return b;
}

// One search result, with its XML already built. pageOf therefore needs only the point for sorting
// and the address flag for the separate counts.
struct Hit {
    std::string xml; // the <item> element
    MapPoint at;
    bool address = false;
};

// The world keeps wcong and the answers carry cong, so each position passes through this
// conversion on its way out.
std::string position(MapPoint wcong) {
    const MapPoint c = toCong(wcong);
    return "<x>" + coordText(c.x) + "</x><y>" + coordText(c.y) + "</y>";
}

std::string inViewOf(bool inside) {
    return std::string("<inView>") + (inside ? "true" : "false") + "</inView>";
}

// A station with the stations of its line on either side and its telephone; inView only in a search.
std::string stationXml(const ServiceWorld& world, const XmlFaults& f, const SubwayStation& s,
                       const std::string& inView) {
    // A neighbour that is not found, as at the end of a line, leaves an empty name element. Its id
    // element is still written from what the station stores.
    const SubwayStation* previous = world.station(s.previous);
    const SubwayStation* next = world.station(s.next);
    return "<item type=\"subway\"><id>" + xmlId(f, s.id) + "</id><name>" + xmlName(f, s.name) + "</name>" +
           position(s.at) + xmlElement("address", s.address) + inView + xmlElement("typeName", s.typeName) +
           xmlElement("typeCode", s.typeCode) + xmlElement("primaryPhone", s.phone) +
           xmlElement("phone", s.phone) + xmlElement("isTransfer", s.transfer ? "true" : "false") +
           xmlElement("previousStationName", previous ? previous->name : "") +
           xmlElement("nextStationName", next ? next->name : "") + "<previousStationId>" +
           xmlId(f, s.previous) + "</previousStationId><nextStationId>" + xmlId(f, s.next) +
           "</nextStationId></item>";
}

// The type of the first line in the stop's list stands for the whole stop; a stop without lines,
// or whose first line is unknown, gives "". The pointer borrows the line's own string, so it must
// not be kept longer than the world.
const char* busTypeOfStop(const ServiceWorld& world, const BusStop& stop) {
    const BusLine* line = stop.lines.empty() ? nullptr : world.busLine(stop.lines.front());
    return line ? line->busType.c_str() : "";
}

// One page of hits, nearest first, with the counts of the whole answer.
std::string pageOf(std::vector<Hit>& hits, MapPoint centre, const ServiceParams& params,
                   std::string& counts) {
    // The stable sort keeps hits of equal distance in the order they were added. Repeated requests
    // for different pages therefore cut the same sequence, and no hit moves from one page to
    // another between them.
    std::stable_sort(hits.begin(), hits.end(), [&](const Hit& a, const Hit& b) {
        return distance(a.at, centre) < distance(b.at, centre);
    });
    // Pages count from 1, and 0 or a negative number is read as page 1. The page size is held to 1
    // to 50, with 15 when the parameter is absent or no number.
    const int page = std::max(1, static_cast<int>(numberParam(params, "pageNo", 1)));
    const int size = std::clamp(static_cast<int>(numberParam(params, "result", 15)), 1, 50);
    int addresses = 0;
    for (const Hit& h : hits) {
        addresses += h.address ? 1 : 0;
    }
    // The counts cover all hits, not just the page. They go out separately from the items because
    // searchAnswer puts the query and page number between them, and leaves them out for stops and
    // stations.
    counts = xmlElement("totalCount", std::to_string(hits.size()));
    counts += xmlElement("addressTotalCount", std::to_string(addresses));
    counts += xmlElement("placeTotalCount", std::to_string(hits.size() - addresses));
    std::string items;
    // Page 3 of size 15 starts at index 30 and ends before 45. A page past the end gives no items,
    // while the counts still tell the full number.
    const std::size_t first = static_cast<std::size_t>(page - 1) * size;
    for (std::size_t i = first; i < hits.size() && i < first + static_cast<std::size_t>(size); ++i) {
        items += hits[i].xml;
    }
    return items;
}

// Template for the search and detail answers. Each builder copies it and sets only root and
// children; the remaining strings, whose ids and count belong to nothing in the world, reach
// writeDocument unchanged together with the faults.
const XmlDocument searchMisplacing{"",
                                   "",
                                   "",
                                   "<name>misplaced</name><x>1</x><id>root-id</id>",
                                   "<totalCount>999</totalCount><item type=\"place\"><id>nested</id></item>",
                                   "item"};

} // namespace

// An absent parameter and an empty one look the same to the caller. Code that has to tell them
// apart asks the map itself, as boundsOf does with count.
std::string param(const ServiceParams& params, const std::string& name) {
    auto found = params.find(name);
    return found != params.end() ? found->second : std::string();
}

// The whole text must be one finite number. An empty text, "12abc", " 5", "+5" and "inf" all give
// the fallback, so a malformed parameter acts like a missing one and never fails the request.
double numberParam(const ServiceParams& params, const std::string& name, double fallback) {
    const std::string text = param(params, name);
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(v) ? v : fallback;
}

std::string coordText(double v) {
    char text[64];
    // Fixed notation with one decimal: 1234.56 becomes "1234.6". A number too long for the buffer
    // makes to_chars fail, and "0" is returned instead.
    auto [end, ec] = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 1);
    return ec == std::errc() ? std::string(text, end) : "0";
}

std::string distanceText(double metres) {
    // The unit is chosen after rounding, so 999.6 becomes 1000 and goes on to kilometres as
    // "1.0km" instead of showing "1000m".
    const long m = std::lround(metres);
    if (m < 1000) {
        return std::to_string(m) + "m";
    }
    // Rounding to whole tenths first lets a carry reach the kilometres: 1960 gives 20 tenths and
    // "2.0km", and 2345 gives 23 tenths and "2.3km".
    const long tenths = std::lround(metres / 100.0);
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "km";
}

std::string minutesText(long minutes) {
    if (minutes < 60) {
        return std::to_string(minutes) + "분";
    }
    const std::string hours = std::to_string(minutes / 60) + "시간";
    // Full hours leave out the minutes: 60 gives "1시간" and 65 gives "1시간 5분".
    return minutes % 60 == 0 ? hours : hours + " " + std::to_string(minutes % 60) + "분";
}

std::string wonText(long won) {
    const std::string digits = std::to_string(won);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before a digit when the digits still to come, itself included, are a
        // multiple of three. For 8400 that is at i = 1 with three left, giving "8,400"; the test i
        // > 0 keeps 300 from starting with a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            grouped += ',';
        }
        grouped += digits[i];
    }
    return grouped + "원";
}

// Each branch fills hits in world order, then pageOf sorts them around the centre and cuts out one
// page. Stops and stations are all taken, wherever they lie and whatever q says; their inView
// element tells which are on the screen.
Answer searchAnswer(const ServiceWorld& world, const ServiceParams& params, const XmlFaults& f) {
    const std::string type = param(params, "type"), q = param(params, "q");
    const MapPoint centre = toWcong({numberParam(params, "x", 0), numberParam(params, "y", 0)});
    const Bounds bounds = boundsOf(params);
    // With a full rectangle inView means inside it. Without one, a point counts as in view when it
    // is closer than 2500 to the centre.
    auto inView = [&](MapPoint p) { return bounds.given ? bounds.contains(p) : distance(p, centre) < 2500; };
    std::vector<Hit> hits;
    XmlDocument doc = searchMisplacing;
    doc.root = "result";
    if (type == "bus") {
        for (const BusStop& s : world.busStops) {
            hits.push_back({"<item type=\"bus\"><id>" + xmlId(f, s.id) + "</id><name>" + xmlName(f, s.name) +
                                "</name>" + position(s.at) + xmlElement("address", s.address) +
                                inViewOf(inView(s.at)) + xmlElement("busType", busTypeOfStop(world, s)) +
                                "</item>",
                            s.at});
        }
    } else if (type == "subway") {
        for (const SubwayStation& s : world.stations) {
            hits.push_back({stationXml(world, f, s, inViewOf(inView(s.at))), s.at});
        }
    } else {
        // Only the type "place" can ask for a category. Any other type that reaches this branch,
        // an empty one included, is a pure text search.
        const std::string category = type == "place" ? categoryOf(params) : "";
        for (const Place& p : world.places) {
            // A category replaces the text match altogether, and q is then not compared with
            // names. With neither a category nor a query nothing matches, so an empty search does
            // not return the whole world.
            const bool match = !category.empty() ? p.category == category
                                                 : !q.empty() && (p.name.find(q) != std::string::npos ||
                                                                  p.address.find(q) != std::string::npos);
            // Only the type "place" drops places outside the rectangle. Other searches keep them
            // and mark them with inView false.
            if (!match || (type == "place" && bounds.given && !bounds.contains(p.at))) {
                continue;
            }
            hits.push_back(
                {"<item type=\"place\"><id>" + xmlId(f, p.id) + "</id><name>" + xmlName(f, p.name) +
                     "</name>" + position(p.at) + "<address>" + xmlName(f, p.address) + "</address>" +
                     xmlElement("primaryPhone", p.phone) + xmlElement("phone", p.phone) +
                     xmlElement("categoryName1", p.categoryNames[0]) +
                     xmlElement("categoryName2", p.categoryNames[1]) +
                     xmlElement("categoryName3", p.categoryNames[2]) + inViewOf(inView(p.at)) + "</item>",
                 p.at});
        }
        // Street addresses join only text searches, which is why the category and q are tested in
        // the loop condition. The rectangle does not drop them, even for the type "place".
        for (std::size_t i = 0; category.empty() && !q.empty() && i < world.addresses.size(); ++i) {
            const StreetAddress& a = world.addresses[i];
            if (a.text.find(q) != std::string::npos) {
                // The id is the address's place in the world's list counted from 1, so the first
                // is "A1". Reordering that list changes the ids. The final true makes pageOf count
                // the hit as an address.
                hits.push_back({"<item type=\"address\"><id>" + xmlId(f, "A" + std::to_string(i + 1)) +
                                    "</id><name>" + xmlName(f, a.text) + "</name>" + position(a.at) +
                                    inViewOf(inView(a.at)) + "</item>",
                                a.at, true});
            }
        }
    }
    std::string counts;
    // This call has to come before the children are put together, since it fills counts as well as
    // returning the items.
    const std::string items = pageOf(hits, centre, params, counts);
    // The page number is echoed as it was sent, not as pageOf limited it: a request without pageNo
    // gets an empty element although page 1 is served.
    doc.children = counts + xmlElement("query", q) + xmlElement("pageNo", param(params, "pageNo")) + items;
    if (type == "bus" || type == "subway") {
        // Stops and stations answer with the total alone, without query, page number or the split
        // into addresses and places.
        doc.children = xmlElement("totalCount", std::to_string(hits.size())) + items;
    }
    return xmlAnswer(writeDocument(f, doc));
}

Answer addressAnswer(const ServiceWorld& world, const ServiceParams& params, const XmlFaults& f) {
    const MapPoint at = toWcong({numberParam(params, "pointX", 0), numberParam(params, "pointY", 0)});
    const StreetAddress* nearest = nullptr;
    for (const StreetAddress& a : world.addresses) {
        // The strict comparison keeps the first of several equally near addresses, so the result
        // depends only on the order of the world's list.
        if (!nearest || distance(a.at, at) < distance(nearest->at, at)) {
            nearest = &a;
        }
    }
    // Outside the world's streets there is no address.
    const bool near = nearest && distance(nearest->at, at) < 3000;
    // A point too far away, or a world without addresses, still gets status 200, with an empty
    // text in place of the address.
    return xmlAnswer(writeDocument(f, {"result", "", near ? xmlName(f, nearest->text) : "", "", "", ""}));
}

Answer busStopDetailAnswer(const ServiceWorld& world, const ServiceParams& params, const XmlFaults& f) {
    const BusStop* stop = world.busStop(param(params, "busStopId"));
    XmlDocument doc = searchMisplacing;
    doc.root = "result";
    // An unknown or missing id is an ordinary answer with a total of 0 and status 200. The web
    // pages further down send 404 in the same case.
    if (!stop) {
        doc.children = xmlElement("totalCount", "0");
        return xmlAnswer(writeDocument(f, doc));
    }
    std::string items;
    for (const std::string& id : stop->lines) {
        // Each item describes a line, but its position is that of the stop asked for.
        if (const BusLine* line = world.busLine(id)) {
            items += "<item type=\"bus\"><id>" + xmlId(f, line->id) + "</id><name>" + xmlName(f, line->name) +
                     "</name>" + position(stop->at) + xmlElement("busType", line->busType) + "</item>";
        }
    }
    doc.children = xmlElement("totalCount", std::to_string(stop->lines.size())) + "<busStopName>" +
                   xmlName(f, stop->name) + "</busStopName>" + items;
    return xmlAnswer(writeDocument(f, doc));
}

Answer subwayDetailAnswer(const ServiceWorld& world, const ServiceParams& params, const XmlFaults& f) {
    const SubwayStation* s = world.station(param(params, "subwayStationId"));
    XmlDocument doc = searchMisplacing;
    doc.root = "result";
    if (!s) {
        doc.children = xmlElement("totalCount", "0");
        return xmlAnswer(writeDocument(f, doc));
    }
    // The empty inView argument leaves that element out, because a detail answer has no view to
    // compare with.
    doc.children = xmlElement("totalCount", "1") + stationXml(world, f, *s, "");
    return xmlAnswer(writeDocument(f, doc));
}

// The web page of one bus line: its name and kind and the stops it serves, in the fixture's order.
Answer busLinePageAnswer(const ServiceWorld& world, const ServiceParams& params, const XmlFaults&) {
    static const std::pair<const char*, const char*> kKinds[] = {{"0101", "간선버스"},
                                                                 {"0102", "지선버스"},
                                                                 {"0103", "광역버스"},
                                                                 {"0104", "마을버스"},
                                                                 {"0110", "공항버스"}};
    const BusLine* line = world.busLine(param(params, "busId"));
    const std::string head =
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>버스노선</title></head><body>";
    // The 404 page shares its head with the normal one, so a viewer gets a complete HTML document
    // either way.
    if (!line) {
        return {404, "text/html; charset=utf-8", head + "<p>노선 정보가 없습니다.</p></body></html>\n", {}};
    }
    // This general word stays when the line's type is not in the table above.
    std::string kind = "버스";
    for (const auto& [code, name] : kKinds) {
        if (line->busType == code) {
            kind = name;
        }
    }
    std::string body =
        head + "<h1>" + xmlEscape(line->name) + "번</h1><p>" + kind + "</p><h2>정류장</h2><ol>";
    // The stops are found from their side: every stop is checked for this line's id among its
    // lines. The list therefore follows the order of the world's stops, which need not be the
    // order of travel.
    for (const BusStop& stop : world.busStops) {
        if (std::find(stop.lines.begin(), stop.lines.end(), line->id) != stop.lines.end()) {
            body += "<li>" + xmlEscape(stop.name) + "</li>";
        }
    }
    body += "</ol></body></html>\n";
    return {200, "text/html; charset=utf-8", body, {}};
}

// A station's web page of one kind (first and last trains, fast transfers, exits): the station's name and
// line under the kind's title.
// The pages' bodies, the same for every station of the stand-in's world: enough lines for the viewer to lay
// out as a real station's page.
constexpr const char* kSubwayTimes =
    "<p>평일 상행 첫차 05:32 막차 00:41</p><p>평일 하행 첫차 05:30 막차 00:52</p>"
    "<p>휴일 상행 첫차 05:32 막차 23:58</p><p>휴일 하행 첫차 05:30 막차 23:49</p>";
constexpr const char* kSubwayTransfer = "<p>1호선 환승: 3-2, 7-1</p><p>2호선 환승: 4-3, 9-4</p>"
                                        "<p>출구 가까운 칸: 1-1, 10-4</p>";
constexpr const char* kSubwayExits = "<p>1번 출구: 시청, 서울광장</p><p>2번 출구: 덕수궁, 정동길</p>"
                                     "<p>3번 출구: 무교로, 청계광장</p><p>4번 출구: 프레스센터</p>";

// The title and body go into the page unescaped, so they must be finished HTML, as the constants
// above are. The station's own name and type name are escaped.
Answer subwayPageAnswer(const ServiceWorld& world, const ServiceParams& params, const char* title,
                        const char* body) {
    const SubwayStation* station = world.station(param(params, "subwayStationId"));
    const std::string head = std::string("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>") +
                             title + "</title></head><body>";
    if (!station) {
        return {404, "text/html; charset=utf-8", head + "<p>역 정보가 없습니다.</p></body></html>\n", {}};
    }
    return {200,
            "text/html; charset=utf-8",
            head + "<h1>" + xmlEscape(station->name) + "</h1><p>" + xmlEscape(station->typeName) +
                "</p><h2>" + title + "</h2>" + body + "</body></html>\n",
            {}};
}

Answer answerMapService(const ServiceWorld& world, std::string_view path, const ServiceParams& params,
                        const XmlFaults& faults) {
    using Builder = Answer (*)(const ServiceWorld&, const ServiceParams&, const XmlFaults&);
    // Paths come without the "/mm" prefix. The three station pages share one builder, and the
    // lambdas supply its title and body; they must stay free of captures, or they would no longer
    // convert to the plain function pointer Builder.
    static const std::pair<std::string_view, Builder> kEndpoints[] = {
        {"/search/poi.xml", searchAnswer},
        {"/search/getAddress.xml", addressAnswer},
        {"/route/car.xml", carRouteAnswer},
        {"/route/transit.xml", transitRouteAnswer},
        {"/streetView/info.xml", panoramaInfoAnswer},
        {"/streetView/area.xml", panoramaAreaAnswer},
        {"/streetView/streets.xml", panoramaStreetsAnswer},
        {"/bus/busStopDetail.xml", busStopDetailAnswer},
        {"/bus/busDetail.html", busLinePageAnswer},
        {"/subway/subwayDetail.xml", subwayDetailAnswer},
        {"/subway/showFirstLast.html",
         [](const ServiceWorld& w, const ServiceParams& p, const XmlFaults&) {
             return subwayPageAnswer(w, p, "첫차, 막차", kSubwayTimes);
         }},
        {"/subway/showFastTransferInfo.html",
         [](const ServiceWorld& w, const ServiceParams& p, const XmlFaults&) {
             return subwayPageAnswer(w, p, "빠른환승정보", kSubwayTransfer);
         }},
        {"/subway/showExit.html",
         [](const ServiceWorld& w, const ServiceParams& p, const XmlFaults&) {
             return subwayPageAnswer(w, p, "출구정보", kSubwayExits);
         }},
    };
    // The comparison is exact, so a trailing slash or different letter case ends in the 404 below.
    for (const auto& [endpoint, builder] : kEndpoints) {
        if (path == endpoint) {
            return builder(world, params, faults);
        }
    }
    return Answer::text(404, "no such map-service endpoint\n");
}

void addMapServiceRoutes(Standin& standin, const ServiceWorld& world) {
    standin.addRoute("/mm",
                     [&world](const httplib::Request& req, std::string_view rest, const FaultSet& faults) {
                         // Copied into a multimap, so a parameter given more than once keeps all
                         // its values. The faults are likewise converted anew for each request.
                         const ServiceParams params(req.params.begin(), req.params.end());
                         return answerMapService(world, rest, params, XmlFaults::from(faults));
                     });
}

} // namespace kivo::standin
