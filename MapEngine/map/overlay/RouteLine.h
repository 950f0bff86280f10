// A route's points in map coordinates, shared by the route model and the route line that draws them.
#pragma once

#include <vector>

#include "foundation/core/BaseObject.h"
#include "foundation/geo/CoordPoint.h"

class RouteLine : public BaseObject {
    KIVO_RUNTIME_INFO(RouteLine)

public:
    static RouteLine* create(); // autoreleased
    // A line with one reference for the maker.
    RouteLine() = default;

    std::vector<CoordPoint>& points() { return _points; }
    const std::vector<CoordPoint>& points() const { return _points; }
    void append(const CoordPoint& point) { _points.push_back(point); }
    int32_t count() const { return static_cast<int32_t>(_points.size()); }

protected:
    ~RouteLine() override = default;

private:
    std::vector<CoordPoint> _points;
};
