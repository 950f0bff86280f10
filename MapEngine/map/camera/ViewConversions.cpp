#include "map/camera/ViewConversions.h"

#include <cmath>

#include "map/camera/MapViewpoint.h"
#include "map/camera/ViewConfiguration.h"
#include "map/camera/ZoomMath.h"

namespace {

double roundHalfUp(double value) {
    return std::floor(value + 0.5);
}

} // namespace

CoordPoint pixelsToMapUnits(const Coordinate& vector, float scale) {
    double s = scale;
    return CoordPoint(vector.x * kMapUnitsPerPixel / s, vector.y * kMapUnitsPerPixel / s, kCoordSystemWcong);
}

Coordinate flipScreenY(const Coordinate& point) {
    return Coordinate(point.x, ViewConfiguration::instance()->height() - point.y, point.system);
}

Coordinate negateY(const Coordinate& vector) {
    return Coordinate(vector.x, -vector.y, vector.system);
}

CoordPoint viewPointToMap(const Coordinate& point, const MapViewpoint* viewpoint) {
    ViewConfiguration* view = ViewConfiguration::instance();
    double w = view->width(), h = view->height();
    Coordinate offset(static_cast<float>(point.x - w / 2), static_cast<float>(point.y - h / 2), point.system);
    CoordPoint units = pixelsToMapUnits(offset, viewpoint->getScale());
    CoordPoint center = viewpoint->getCenter();
    return CoordPoint(static_cast<double>(center.x) + units.x, static_cast<double>(center.y) + units.y,
                      kCoordSystemWcong);
}

CoordPoint screenToMap(const Coordinate& point, const MapViewpoint* viewpoint) {
    return viewPointToMap(flipScreenY(point), viewpoint);
}

double snapToPixelGrid(double value, double scale) {
    double k = scale / kMapUnitsPerPixel;
    return roundHalfUp(value * k) / k;
}

Coordinate mapToScreen(const CoordPoint& point, const MapViewpoint* viewpoint) {
    ViewConfiguration* view = ViewConfiguration::instance();
    double w = view->width(), h = view->height();
    double s = static_cast<double>(viewpoint->getScale()) * view->scale();
    CoordPoint p = point.system == kCoordSystemWcong ? point : point.toWcong();
    CoordPoint c = viewpoint->getCenter();
    double px = snapToPixelGrid(p.x, s), py = snapToPixelGrid(p.y, s);
    double cx = snapToPixelGrid(c.x, s), cy = snapToPixelGrid(c.y, s);
    double x = (px - cx) / kMapUnitsPerPixel * s + w / 2;
    double y = (py - cy) / kMapUnitsPerPixel * s + h / 2;
    return Coordinate(static_cast<float>(x), static_cast<float>(y), kCoordSystemCong);
}

Coordinate roundCoordinate(const Coordinate& point) {
    return Coordinate(static_cast<float>(roundHalfUp(point.x)), static_cast<float>(roundHalfUp(point.y)),
                      point.system);
}

double distanceBetween(const Coordinate& a, const Coordinate& b) {
    double dx = static_cast<double>(a.x) - b.x, dy = static_cast<double>(a.y) - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

double distanceBetween(const CoordPoint& a, const CoordPoint& b) {
    double dx = static_cast<double>(a.x) - b.x, dy = static_cast<double>(a.y) - b.y;
    return std::sqrt(dx * dx + dy * dy);
}
