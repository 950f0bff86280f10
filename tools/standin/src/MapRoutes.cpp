// Route and panorama answers: the car route along the drawn roads in both methods, transit routings of
// each kind, and the chain of linked panorama photographs.
#include "MapService.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kivo::standin {
namespace {

constexpr const char* kXmlType = "application/xml; charset=utf-8";

struct Leg {
    std::string road;
    std::vector<MapPoint> points;
};

// The roads of each method in driving order: the realtime route takes 세종대로 and 을지로, the shortest one
// 세종대로 and 퇴계로.
std::vector<Leg> routeLegs(const ServiceWorld& world, bool shortest) {
    std::vector<Leg> legs;
    if (const MapRoad* sejong = world.road("세종대로")) {
        Leg leg{sejong->name, {sejong->points.rbegin(), sejong->points.rend()}}; // south to north
        const double stopAt = shortest ? 1118572 : 1122772;
        leg.points.erase(
            std::remove_if(leg.points.begin(), leg.points.end(), [&](MapPoint p) { return p.y > stopAt; }),
            leg.points.end());
        if (!shortest) {
            leg.points.push_back({501217, 1122772});
        }
        legs.push_back(leg);
    }
    if (const MapRoad* east = world.road(shortest ? "퇴계로" : "을지로")) {
        legs.push_back({east->name, east->points});
    }
    return legs;
}

std::string pointsText(const std::vector<MapPoint>& points) {
    std::string text;
    for (const MapPoint& p : points) {
        if (!text.empty()) {
            text += ' ';
        }
        text += coordText(p.x) + "," + coordText(p.y);
    }
    return text; // the last pair has no blank after it, as the live service writes it
}

double lengthOf(const std::vector<MapPoint>& points) {
    double total = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        total += distance(points[i - 1], points[i]);
    }
    return total;
}

// Metres from plane units (2.5 units a metre).
long metres(double units) {
    return std::lround(units * 0.4);
}

std::string linkXml(const XmlFaults& f, const std::string& name, const std::vector<MapPoint>& points,
                    int speed) {
    const long m = metres(lengthOf(points));
    return "<rout:link eangle=\"0\" grade=\"1\" length=\"" + std::to_string(m) + "\" name=\"" +
           xmlName(f, name) + "\" roadnum=\"1\" speed=\"" + std::to_string(speed) + "\" time=\"" +
           std::to_string(m * 60 / (speed * 1000) + 1) + "\"><rout:points>" + pointsText(points) +
           "</rout:points></rout:link>";
}

std::string nodeXml(const XmlFaults& f, const std::string& name, MapPoint at, const std::string& info,
                    double from) {
    return "<rout:node length=\"" + std::to_string(metres(from)) + "\"" +
           (name.empty() ? "" : xmlAttr("name", name)) + " rotation=\"R\"" + xmlAttr("routeinfo", info) +
           " x=\"" + coordText(at.x) + "\" y=\"" + coordText(at.y) + "\"/>";
}

// The nearest of a list to a point.
template <class T> const T* nearestOf(const std::vector<T>& items, MapPoint at) {
    const T* best = nullptr;
    for (const T& item : items) {
        if (!best || distance(item.at, at) < distance(best->at, at)) {
            best = &item;
        }
    }
    return best;
}

// A step's transit type code, as decimal text: a bus kind "0101".."0110" is 101..110; a subway line of
// the capital area "SES1".."SES9" is 61101..61109, its other lines 61151.
std::string busCode(const std::string& busType) {
    const int kind = busType.size() == 4 ? std::atoi(busType.c_str() + 2) : 0;
    return std::to_string(kind >= 1 && kind <= 10 ? 100 + kind : 101);
}

std::string subwayCode(const std::string& typeCode) {
    const int line = typeCode.size() == 4 && typeCode.rfind("SES", 0) == 0 ? typeCode[3] - '0' : 0;
    return std::to_string(line >= 1 && line <= 9 ? 61100 + line : 61151);
}

std::string listItem(const XmlFaults& f, const char* notice, const std::string& type, const std::string& name,
                     MapPoint at, const std::string& title, const std::string& description) {
    return std::string("<listItem") + xmlAttr("noticeType", notice) + xmlAttr("type", type) + " name=\"" +
           xmlName(f, name) + "\" x=\"" + coordText(at.x) + "\" y=\"" + coordText(at.y) + "\"" +
           xmlAttr("detailTitle", title) + xmlAttr("description", description) + "/>";
}

