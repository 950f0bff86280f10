#include "map/camera/MapCamera.h"

#include <algorithm>
#include <cmath>

#include "foundation/core/TimeUtils.h"
#include "map/camera/ViewConfiguration.h"
#include "map/camera/ViewConversions.h"
#include "map/camera/ZoomMath.h"

namespace {

CoordPoint defaultCenter() {
    return CoordPoint(kDefaultCenterX, kDefaultCenterY, kCoordSystemWcong);
}

// Moves one axis so that the half extent around it stays within [low, high].
float keepWithin(float value, double half, double low, double high) {
    if (value - half < low) {
        return static_cast<float>(low + half);
    }
    if (value + half > high) {
        return static_cast<float>(high - half);
    }
    return value;
}

// One axis of the displayed centre towards the target; answers whether it differed.
bool follow(float& displayed, float target, double factor) {
    if (displayed == target) {
        return false;
    }
    double diff = static_cast<double>(target) - displayed;
    if (std::fabs(diff) < 1.0) {
        displayed = target;
    } else {
        displayed = static_cast<float>(displayed + diff * factor);
    }
    return true;
}

// One axis of the fling: moves the target by the velocity before this step, then decays it.
void flingAxis(float& velocity, float& position, double dt, double decay, bool& moved) {
    if (velocity == 0) {
        return;
    }
    if (std::fabs(velocity) >= kFlingStopSpeed) {
        position = static_cast<float>(position + velocity * dt);
        velocity = static_cast<float>(velocity - velocity * decay);
        moved = true;
    } else {
        velocity = 0;
    }
}

} // namespace

MapCamera* MapCamera::instance() {
    static MapCamera* shared = new MapCamera();
    return shared;
}

MapCamera::MapCamera()
    : _displayed(new MapViewpoint(defaultCenter(), 1.0f)), _target(new MapViewpoint(defaultCenter(), 1.0f)) {}

MapCamera::~MapCamera() {
    releaseAndClear(_displayed);
    releaseAndClear(_target);
}

void MapCamera::resetToDefaults() {
    _displayed->setCenter(defaultCenter());
    _displayed->setScale(1.0f);
    _target->setCenter(defaultCenter());
    _target->setScale(1.0f);
    _mode = kCameraModeDirect;
    _stamp = 0;
    _flingX = _flingY = 0;
    _zooming = 0;
}

void MapCamera::setLevel(double level) {
    _target->setScale(scaleForLevel(level));
    _mode = kCameraModeAnimated;
    constrainTarget();
    _stamp = nowSeconds();
}

void MapCamera::markChanged(int32_t mode) {
    _mode = mode;
    constrainTarget();
    _stamp = nowSeconds();
}

void MapCamera::setFlingVelocity(float vx, float vy) {
    _flingX = vx;
    _flingY = vy;
    _stamp = nowSeconds();
}

float MapCamera::lowerScaleLimit() {
    ViewConfiguration* view = ViewConfiguration::instance();
    double fit = std::max(view->width() * kMapUnitsPerPixel / (double(kMapBoundsMaxX) - kMapBoundsMinX),
                          view->height() * kMapUnitsPerPixel / (double(kMapBoundsMaxY) - kMapBoundsMinY));
    return static_cast<float>(std::max(static_cast<double>(kMinScaleLimit), fit));
}

void MapCamera::constrainTarget() {
    ViewConfiguration* view = ViewConfiguration::instance();
    float lower = lowerScaleLimit();
    float scale = _target->getScale();
    // A viewpoint that never had a scale (0) counts as the most distant view.
    if (!isUsableScale(scale) || scale < lower) {
        scale = lower;
    } else if (scale > kMaxScaleLimit) {
        scale = kMaxScaleLimit;
    }
    _target->setScale(scale);

    CoordPoint half =
        pixelsToMapUnits(Coordinate(view->width() / 2, view->height() / 2, kCoordSystemCong), scale);
    CoordPoint center = _target->getCenter();
    center.x = keepWithin(center.x, half.x, kMapBoundsMinX, kMapBoundsMaxX);
    center.y = keepWithin(center.y, half.y, kMapBoundsMinY, kMapBoundsMaxY);
    _target->setCenter(center);
}

bool MapCamera::step(MapViewpoint* displayed) {
    double now = nowSeconds();
    double dt = std::max(now - _stamp, 0.0);
    _stamp = now;
    double decay = std::min(dt * 10, 1.0);

    // Only the fling's travel is capped: after a busy period it must not carry the target over the whole
    // pause. The easing below keeps the real frame time, so slow frames still ease at the full rate.
    double flingDt = std::min(dt, kMaxStepSeconds);
    CoordPoint target = _target->getCenter();
    bool flung = false;
    flingAxis(_flingX, target.x, flingDt, decay, flung);
    bool flungY = false;
    flingAxis(_flingY, target.y, flingDt, decay, flungY);
    if (flung || flungY) {
        _target->setCenter(target);
        constrainTarget();
        target = _target->getCenter();
    }

    bool changed = false;
    double positionFactor = _mode == kCameraModeDirect ? 1.0 : std::min(dt * 7, 1.0);
    CoordPoint shown = displayed->getCenter();
    changed |= follow(shown.x, target.x, positionFactor);
    changed |= follow(shown.y, target.y, positionFactor);
    displayed->setCenter(shown);

    double scaleFactor = _mode == kCameraModeDirect ? std::min(dt * 31, 1.0) : std::min(dt * 6, 1.0);
    float targetScale = _target->getScale();
    float shownScale = displayed->getScale();
    if (shownScale != targetScale) {
        _zooming = 1;
        changed = true;
        double levels = std::fabs(std::log2(1.0 / targetScale) - std::log2(1.0 / shownScale));
        if (!(levels < 0.04) && isUsableScale(shownScale)) {
            displayed->setScale(static_cast<float>(shownScale + (targetScale - shownScale) * scaleFactor));
        } else {
            displayed->setScale(targetScale);
        }
    } else {
        _zooming = 0;
    }
    return changed;
}

MapViewpoint* defaultViewpoint() {
    static MapViewpoint* shared = new MapViewpoint(defaultCenter(), 1.0f);
    return shared;
}
