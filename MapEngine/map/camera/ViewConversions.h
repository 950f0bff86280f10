// Conversions between window pixels (origin top left, y down), view pixels (origin bottom left, y up)
// and map coordinates (wcong, y north). The view size is the one ViewConfiguration holds.
#pragma once

#include "foundation/geo/CoordPoint.h"
#include "foundation/geo/Geometry.h"

class MapViewpoint;

// (wcong, x * 1.25 / scale, y * 1.25 / scale).
CoordPoint pixelsToMapUnits(const Coordinate& vector, float scale);
// (x, h - y): window to view coordinates and back.
Coordinate flipScreenY(const Coordinate& point);
Coordinate negateY(const Coordinate& vector);
// A view point to map coordinates (wcong).
CoordPoint viewPointToMap(const Coordinate& point, const MapViewpoint* viewpoint);
// A window point to map coordinates (wcong).
CoordPoint screenToMap(const Coordinate& point, const MapViewpoint* viewpoint);
// round-half-up(value * k) / k with k = scale / 1.25: the value on the pixel grid of the scale.
double snapToPixelGrid(double value, double scale);
// A map point to view coordinates. Both the point and the centre are snapped to the pixel grid first,
// so the offset between them is a whole number of pixels.
Coordinate mapToScreen(const CoordPoint& point, const MapViewpoint* viewpoint);
Coordinate roundCoordinate(const Coordinate& point);
double distanceBetween(const Coordinate& a, const Coordinate& b);
double distanceBetween(const CoordPoint& a, const CoordPoint& b);