std::string graphicPaths(const std::vector<MapPoint>& points) {
    std::string text;
    for (const MapPoint& p : points) {
        text += (text.empty() ? "" : "|") + coordText(p.x) + "|" + coordText(p.y);
    }
    return text;
}

std::string routingXml(const char* vehicle, const char* vehicleName, const std::vector<MapPoint>& path,
                       int stations, int fare, const std::string& items) {
    const double units = lengthOf(path);
    const long walk = metres(distance(path.front(), path[1]) + distance(path[path.size() - 2], path.back()));
    return std::string("<routing") + xmlAttr("vehicleType", vehicle) +
           xmlAttr("vehicleTypeName", vehicleName) + xmlAttr("stationCount", std::to_string(stations)) +
           xmlAttr("totalDist", std::to_string(metres(units))) + xmlAttr("totalFare", std::to_string(fare)) +
           xmlAttr("totalTime", std::to_string(metres(units) / 250 + 5)) +
           xmlAttr("walkDist", std::to_string(walk)) +
           xmlAttr("totalWalkTime", std::to_string(walk / 70 + 1)) +
           xmlAttr("transferInfo", items.find("환승") != std::string::npos ? "1" : "0") + "><graphicPaths>" +
           graphicPaths(path) + "</graphicPaths>" + items + "</routing>";
}

std::string imagePathOf(const XmlFaults& f, const PanoramaPhoto& p) {
    if (f.imgPath == 1) {
        return p.id;
    }
    if (f.imgPath == 2) {
        return ".elsewhere.example" + p.imagePath();
    }
    return p.imagePath();
}

std::string photoAttributes(const XmlFaults& f, const ServiceWorld& world, const PanoramaPhoto& p) {
    const MapPoint c = toCong(p.at);
    const StreetAddress* address = nearestOf(world.addresses, p.at);
    std::string date = p.date;
    if (f.badDate) {
        date.erase(std::remove(date.begin(), date.end(), '-'), date.end());
    }
    return xmlAttr("id", f.ampIds ? p.id + "&v=2" : p.id) + " address=\"" +
           xmlName(f, address ? address->text : "") + "\"" + xmlAttr("angle", coordText(p.angle)) +
           xmlAttr("cnt", std::to_string(p.links.size())) + xmlAttr("date", date) +
           xmlAttr("imgPath", imagePathOf(f, p)) + xmlAttr("photoX", coordText(c.x)) +
           xmlAttr("photoY", coordText(c.y)) + " streetName=\"" + xmlName(f, p.streetName) + "\"" +
           xmlAttr("streetNo", p.streetNo) + xmlAttr("streetType", p.streetType) + xmlAttr("version", "1");
}

std::string spotXml(const XmlFaults& f, const PanoramaPhoto& p, int pan) {
    const MapPoint c = toCong(p.at);
    return "<spot" + xmlAttr("angle", coordText(p.angle)) + xmlAttr("id", f.ampIds ? p.id + "&v=2" : p.id) +
           xmlAttr("pan", std::to_string(pan)) + xmlAttr("photoX", coordText(c.x)) +
           xmlAttr("photoY", coordText(c.y)) + " streetName=\"" + xmlName(f, p.streetName) + "\"" +
           xmlAttr("streetNo", p.streetNo) + xmlAttr("streetType", p.streetType) + "/>";
}

// Compass degrees from a to b: 0 north, clockwise.
int bearing(MapPoint a, MapPoint b) {
    const double degrees = std::atan2(b.x - a.x, b.y - a.y) * 180.0 / 3.14159265358979323846;
    return static_cast<int>(std::lround(degrees + 360.0)) % 360;
}

Answer xmlAnswer(std::string body) {
    return {200, kXmlType, std::move(body), {}};
}

} // namespace

