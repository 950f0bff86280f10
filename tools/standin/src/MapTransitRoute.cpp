// Transit routings between two points of the world: buses from the stops near the start to the stops near
// the end, directly or with one change; subway lines with their changes at stations of one name; and one
// combined routing that leaves the subway for a bus. Each answer carries what the screens take apart:
// numeric vehicle codes on the steps (the bus kinds 101..110, the lines 611xx), step titles whose last
// five characters the bus list cuts ("402번 버스 승차" lists as "402번"), a distance after a two-character
// prefix ("약 2.3km"), a fare that begins with its digits and a station count that reads on its own.
#include "MapService.h"
#include "RouteGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>

namespace kivo::standin {
namespace {

constexpr const char* kXmlType = "application/xml; charset=utf-8";

// Walking, riding and waiting, in metres a minute and minutes.
constexpr double kWalkSpeed = 70, kBusSpeed = 250, kSubwaySpeed = 600;
constexpr double kBusWait = 3, kSubwayWait = 2, kStationStop = 1, kChangeWalk = 4;
// The stops or stations near either point that a routing may start or end at.
constexpr std::size_t kNearby = 2;
// How far a station may be from the bus stop of a change (plane units).
constexpr double kChangeReach = 900;

struct Step {
    const char* notice; // 승차, 환승, 하차
    int code;           // the vehicle of the step
    std::string name, title, description;
    MapPoint at;
};

struct Routing {
    std::vector<Step> steps;
    std::vector<MapPoint> path; // the start, every stop or station passed, the end
    double walkUnits = 0, minutes = 0;
    int stations = 0, changes = 0;
};

// "0101".."0110" (the kind of a bus line) are the transit codes 101..110.
int busCode(const BusLine& line) {
    return std::atoi(line.busType.c_str());
}

// Seoul's lines 1 to 9 ("SES1".."SES9") are the transit codes 61101..61109.
int lineCode(const SubwayStation& s) {
    const int number = s.typeCode.rfind("SES", 0) == 0 ? std::atoi(s.typeCode.c_str() + 3) : 0;
    return number >= 1 && number <= 9 ? 61100 + number : 61101;
}

bool serves(const BusStop& stop, const std::string& line) {
    return std::find(stop.lines.begin(), stop.lines.end(), line) != stop.lines.end();
}

double minutesOn(double units, double speed) {
    return metresOf(units) / speed;
}

// By bus from a stop near the start to one near the end: each line that serves both, and each change at a
// stop from a line of the first to a line of the last.
std::vector<Routing> busRoutings(const ServiceWorld& world, MapPoint start, MapPoint end) {
    std::vector<Routing> found;
    const auto from = nearestOf(world.busStops, start, kNearby), to = nearestOf(world.busStops, end, kNearby);
    auto ride = [&](Routing& r, const BusStop& a, const BusStop& b) {
        r.minutes += kBusWait + minutesOn(distance(a.at, b.at), kBusSpeed);
        r.stations += std::max(1, static_cast<int>(std::lround(metresOf(distance(a.at, b.at)) / 450)));
        r.path.push_back(b.at);
    };
    for (const BusStop* a : from) {
        for (const BusStop* b : to) {
            if (a == b) {
                continue;
            }
            for (const std::string& id : a->lines) {
                const BusLine* line = world.busLine(id);
                if (line && serves(*b, id)) {
                    Routing r;
                    r.path = {start, a->at};
                    r.steps.push_back({"승차", busCode(*line), a->name, line->name + "번 버스 승차",
                                       a->name + " → " + b->name, a->at});
                    ride(r, *a, *b);
                    r.steps.push_back({"하차", busCode(*line), b->name, b->name + " 하차", "", b->at});
                    found.push_back(r);
                }
            }
            for (const std::string& first : a->lines) {
                const BusLine* la = world.busLine(first);
                for (const BusStop& change : world.busStops) {
                    if (!la || &change == a || &change == b || !serves(change, first) || serves(*b, first)) {
                        continue;
                    }
                    for (const std::string& second : change.lines) {
                        const BusLine* lb = world.busLine(second);
                        if (!lb || second == first || !serves(*b, second) || serves(*a, second)) {
                            continue;
                        }
                        Routing r;
                        r.path = {start, a->at};
                        r.steps.push_back({"승차", busCode(*la), a->name, la->name + "번 버스 승차",
                                           a->name + " → " + change.name, a->at});
                        ride(r, *a, change);
                        r.steps.push_back({"환승", busCode(*lb), change.name, lb->name + "번 버스 환승",
                                           change.name + " → " + b->name, change.at});
                        ride(r, change, *b);
                        r.steps.push_back({"하차", busCode(*lb), b->name, b->name + " 하차", "", b->at});
                        r.changes = 1;
                        found.push_back(r);
                    }
                }
            }
        }
    }
    return found;
}

// The quickest ways through the subway from every station: minutes, and the station each was reached
// from. Changes walk between stations of one name.
struct SubwayTree {
    std::map<const SubwayStation*, double> minutes;
    std::map<const SubwayStation*, const SubwayStation*> from;

