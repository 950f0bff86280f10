// Geographic points tagged with their coordinate system, and pairs of them.
#pragma once

#include <cstdint>

// Coordinate-system ids.
constexpr int32_t kCoordSystemCong = 1;  // the service's plane; the default system
constexpr int32_t kCoordSystemWcong = 2; // the map's projection (camera, tiles)
constexpr int32_t kCoordSystemTm = 3;    // a transverse-Mercator plane
constexpr int32_t kCoordSystemWgs84 = 4; // latitude and longitude in degrees

// The process-wide default system (1).
int32_t defaultCoordinateSystem();

// "cong", "wcong", "tm", "wgs84", or "unknown".
const wchar_t* coordinateSystemName(int32_t system);

// The value both coordinates of an invalid point hold.
constexpr float kInvalidCoordValue = -1e7f;

// A point in one system. For system 4, x is the latitude and y the longitude.
struct CoordPoint {
    int32_t system = kCoordSystemCong;
    float x = 0;
    float y = 0;

    CoordPoint() = default;
    CoordPoint(double px, double py, int32_t coordSystem)
        : system(coordSystem), x(static_cast<float>(px)), y(static_cast<float>(py)) {}

    // Builds from a converter answer given longitude first: the second value becomes x.
    static CoordPoint exchanged(double first, double second, int32_t coordSystem) {
        return CoordPoint(second, first, coordSystem);
    }
    static CoordPoint invalid(int32_t coordSystem) {
        return CoordPoint(kInvalidCoordValue, kInvalidCoordValue, coordSystem);
    }

    bool isInvalid() const { return x == kInvalidCoordValue && y == kInvalidCoordValue; }
    bool equals(const CoordPoint& other) const {
        return system == other.system && x == other.x && y == other.y;
    }
    // Always a system-2 point, whatever the operands' systems.
    CoordPoint add(const CoordPoint& other) const {
        return CoordPoint(x + other.x, y + other.y, kCoordSystemWcong);
    }

    CoordPoint toCong() const;
    CoordPoint toWcong() const;
    CoordPoint toWgs84() const;
    CoordPoint toCongFromWgs84() const;
    // Writes toWcong of the point into destination and returns destination.
    static CoordPoint* convertToWcong(const CoordPoint& point, CoordPoint* destination);
};

struct CoordBounds {
    CoordPoint min{0, 0, kCoordSystemWcong};
    CoordPoint max{0, 0, kCoordSystemWcong};

    CoordBounds() = default;
    CoordBounds(const CoordPoint& minCorner, const CoordPoint& maxCorner) : min(minCorner), max(maxCorner) {}

    // Both corners the invalid point of system 2.
    static const CoordBounds& empty();

    bool equals(const CoordBounds& other) const { return min.equals(other.min) && max.equals(other.max); }
    // The overlap in system 2; the empty bounds for mismatched systems ("coord type mismatch!!"),
    // degenerate operands or no overlap.
    CoordBounds intersect(const CoordBounds& other) const;
};