Answer carRouteAnswer(const ServiceWorld& world, const ServiceParams& params, const XmlFaults& f) {
    const MapPoint start{numberParam(params, "startX", 499717), numberParam(params, "startY", 1116572)};
    const MapPoint end{numberParam(params, "endX", 511217), numberParam(params, "endY", 1122572)};
    const std::string method = param(params, "method");
    const bool shortest = method == "dist";
    std::vector<Leg> legs = routeLegs(world, shortest);
    // Join the roads nearest the two points: the first road from its vertex nearest the start, the last up
    // to its vertex nearest the end.
    auto nearestIndex = [](const std::vector<MapPoint>& points, MapPoint to) {
        std::size_t best = 0;
        for (std::size_t i = 1; i < points.size(); ++i) {
            if (distance(points[i], to) < distance(points[best], to)) {
                best = i;
            }
        }
        return best;
    };
    if (!legs.empty()) {
        std::vector<MapPoint>& last = legs.back().points;
        last.resize(nearestIndex(last, end) + 1);
        std::vector<MapPoint>& first = legs.front().points;
        const std::size_t from = nearestIndex(first, start);
        if (from + 1 < first.size()) {
            first.erase(first.begin(), first.begin() + static_cast<long>(from));
        }
    }
    std::string links, nodes;
    double travelled = 0;
    MapPoint at = start;
    for (const Leg& leg : legs) {
        // From where the car is to the road, then along it.
        std::vector<MapPoint> points;
        if (distance(at, leg.points.front()) > 0.5) {
            points.push_back(at);
        }
        points.insert(points.end(), leg.points.begin(), leg.points.end());
        if (points.size() < 2) {
            points.push_back(points.front());
        }
        links += linkXml(f, leg.road, points, leg.road == "세종대로" ? 50 : 40);
        nodes +=
            nodeXml(f, leg.road + " 진입", leg.points.front(), leg.road == "세종대로" ? "직진" : "우회전",
                    travelled + distance(at, leg.points.front()));
        if (leg.points.size() > 2) {
            nodes += nodeXml(f, "", leg.points[1], "방향전환",
                             travelled + lengthOf({points.begin(), points.begin() + 3}));
        }
        travelled += lengthOf(points);
        at = leg.points.back();
    }
    if (distance(at, end) > 0.5) {
        links += linkXml(f, "도착지 진입로", {at, end}, 30);
    }
    travelled += distance(at, end);
    nodes += nodeXml(f, "도착", end, "도착", travelled);
    const long m = metres(travelled);
    std::string attributes = " xmlns:rout=\"urn:kivo:standin:route\"" + xmlAttr("start", "출발지") +
                             xmlAttr("end", "도착지") + xmlAttr("length", std::to_string(m));
    if (!method.empty()) {
        attributes += xmlAttr("method", shortest || f.methodShortest ? "최단" : "최적");
    }
    attributes += xmlAttr("success", "true") + xmlAttr("taxiFare", std::to_string(3800 + m / 132 * 100)) +
                  xmlAttr("time", std::to_string(m / 500 + 2)) + xmlAttr("walk", "0");
    return xmlAnswer(
        writeDocument(f, {"pathdata", attributes, links + nodes, "<rout:points>1,1 2,2 </rout:points>",
                          "<rout:node name=\"nested\"/>", "rout:link"}));
}

Answer transitRouteAnswer(const ServiceWorld& world, const ServiceParams& params, const XmlFaults& f) {
    const MapPoint start{numberParam(params, "startX", 499717), numberParam(params, "startY", 1116572)};
    const MapPoint end{numberParam(params, "endX", 505217), numberParam(params, "endY", 1124772)};
    std::string routings;
    const BusStop* fromStop = nearestOf(world.busStops, start);
    const BusStop* toStop = nearestOf(world.busStops, end);
    const SubwayStation* fromStation = nearestOf(world.stations, start);
    const SubwayStation* toStation = nearestOf(world.stations, end);
    if (fromStop && toStop) {
        std::string line = fromStop->lines.empty() ? "" : fromStop->lines.front();
        for (const std::string& l : fromStop->lines) {
            if (std::find(toStop->lines.begin(), toStop->lines.end(), l) != toStop->lines.end()) {
                line = l;
                break;
            }
        }
        const BusLine* bus = world.busLine(line);
        const std::string busName = bus ? bus->name : "";
        const std::string busType = busCode(bus ? bus->busType : "");
        routings += routingXml(
            "02", "버스", {start, fromStop->at, toStop->at, end}, 3, 1200,
            listItem(f, "승차", busType, fromStop->name, fromStop->at, busName, busName + "번 승차") +
                listItem(f, "하차", busType, toStop->name, toStop->at, busName, "하차"));
    }
    if (fromStation && toStation) {
        routings +=
            routingXml("06", "지하철", {start, fromStation->at, toStation->at, end}, 2, 1250,
                       listItem(f, "승차", subwayCode(fromStation->typeCode), fromStation->name,
                                fromStation->at, fromStation->typeName, fromStation->typeName + " 승차") +
                           listItem(f, "하차", subwayCode(toStation->typeCode), toStation->name,
                                    toStation->at, toStation->typeName, "하차"));
    }
    const SubwayStation* transferStation = world.station("M0132");
    const BusStop* transferStop = world.busStop("S1001");
    if (fromStation && transferStation && transferStop && toStop) {
        routings += routingXml(
            "09", "버스+지하철",
            {start, fromStation->at, transferStation->at, transferStop->at, toStop->at, end}, 4, 1350,
            listItem(f, "승차", subwayCode(fromStation->typeCode), fromStation->name, fromStation->at,
                     fromStation->typeName, "승차") +
                listItem(f, "환승", busCode("0104"), transferStop->name, transferStop->at, "종로01",
                         "버스로 환승") +
                listItem(f, "하차", busCode("0104"), toStop->name, toStop->at, "종로01", "하차"));
    }
    return xmlAnswer(writeDocument(
        f, {"routings", xmlAttr("success", "true") + xmlAttr("start", "출발지") + xmlAttr("end", "도착지"),
            routings, "<graphicPaths>1|2|3|4</graphicPaths><listItem noticeType=\"승차\"/>",
            "<routing vehicleType=\"02\"/>", "routing"}));
}

