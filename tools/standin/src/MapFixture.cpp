#include "MapFixture.h"

#include "TextFields.h"

#include <fstream>
#include <map>
#include <sstream>

namespace kivo::standin {
namespace {

// "x,y x,y ..." with at least one point.
bool parsePoints(const std::string& text, std::vector<MapPoint>& out) {
    std::istringstream in(text);
    std::string pair;
    while (in >> pair) {
        std::size_t comma = pair.find(',');
        MapPoint p;
        if (comma == std::string::npos || !parseNumber(pair.substr(0, comma), p.x) ||
            !parseNumber(pair.substr(comma + 1), p.y)) {
            return false;
        }
        out.push_back(p);
    }
    return !out.empty();
}

// Calls row(fields by column name) for every record line; false with a message on a broken file.
template <class Row>
bool readTable(const std::string& path, const std::vector<std::string>& columns, std::string& error,
               Row row) {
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
    std::vector<std::string> header = splitFields(line, '\t');
    std::vector<std::size_t> index;
    for (const std::string& c : columns) {
        std::size_t i = 0;
        while (i < header.size() && header[i] != c) {
            ++i;
        }
        if (i == header.size()) {
            error = path + ": no column " + c;
            return false;
        }
        index.push_back(i);
    }
    int number = 1;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty()) {
            continue;
        }
        std::vector<std::string> fields = splitFields(line, '\t');
        std::map<std::string, std::string> record;
        for (std::size_t k = 0; k < columns.size(); ++k) {
            if (index[k] >= fields.size()) {
                error = path + ":" + std::to_string(number) + ": too few fields";
                return false;
            }
            record[columns[k]] = fields[index[k]];
        }
        if (!row(record)) {
            error = path + ":" + std::to_string(number) + ": malformed record";
            return false;
        }
    }
    return true;
}

} // namespace

bool MapFixture::load(const std::string& folder, std::string& error) {
    areas.clear();
    roads.clear();
    labels.clear();
    bool ok = readTable(folder + "/map_areas.tsv", {"kind", "name", "width", "points"}, error, [&](auto& r) {
        MapArea a;
        const std::string& kind = r["kind"];
        if (kind == "water") {
            a.kind = AreaKind::Water;
        } else if (kind == "park") {
            a.kind = AreaKind::Park;
        } else if (kind == "land") {
            a.kind = AreaKind::Land;
        } else {
            return false;
        }
        a.name = r["name"];
        if (!parseNumber(r["width"], a.width) || a.width < 0 || !parsePoints(r["points"], a.points)) {
            return false;
        }
        areas.push_back(std::move(a));
        return true;
    });
    ok = ok && readTable(folder + "/roads.tsv", {"name", "class", "points"}, error, [&](auto& r) {
             MapRoad road;
             const std::string& c = r["class"];
             if (c == "expressway") {
                 road.roadClass = RoadClass::Expressway;
             } else if (c == "main") {
                 road.roadClass = RoadClass::Main;
             } else if (c == "street") {
                 road.roadClass = RoadClass::Street;
             } else {
                 return false;
             }
             road.name = r["name"];
             if (!parsePoints(r["points"], road.points)) {
                 return false;
             }
             roads.push_back(std::move(road));
             return true;
         });
    ok = ok && readTable(folder + "/map_labels.tsv", {"name", "kind", "rank", "x", "y"}, error, [&](auto& r) {
             MapLabel l;
             double rank = 0;
             l.name = r["name"];
             l.kind = r["kind"];
             if (l.name.empty() || !parseNumber(r["rank"], rank) || !parseNumber(r["x"], l.at.x) ||
                 !parseNumber(r["y"], l.at.y)) {
                 return false;
             }
             l.rank = static_cast<int>(rank);
             labels.push_back(std::move(l));
             return true;
         });
    return ok;
}

std::string defaultDataFolder() {
#ifdef KIVO_STANDIN_DATA_DIR
    return KIVO_STANDIN_DATA_DIR;
#else
    return "data";
#endif
}

} // namespace kivo::standin
