#include "ServiceWorld.h"

#include "TextFields.h"

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

namespace kivo::standin {
namespace {

using Record = std::map<std::string, std::string>;

// Every record line of a tab-separated file as column name to value.
bool readRecords(const std::string& path, std::vector<Record>& out, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::string line;
    if (!std::getline(in, line)) {
        error = path + ": no header line";
        return false;
    }
    const std::vector<std::string> header = splitFields(line, '\t');
    int number = 1;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty()) {
            continue;
        }
        const std::vector<std::string> fields = splitFields(line, '\t');
        if (fields.size() != header.size()) {
            error = path + ":" + std::to_string(number) + ": " + std::to_string(fields.size()) + " fields, " +
                    std::to_string(header.size()) + " columns";
            return false;
        }
        Record record;
        for (std::size_t i = 0; i < header.size(); ++i) {
            record[header[i]] = fields[i];
        }
        out.push_back(std::move(record));
    }
    return true;
}

bool point(const Record& r, MapPoint& at, const std::string& where, std::string& error) {
    if (!parseNumber(r.at("x"), at.x) || !parseNumber(r.at("y"), at.y)) {
        error = where + ": bad position";
        return false;
    }
    return true;
}

// Addresses at the crossings of the map's street grid, numbered along each street.
void makeAddresses(const MapFixture& map, std::vector<StreetAddress>& out) {
    std::vector<double> columns, rows;
    for (const MapRoad& road : map.roads) {
        if (road.roadClass != RoadClass::Street || road.points.size() != 2) {
            continue;
        }
        if (road.points[0].x == road.points[1].x) {
            columns.push_back(road.points[0].x);
        } else if (road.points[0].y == road.points[1].y) {
            rows.push_back(road.points[0].y);
        }
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const double x = columns[c], y = rows[r];
            const bool north = y > 1123500;
            const char* district = north ? "종로구" : "중구";
            const char* dong = x < 500000   ? (north ? "신문로1가" : "서소문동")
                               : x < 503000 ? (north ? "세종로" : "태평로1가")
                               : x < 506000 ? (north ? "관철동" : "명동1가")
                                            : (north ? "종로2가" : "을지로3가");
            out.push_back(
                {std::string("서울특별시 ") + district + " " + dong + " " + std::to_string(1 + c + 20 * r),
                 {x, y}});
        }
    }
}

} // namespace

double distance(MapPoint a, MapPoint b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

bool ServiceWorld::load(const std::string& folder, std::string& error) {
    if (!map.load(folder, error)) {
        return false;
    }
    std::vector<Record> rows;
    if (!readRecords(folder + "/places.tsv", rows, error)) {
        return false;
    }
    for (const Record& r : rows) {
        Place p{r.at("id"),
                r.at("name"),
                r.at("category"),
                r.at("address"),
                r.at("phone"),
                {},
                splitFields(r.at("categoryNames"), '>')};
        if (!point(r, p.at, "places.tsv " + p.id, error) || p.categoryNames.size() != 3) {
            error = "places.tsv " + p.id + ": bad position or category names";
            return false;
        }
        places.push_back(p);
    }
    rows.clear();
    if (!readRecords(folder + "/bus_lines.tsv", rows, error)) {
        return false;
    }
    for (const Record& r : rows) {
        busLines.push_back({r.at("id"), r.at("name"), r.at("busType")});
    }
    rows.clear();
    if (!readRecords(folder + "/bus_stops.tsv", rows, error)) {
        return false;
    }
    for (const Record& r : rows) {
        BusStop s{r.at("id"), r.at("name"), r.at("address"), splitFields(r.at("lines"), ','), {}};
        if (!point(r, s.at, "bus_stops.tsv " + s.id, error)) {
            return false;
        }
        busStops.push_back(s);
    }
    rows.clear();
    if (!readRecords(folder + "/subway_stations.tsv", rows, error)) {
        return false;
    }
    for (const Record& r : rows) {
        SubwayStation s{
            r.at("id"),       r.at("name"), r.at("typeCode"), r.at("typeName"),           r.at("address"),
            r.at("previous"), r.at("next"), r.at("phone"),    r.at("transfer") == "true", {}};
        if (!point(r, s.at, "subway_stations.tsv " + s.id, error)) {
            return false;
        }
        stations.push_back(s);
    }
    rows.clear();
    if (!readRecords(folder + "/panorama.tsv", rows, error)) {
        return false;
    }
    for (const Record& r : rows) {
        PanoramaPhoto p;
        p.id = r.at("id");
        p.date = r.at("date");
        p.streetName = r.at("streetName");
        p.streetNo = r.at("streetNo");
        p.streetType = r.at("streetType");
        if (!parseNumber(r.at("angle"), p.angle) || !point(r, p.at, "panorama.tsv " + p.id, error) ||
            p.date.size() != 10) {
            error = "panorama.tsv " + p.id + ": bad angle, position or date";
            return false;
        }
        for (const std::string& link : splitFields(r.at("links"), ',')) {
            const std::vector<std::string> parts = splitFields(link, ':');
            double pan = 0;
            if (parts.size() != 2 || !parseNumber(parts[1], pan)) {
                error = "panorama.tsv " + p.id + ": bad link " + link;
                return false;
            }
            p.links.push_back({parts[0], static_cast<int>(pan)});
        }
        panoramas.push_back(p);
    }
    makeAddresses(map, addresses);
    return true;
}

const BusLine* ServiceWorld::busLine(const std::string& id) const {
    for (const BusLine& l : busLines) {
        if (l.id == id) {
            return &l;
        }
    }
    return nullptr;
}

const BusStop* ServiceWorld::busStop(const std::string& id) const {
    for (const BusStop& s : busStops) {
        if (s.id == id) {
            return &s;
        }
    }
    return nullptr;
}

const SubwayStation* ServiceWorld::station(const std::string& id) const {
    for (const SubwayStation& s : stations) {
        if (s.id == id) {
            return &s;
        }
    }
    return nullptr;
}

const PanoramaPhoto* ServiceWorld::panorama(const std::string& id) const {
    for (const PanoramaPhoto& p : panoramas) {
        if (p.id == id) {
            return &p;
        }
    }
    return nullptr;
}

const MapRoad* ServiceWorld::road(const std::string& name) const {
    for (const MapRoad& r : map.roads) {
        if (r.name == name) {
            return &r;
        }
    }
    return nullptr;
}

} // namespace kivo::standin