Answer panoramaInfoAnswer(const ServiceWorld& world, const ServiceParams& params, const XmlFaults& f) {
    XmlDocument doc{"street", "", "", "", "<spot id=\"nested\"/>", "spot"};
    if (param(params, "searchType") == "2") {
        const MapPoint at = toWcong({numberParam(params, "x", 0), numberParam(params, "y", 0)});
        const double radius = numberParam(params, "rad", 100);
        std::vector<const PanoramaPhoto*> near;
        for (const PanoramaPhoto& p : world.panoramas) {
            if (distance(p.at, at) <= radius) {
                near.push_back(&p);
            }
        }
        std::stable_sort(near.begin(), near.end(), [&](const PanoramaPhoto* a, const PanoramaPhoto* b) {
            return distance(a->at, at) < distance(b->at, at);
        });
        if (!near.empty()) {
            doc.attributes = photoAttributes(f, world, *near.front());
        }
        for (const PanoramaPhoto* p : near) {
            doc.children += spotXml(f, *p, bearing(at, p->at));
        }
    } else if (const PanoramaPhoto* photo = world.panorama(param(params, "id"))) {
        doc.attributes = photoAttributes(f, world, *photo);
        for (const PanoramaLink& link : photo->links) {
            if (const PanoramaPhoto* next = world.panorama(link.id)) {
                doc.children += spotXml(f, *next, link.pan);
            }
        }
    }
    return xmlAnswer(writeDocument(f, doc));
}

Answer panoramaAreaAnswer(const ServiceWorld& world, const ServiceParams& params, const XmlFaults& f) {
    const MapPoint min = toWcong({numberParam(params, "minX", 0), numberParam(params, "minY", 0)});
    const MapPoint max = toWcong({numberParam(params, "maxX", 0), numberParam(params, "maxY", 0)});
    bool available = false;
    for (const PanoramaPhoto& p : world.panoramas) {
        available |= p.at.x >= min.x && p.at.x <= max.x && p.at.y >= min.y && p.at.y <= max.y;
    }
    return xmlAnswer(writeDocument(
        f, {"streetView", "", xmlElement("isAvailable", available ? "true" : "false"), "", "", ""}));
}

Answer panoramaStreetsAnswer(const ServiceWorld& world, const ServiceParams&, const XmlFaults& f) {
    std::string streets;
    for (const PanoramaPhoto& p : world.panoramas) {
        const MapPoint c = toCong(p.at);
        streets += "<street name=\"" + xmlName(f, p.streetName) + "\" x=\"" + coordText(c.x) + "\" y=\"" +
                   coordText(c.y) + "\"/>";
    }
    return xmlAnswer(writeDocument(f, {"streets", xmlAttr("imgUrl", "/p/points.png") + xmlAttr("level", "3"),
                                       streets, "", "<street name=\"nested\"/>", "street"}));
}

} // namespace kivo::standin
