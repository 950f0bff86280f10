// The car route: from the start onto 세종대로, along it to where 을지로 or 퇴계로 leaves it, along that road
// and off it to the end. Of the two ways the shorter is the shortest method's ("최단"), the other the
// recommended real-time one ("최적", on faster roads). Nodes guide at each road entered, at each bend
// and at the end, with the turn's code as the step list keys its icons by: "0" straight on, "1" left,
// "2" right, "3" a U-turn.
#include "MapService.h"
#include "RouteGeometry.h"

#include <cmath>

namespace kivo::standin {
namespace {

constexpr const char* kXmlType = "application/xml; charset=utf-8";

struct Leg {
    std::string road; // empty for the way on and off the roads
    std::vector<MapPoint> points;
};

struct CarRoute {
    std::vector<Leg> legs;
    double units() const {
        double total = 0;
        for (const Leg& leg : legs) {
            total += lengthOf(leg.points);
        }
        return total;
    }
};

void addLeg(CarRoute& route, std::string road, std::vector<MapPoint> points) {
    if (points.size() >= 2 && lengthOf(points) > 0.5) {
        route.legs.push_back({std::move(road), std::move(points)});
    }
}

// S onto 세종대로, along it to the second road, along that to where it is nearest E, then to E.
CarRoute drive(const ServiceWorld& world, MapPoint start, MapPoint end, const std::string& second) {
    CarRoute route;
    const MapRoad* first = world.road("세종대로");
    const MapRoad* then = world.road(second);
    MapPoint junction;
    if (!first || !then || !crossing(first->points, then->points, junction)) {
        addLeg(route, "", {start, end});
        return route;
    }
    const LinePosition on = project(first->points, start);
    const LinePosition off = project(then->points, end);
    addLeg(route, "", {start, on.at});
    addLeg(route, first->name, stretch(first->points, on, project(first->points, junction)));
    addLeg(route, then->name, stretch(then->points, project(then->points, junction), off));
    addLeg(route, "", {off.at, end});
    return route;
}

struct Turn {
    const char* code;
    const char* word;
};

Turn turnOf(double degrees) {
    if (std::abs(degrees) < 30) {
        return {"0", "직진"};
    }
    if (std::abs(degrees) > 150) {
        return {"3", "유턴"};
    }
    return degrees > 0 ? Turn{"1", "좌회전"} : Turn{"2", "우회전"};
}

struct Node {
    std::string name, info;
    const char* rotation;
    MapPoint at;
    double along; // route units from the start
};

// Guidance: the way onto the first road and each bend of a road of 30 degrees or more (unnamed: the
// program names them), each further road entered (named after it), and the arrival.
std::vector<Node> nodesOf(const CarRoute& route) {
    std::vector<MapPoint> path;
    for (const Leg& leg : route.legs) {
        path.insert(path.end(), leg.points.begin() + (path.empty() ? 0 : 1), leg.points.end());
    }
    std::vector<Node> nodes;
    double along = 0;
    std::size_t at = 0; // index of the leg's first point in path
    for (const Leg& leg : route.legs) {
        for (std::size_t i = 0; i + 1 < leg.points.size(); ++i, ++at) {
            const MapPoint here = path[at];
            const double turn = at > 0 ? turnDegrees(path[at - 1], here, path[at + 1]) : 0;
            if (!leg.road.empty() && i == 0) {
                const Turn t = turnOf(turn);
                nodes.push_back({nodes.empty() ? "" : leg.road + " 진입", leg.road + " 방면 " + t.word,
                                 t.code, here, along});
            } else if (!leg.road.empty() && std::abs(turn) >= 30) {
                const Turn t = turnOf(turn);
                nodes.push_back({"", leg.road + " 따라 " + (turn > 0 ? "왼쪽" : "오른쪽") + " 방향", t.code,
                                 here, along});
            }
            along += distance(here, path[at + 1]);
        }
    }
    const double last =
        path.size() >= 3 ? turnDegrees(path[path.size() - 3], path[path.size() - 2], path.back()) : 0;
    nodes.push_back({"도착", "목적지 도착", turnOf(last).code, path.back(), along});
    return nodes;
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

// Links carry whole metres and minutes at the road's speed (km/h).
std::string linkXml(const XmlFaults& f, const std::string& name, const std::vector<MapPoint>& points,
                    int speed) {
    const long m = std::lround(metresOf(lengthOf(points)));
    return "<rout:link eangle=\"0\" grade=\"1\" length=\"" + std::to_string(m) + "\" name=\"" +
           xmlName(f, name) + "\" roadnum=\"1\" speed=\"" + std::to_string(speed) + "\" time=\"" +
           std::to_string(m * 60 / (speed * 1000) + 1) + "\"><rout:points>" + pointsText(points) +
           "</rout:points></rout:link>";
}

// A node's length is the way to the next node.
std::string nodeXml(const XmlFaults& f, const Node& node, double toNext) {
    return "<rout:node length=\"" + distanceText(metresOf(toNext)) + "\"" +
           (node.name.empty() ? "" : " name=\"" + xmlName(f, node.name) + "\"") +
           xmlAttr("rotation", node.rotation) + xmlAttr("routeinfo", node.info) + " x=\"" +
           coordText(node.at.x) + "\" y=\"" + coordText(node.at.y) + "\"/>";
}

Answer xmlAnswer(std::string body) {
    return {200, kXmlType, std::move(body), {}};
}

} // namespace

Answer carRouteAnswer(const ServiceWorld& world, const ServiceParams& params, const XmlFaults& f) {
    const MapPoint start{numberParam(params, "startX", 499717), numberParam(params, "startY", 1116572)};
    const MapPoint end{numberParam(params, "endX", 511217), numberParam(params, "endY", 1122572)};
    const std::string method = param(params, "method");
    CarRoute byEuljiro = drive(world, start, end, "을지로"), byToegyero = drive(world, start, end, "퇴계로");
    const bool euljiroShorter = byEuljiro.units() <= byToegyero.units();
    const bool shortest = method == "dist";
    const CarRoute& route = shortest == euljiroShorter ? byEuljiro : byToegyero;
    // The recommended route keeps to the faster roads.
    const int speed = shortest ? 30 : 45;
    std::string links, nodes;
    for (const Leg& leg : route.legs) {
        links +=
            linkXml(f, leg.road.empty() ? "연결로" : leg.road, leg.points, leg.road.empty() ? 20 : speed);
    }
    const std::vector<Node> guidance = nodesOf(route);
    for (std::size_t i = 0; i < guidance.size(); ++i) {
        nodes +=
            nodeXml(f, guidance[i], i + 1 < guidance.size() ? guidance[i + 1].along - guidance[i].along : 0);
    }
    const double m = metresOf(route.units());
    std::string attributes = " xmlns:rout=\"urn:kivo:standin:route\"" + xmlAttr("start", "출발지") +
                             xmlAttr("end", "도착지") + xmlAttr("length", distanceText(m));
    if (!method.empty()) {
        attributes += xmlAttr("method", shortest || f.methodShortest ? "최단" : "최적");
    }
    // The taxi meter: 3,000 won for the first 2 km, then 100 won a 131 m.
    const long fare = 3000 + static_cast<long>(std::max(0.0, m - 2000) / 131) * 100;
    const long minutes = std::max(1L, std::lround(m * 60 / (speed * 1000.0)));
    attributes += xmlAttr("success", "true") + xmlAttr("taxiFare", wonText(fare)) +
                  xmlAttr("time", minutesText(minutes));
    return xmlAnswer(
        writeDocument(f, {"pathdata", attributes, links + nodes, "<rout:points>1,1 2,2 </rout:points>",
                          "<rout:node name=\"nested\"/>", "rout:link"}));
}

} // namespace kivo::standin
