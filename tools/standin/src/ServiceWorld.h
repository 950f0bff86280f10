// The small world the map-service endpoints answer from: places, bus stops and lines, subway stations,
// street addresses and panorama photographs around the start view, on the same roads the map tiles draw.
// Positions are kept in wcong (the map's plane, as in the tile fixture); answers about places, stops,
// stations and panoramas speak cong, routes speak wcong.
#pragma once

#include "MapFixture.h"

#include <string>
#include <vector>

namespace kivo::standin {

// Between the two planes in the fixture's area the engine's conversion is a shift to within one unit.
constexpr double kCongShiftX = -174, kCongShiftY = -763;
inline MapPoint toCong(MapPoint w) {
    return {w.x + kCongShiftX, w.y + kCongShiftY};
}
inline MapPoint toWcong(MapPoint c) {
    return {c.x - kCongShiftX, c.y - kCongShiftY};
}

struct Place {
    std::string id, name, category, address, phone; // category: the service's code, or "none"
    MapPoint at;                                    // wcong
    std::vector<std::string> categoryNames;         // broad to fine ("음식점", "한식", "냉면"), three
};

struct BusLine {
    std::string id, name, busType;
};

struct BusStop {
    std::string id, name, address;
    std::vector<std::string> lines; // BusLine ids
    MapPoint at;
};

struct SubwayStation {
    std::string id, name, typeCode, typeName, address, previous, next, phone;
    bool transfer = false;
    MapPoint at;
};

// A street address of the map's street grid ("서울특별시 중구 태평로1가 12").
struct StreetAddress {
    std::string text;
    MapPoint at;
};

struct PanoramaLink {
    std::string id;
    int pan = 0;
};

struct PanoramaPhoto {
    std::string id, date, streetName, streetNo, streetType;
    double angle = 0;
    std::vector<PanoramaLink> links;
    MapPoint at;
    std::string imagePath() const { return "/p/" + date.substr(2, 2) + date.substr(5, 2) + "/" + id; }
};

struct ServiceWorld {
    MapFixture map; // roads for the routes
    std::vector<Place> places;
    std::vector<BusLine> busLines;
    std::vector<BusStop> busStops;
    std::vector<SubwayStation> stations;
    std::vector<StreetAddress> addresses;
    std::vector<PanoramaPhoto> panoramas;

    // Reads the map fixture and places.tsv, bus_lines.tsv, bus_stops.tsv, subway_stations.tsv and
    // panorama.tsv; the addresses are made from the street grid. False with a message on a broken file.
    bool load(const std::string& folder, std::string& error);

    const BusLine* busLine(const std::string& id) const;
    const BusStop* busStop(const std::string& id) const;
    const SubwayStation* station(const std::string& id) const;
    const PanoramaPhoto* panorama(const std::string& id) const;
    const MapRoad* road(const std::string& name) const;
};

double distance(MapPoint a, MapPoint b);

} // namespace kivo::standin
