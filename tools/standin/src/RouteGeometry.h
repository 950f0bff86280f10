// Plane geometry the route answers are built with: lengths, positions on a road's polyline, the stretch
// of road between two of them, where two roads cross, and how sharply a route turns.
#pragma once

#include "ServiceWorld.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kivo::standin {

double lengthOf(const std::vector<MapPoint>& points);

// Metres from plane units (2.5 units a metre).
inline double metresOf(double units) {
    return units * 0.4;
}

// The nearest of a list to a point (null for an empty list).
template <class T> const T* nearestOf(const std::vector<T>& items, MapPoint at) {
    const T* best = nullptr;
    for (const T& item : items) {
        if (!best || distance(item.at, at) < distance(best->at, at)) {
            best = &item;
        }
    }
    return best;
}

// The n nearest of a list to a point, nearest first.
template <class T> std::vector<const T*> nearestOf(const std::vector<T>& items, MapPoint at, std::size_t n) {
    std::vector<const T*> all;
    for (const T& item : items) {
        all.push_back(&item);
    }
    std::stable_sort(all.begin(), all.end(),
                     [&](const T* a, const T* b) { return distance(a->at, at) < distance(b->at, at); });
    if (all.size() > n) {
        all.resize(n);
    }
    return all;
}

// A point on a polyline: its segment, where on it (0..1), the point itself and its distance from the
// polyline's first point along it.
struct LinePosition {
    std::size_t segment = 0;
    double t = 0;
    MapPoint at;
    double along = 0;
};

// The point of the polyline nearest to p.
LinePosition project(const std::vector<MapPoint>& line, MapPoint p);

// The polyline's points from a to b, in that order (backwards along the line when b lies before a).
std::vector<MapPoint> stretch(const std::vector<MapPoint>& line, const LinePosition& a,
                              const LinePosition& b);

// Where two polylines cross; false when they do not.
bool crossing(const std::vector<MapPoint>& one, const std::vector<MapPoint>& other, MapPoint& at);

// The change of direction at b on the way a -> b -> c, in degrees: positive to the left, negative to the
// right (x east, y north), 0 when a leg has no length.
double turnDegrees(MapPoint a, MapPoint b, MapPoint c);

} // namespace kivo::standin
