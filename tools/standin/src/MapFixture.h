// The small map fixture of data/ that the map-like tiles are drawn from: areas (water, parks, islands),
// roads and place labels, all in wcong.
#pragma once

#include <string>
#include <vector>

namespace kivo::standin {

struct MapPoint {
    double x = 0, y = 0;
};

enum class AreaKind { Water, Park, Land };
enum class RoadClass { Expressway, Main, Street };

// A polygon (width 0) or a band of that width in map units along a polyline (rivers, streams).
struct MapArea {
    AreaKind kind = AreaKind::Land;
    std::string name;
    double width = 0;
    std::vector<MapPoint> points;
};

struct MapRoad {
    std::string name;
    RoadClass roadClass = RoadClass::Main;
    std::vector<MapPoint> points;
};

// rank 0 shows only zoomed far out; 1..3 from the closest level up to 8, 6 and 3.
struct MapLabel {
    std::string name; // UTF-8
    std::string kind; // city, district, landmark, station, park, water
    int rank = 1;
    MapPoint at;
};

struct MapFixture {
    std::vector<MapArea> areas;
    std::vector<MapRoad> roads;
    std::vector<MapLabel> labels;

    // Reads map_areas.tsv, roads.tsv and map_labels.tsv of the folder (columns by header name, extra
    // columns ignored); false with a message when a file is missing or a line is malformed.
    bool load(const std::string& folder, std::string& error);
};

// The fixture folder compiled in: the source tree's data/.
std::string defaultDataFolder();

} // namespace kivo::standin
