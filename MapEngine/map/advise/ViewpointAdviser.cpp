#include "map/advise/ViewpointAdviser.h"

#include <algorithm>
#include <cmath>

#include "foundation/core/Log.h"
#include "map/camera/MapCamera.h"
#include "map/camera/ViewConfiguration.h"
#include "map/camera/ZoomMath.h"
#include "map/view/MapViewRedrawFlags.h"

namespace {

// The room left on one axis once the margins are kept free. Margins that leave no room are ignored:
// the points then still fit the whole view instead of the advice zooming fully in.
double roomAfterMargin(double size, float margin) {
    if (margin > 0 && size - 2.0 * margin > 0) {
        return size - 2.0 * margin;
    }
    return size;
}

} // namespace

void ViewpointAdviser::addCoordinate(const CoordPoint& point) {
    CoordPoint p = point.toWcong();
    if (p.isInvalid()) {
        logError(L"ViewpointAdviser: coord is undefined");
        return;
    }
    _count += 1;
    if (!_hasBounds) {
        _hasBounds = true;
        _minX = _maxX = p.x;
        _minY = _maxY = p.y;
        return;
    }
    _minX = std::min(_minX, p.x);
    _minY = std::min(_minY, p.y);
    _maxX = std::max(_maxX, p.x);
    _maxY = std::max(_maxY, p.y);
}

CoordPoint ViewpointAdviser::computeViewpoint() const {
    if (!_hasBounds) {
        return CoordPoint::invalid(kCoordSystemWcong);
    }
    return CoordPoint((static_cast<double>(_minX) + _maxX) * 0.5, (static_cast<double>(_minY) + _maxY) * 0.5,
                      kCoordSystemWcong);
}

float ViewpointAdviser::getLevelAddedClearViewZoom() const {
    if (!_hasBounds) {
        return 0;
    }
    ViewConfiguration* view = ViewConfiguration::instance();
    double width = roomAfterMargin(view->width(), _horizontalMargin);
    double height = roomAfterMargin(view->height(), _verticalMargin);
    double sx = width / std::fabs(static_cast<double>(_minX) - _maxX) * kMapUnitsPerPixel;
    double sy = height / std::fabs(static_cast<double>(_minY) - _maxY) * kMapUnitsPerPixel;
    float s = static_cast<float>(std::min(sx, sy) * 0.8);
    // A single point or points on one line give an infinite or meaningless scale.
    if (!(s > 0) || s >= 100000.0f) {
        s = 1.0f;
    }
    logDebug(L"ViewpointAdviser before getLevelAddedClearViewZoom %f", fractionalLevelForScale(s));
    // Out to the quarter level that holds every point, never in.
    double level = std::ceil(fractionalLevelForScale(s) * 4.0) * 0.25;
    s = scaleForLevel(level);
    logDebug(L"ViewpointAdviser after getLevelAddedClearViewZoom %f", fractionalLevelForScale(s));
    if (s > _maximumScale) {
        s = _maximumScale;
    }
    return s;
}

void ViewpointAdviser::apply() const {
    if (!_hasBounds) {
        return;
    }
    MapCamera* camera = MapCamera::instance();
    camera->target()->setScale(getLevelAddedClearViewZoom());
    camera->target()->setCenter(computeViewpoint());
    camera->markChanged(kCameraModeAnimated);
    requestMapRedraw();
}