    std::vector<const SubwayStation*> pathTo(const SubwayStation* s) const {
        std::vector<const SubwayStation*> path;
        for (; s; s = from.count(s) ? from.at(s) : nullptr) {
            path.insert(path.begin(), s);
        }
        return path;
    }
};

SubwayTree subwayTree(const ServiceWorld& world, const std::vector<const SubwayStation*>& sources) {
    SubwayTree tree;
    std::set<std::pair<double, const SubwayStation*>> queue;
    for (const SubwayStation* s : sources) {
        tree.minutes[s] = kSubwayWait;
        queue.insert({kSubwayWait, s});
    }
    while (!queue.empty()) {
        const double minutes = queue.begin()->first;
        const SubwayStation* s = queue.begin()->second;
        queue.erase(queue.begin());
        auto reach = [&](const SubwayStation* next, double cost) {
            if (!next) {
                return;
            }
            auto known = tree.minutes.find(next);
            if (known == tree.minutes.end() || minutes + cost < known->second) {
                if (known != tree.minutes.end()) {
                    queue.erase({known->second, next});
                }
                tree.minutes[next] = minutes + cost;
                tree.from[next] = s;
                queue.insert({minutes + cost, next});
            }
        };
        for (const std::string& id : {s->previous, s->next}) {
            const SubwayStation* next = world.station(id);
            reach(next, next ? minutesOn(distance(s->at, next->at), kSubwaySpeed) + kStationStop : 0);
        }
        for (const SubwayStation& other : world.stations) {
            if (&other != s && other.name == s->name) {
                reach(&other, kChangeWalk + kSubwayWait);
            }
        }
    }
    return tree;
}

bool isChange(const SubwayStation* a, const SubwayStation* b) {
    return a->typeCode != b->typeCode;
}

// The subway steps of a path: boarding, a change wherever the line changes, and (unless a bus follows)
// the alighting.
void addSubwaySteps(Routing& r, std::vector<const SubwayStation*> path, bool alight) {
    // A change right at either end is only a walk inside the station.
    while (path.size() >= 2 && isChange(path[0], path[1])) {
        path.erase(path.begin());
    }
    while (path.size() >= 2 && isChange(path[path.size() - 2], path.back())) {
        path.pop_back();
    }
    for (std::size_t i = 0; i < path.size(); ++i) {
        const SubwayStation* s = path[i];
        const std::string towards = i + 1 < path.size() ? path[i + 1]->name + " 방면" : "";
        if (i == 0) {
            r.steps.push_back(
                {"승차", lineCode(*s), s->name, s->name + " " + s->typeName + " 승차", towards, s->at});
        } else if (isChange(path[i - 1], s)) {
            r.steps.push_back(
                {"환승", lineCode(*s), s->name, s->name + " " + s->typeName + " 환승", towards, s->at});
            ++r.changes;
        } else {
            ++r.stations;
        }
        r.path.push_back(s->at);
    }
    if (alight && !path.empty()) {
        r.steps.push_back({"하차", lineCode(*path.back()), path.back()->name, path.back()->name + " 하차", "",
                           path.back()->at});
    }
}

std::vector<Routing> subwayRoutings(const ServiceWorld& world, MapPoint start, MapPoint end) {
    std::vector<Routing> found;
    const auto from = nearestOf(world.stations, start, kNearby);
    const SubwayTree tree = subwayTree(world, from);
    for (const SubwayStation* to : nearestOf(world.stations, end, kNearby)) {
        if (!tree.minutes.count(to) || std::find(from.begin(), from.end(), to) != from.end()) {
            continue;
        }
        Routing r;
        r.path = {start};
        addSubwaySteps(r, tree.pathTo(to), true);
        if (r.stations > 0) {
            r.minutes = tree.minutes.at(to);
            found.push_back(r);
        }
    }
    return found;
}

// The subway to a station near a bus stop, then a bus of that stop to a stop near the end.
std::vector<Routing> combinedRoutings(const ServiceWorld& world, MapPoint start, MapPoint end) {
    std::vector<Routing> found;
    const SubwayTree tree = subwayTree(world, nearestOf(world.stations, start, kNearby));
    const auto to = nearestOf(world.busStops, end, kNearby);
    for (const auto& [station, minutes] : tree.minutes) {
        for (const BusStop& change : world.busStops) {
            if (distance(change.at, station->at) > kChangeReach) {
                continue;
            }
            for (const BusStop* b : to) {
                for (const std::string& id : change.lines) {
                    const BusLine* line = world.busLine(id);
                    if (!line || b == &change || !serves(*b, id)) {
                        continue;
                    }
                    Routing r;
                    r.path = {start};
                    addSubwaySteps(r, tree.pathTo(station), false);
                    if (r.stations == 0) {
                        continue;
                    }
                    r.walkUnits += distance(station->at, change.at);
                    r.steps.push_back({"환승", busCode(*line), change.name, line->name + "번 버스 환승",
                                       change.name + " → " + b->name, change.at});
                    r.path.push_back(change.at);
                    r.path.push_back(b->at);
                    r.steps.push_back({"하차", busCode(*line), b->name, b->name + " 하차", "", b->at});
                    r.minutes = minutes + minutesOn(distance(station->at, change.at), kWalkSpeed) + kBusWait +
                                minutesOn(distance(change.at, b->at), kBusSpeed);
                    r.stations += 1 + static_cast<int>(metresOf(distance(change.at, b->at)) / 450);
                    ++r.changes;
                    found.push_back(r);
                }
            }
        }
    }
    return found;
}

// Quickest first, at most n, the walks to and from the vehicles counted in.
std::vector<Routing> best(std::vector<Routing> routings, MapPoint end, std::size_t n) {
    for (Routing& r : routings) {
        r.walkUnits += distance(r.path[0], r.path[1]) + distance(r.path.back(), end);
        r.minutes += minutesOn(distance(r.path[0], r.path[1]) + distance(r.path.back(), end), kWalkSpeed);
        r.path.push_back(end);
    }
    std::stable_sort(routings.begin(), routings.end(),
                     [](const Routing& a, const Routing& b) { return a.minutes < b.minutes; });
    if (routings.size() > n) {
        routings.resize(n);
    }
    return routings;
}

// The buses offered: one routing per chain of lines, the quickest two, and the quickest with a change as
// well when neither has one.
std::vector<Routing> busChoice(const std::vector<Routing>& quickestFirst) {
    std::vector<Routing> chosen;
    std::set<std::string> chains;
    bool change = false;
    for (const Routing& r : quickestFirst) {
        std::string chain; // the lines boarded, in order
        for (const Step& s : r.steps) {
            chain += s.notice == std::string("하차") ? "" : s.title + "|";
        }
        if (!chains.insert(chain).second) {
            continue;
        }
        if (chosen.size() < 2 || (!change && r.changes > 0)) {
            change |= r.changes > 0;
            chosen.push_back(r);
        }
    }
    return chosen;
}

std::string graphicPaths(const std::vector<MapPoint>& points) {
    std::string text;
    for (const MapPoint& p : points) {
        text += (text.empty() ? "" : "|") + coordText(p.x) + "|" + coordText(p.y);
    }
    return text;
}

std::string routingXml(const XmlFaults& f, const char* vehicle, const char* vehicleName, const Routing& r,
                       long baseFare) {
    const double metres = metresOf(lengthOf(r.path));
    // 100 won more for every 5 km past the first 10.
    const long fare = baseFare + (metres > 10000 ? static_cast<long>((metres - 10000) / 5000 + 1) * 100 : 0);
    std::string items;
    for (const Step& s : r.steps) {
        items += std::string("<listItem") + xmlAttr("noticeType", s.notice) +
                 xmlAttr("type", std::to_string(s.code)) + " name=\"" + xmlName(f, s.name) + "\" x=\"" +
                 coordText(s.at.x) + "\" y=\"" + coordText(s.at.y) + "\"" + xmlAttr("detailTitle", s.title) +
                 xmlAttr("description", s.description) + "/>";
    }
    const double walk = metresOf(r.walkUnits);
    return std::string("<routing") + xmlAttr("vehicleType", vehicle) +
           xmlAttr("vehicleTypeName", vehicleName) +
           xmlAttr("stationCount", "정거장 수 : " + std::to_string(r.stations) + "개") +
           xmlAttr("totalDist", "약 " + distanceText(metres)) + xmlAttr("totalFare", wonText(fare)) +
           xmlAttr("totalTime", minutesText(std::lround(std::ceil(r.minutes)))) +
           xmlAttr("walkDist", distanceText(walk)) +
           xmlAttr("totalWalkTime", minutesText(std::lround(std::ceil(walk / kWalkSpeed)))) +
           xmlAttr("transferInfo", std::to_string(r.changes)) + "><graphicPaths>" + graphicPaths(r.path) +
           "</graphicPaths>" + items + "</routing>";
}

} // namespace

Answer transitRouteAnswer(const ServiceWorld& world, const ServiceParams& params, const XmlFaults& f) {
    const MapPoint start{numberParam(params, "startX", 499717), numberParam(params, "startY", 1116572)};
    const MapPoint end{numberParam(params, "endX", 505217), numberParam(params, "endY", 1124772)};
    std::string routings;
    for (const Routing& r : busChoice(best(busRoutings(world, start, end), end, 100))) {
        routings += routingXml(f, "02", "버스", r, 1200);
    }
    for (const Routing& r : best(subwayRoutings(world, start, end), end, 2)) {
        routings += routingXml(f, "06", "지하철", r, 1250);
    }
    for (const Routing& r : best(combinedRoutings(world, start, end), end, 1)) {
        routings += routingXml(f, "09", "버스+지하철", r, 1350);
    }
    return {
        200,
        kXmlType,
        writeDocument(f, {"routings",
                          xmlAttr("success", "true") + xmlAttr("start", "출발지") + xmlAttr("end", "도착지"),
                          routings, "<graphicPaths>1|2|3|4</graphicPaths><listItem noticeType=\"승차\"/>",
                          "<routing vehicleType=\"02\"/>", "routing"}),
        {}};
}

} // namespace kivo::standin
