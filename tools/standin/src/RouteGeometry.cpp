#include "RouteGeometry.h"

#include <algorithm>

namespace kivo::standin {

double lengthOf(const std::vector<MapPoint>& points) {
    double total = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        total += distance(points[i - 1], points[i]);
    }
    return total;
}

LinePosition project(const std::vector<MapPoint>& line, MapPoint p) {
    LinePosition best;
    if (line.empty()) {
        return best;
    }
    best.at = line.front();
    double bestDistance = distance(p, line.front()), along = 0;
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        const MapPoint a = line[i], b = line[i + 1];
        const double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
        const double t =
            length2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0) : 0;
        const MapPoint on{a.x + t * dx, a.y + t * dy};
        if (distance(p, on) < bestDistance) {
            bestDistance = distance(p, on);
            best = {i, t, on, along + t * std::sqrt(length2)};
        }
        along += std::sqrt(length2);
    }
    return best;
}

std::vector<MapPoint> stretch(const std::vector<MapPoint>& line, const LinePosition& a,
                              const LinePosition& b) {
    std::vector<MapPoint> points{a.at};
    if (a.along <= b.along) {
        for (std::size_t i = a.segment + 1; i <= b.segment && i < line.size(); ++i) {
            points.push_back(line[i]);
        }
    } else {
        for (std::size_t i = a.segment; i > b.segment; --i) {
            points.push_back(line[i]);
        }
    }
    points.push_back(b.at);
    // Positions that fall on a vertex would repeat it.
    points.erase(std::unique(points.begin(), points.end(),
                             [](MapPoint p, MapPoint q) { return distance(p, q) < 0.5; }),
                 points.end());
    return points;
}

bool crossing(const std::vector<MapPoint>& one, const std::vector<MapPoint>& other, MapPoint& at) {
    for (std::size_t i = 0; i + 1 < one.size(); ++i) {
        for (std::size_t j = 0; j + 1 < other.size(); ++j) {
            const MapPoint p = one[i], r{one[i + 1].x - p.x, one[i + 1].y - p.y};
            const MapPoint q = other[j], s{other[j + 1].x - q.x, other[j + 1].y - q.y};
            const double denominator = r.x * s.y - r.y * s.x;
            if (std::abs(denominator) < 1e-9) {
                continue;
            }
            const double t = ((q.x - p.x) * s.y - (q.y - p.y) * s.x) / denominator;
            const double u = ((q.x - p.x) * r.y - (q.y - p.y) * r.x) / denominator;
            // A little slack: the fixture's roads meet at vertices that lie on the other road.
            if (t >= -1e-6 && t <= 1 + 1e-6 && u >= -1e-6 && u <= 1 + 1e-6) {
                at = {p.x + t * r.x, p.y + t * r.y};
                return true;
            }
        }
    }
    return false;
}

double turnDegrees(MapPoint a, MapPoint b, MapPoint c) {
    const double ix = b.x - a.x, iy = b.y - a.y, ox = c.x - b.x, oy = c.y - b.y;
    if ((ix == 0 && iy == 0) || (ox == 0 && oy == 0)) {
        return 0;
    }
    return std::atan2(ix * oy - iy * ox, ix * ox + iy * oy) * 180.0 / 3.14159265358979323846;
}

} // namespace kivo::standin
