#include "map/camera/MapViewUiModel.h"

#include "foundation/core/TimeUtils.h"
#include "foundation/loop/DrawLoop.h"
#include "map/camera/MapViewUiEvent.h"
#include "map/camera/ViewConversions.h"

MapViewUiModel* MapViewUiModel::instance() {
    static MapViewUiModel* shared = new MapViewUiModel();
    return shared;
}

void MapViewUiModel::setGestureState(int32_t state) {
    _gestureState = state;
    DrawLoop::getInstance()->setLoopState(state != kGestureIdle ? 1 : 0);
}

void MapViewUiModel::recordTouchDown(const MapViewUiEvent* event) {
    _downEventTime = event->getTime();
    _downWallTime = nowSeconds();
    _downPosition = event->getPosition();
}

double MapViewUiModel::timeSinceTouchDown() const {
    if (!(_downWallTime > 0)) {
        return 0;
    }
    return nowSeconds() - _downWallTime;
}

double MapViewUiModel::touchDuration(const MapViewUiEvent* event) const {
    if (!(_downEventTime > 0)) {
        return 0;
    }
    return event->getTime() - _downEventTime;
}

void MapViewUiModel::recordMove(const MapViewUiEvent* event) {
    _lastMoveTime = event->getTime();
}

double MapViewUiModel::timeSinceLastMove(const MapViewUiEvent* event) const {
    if (!(_lastMoveTime > 0)) {
        return 0;
    }
    return event->getTime() - _lastMoveTime;
}

void MapViewUiModel::recordTap(const MapViewUiEvent* event) {
    _lastTapTime = event->getTime();
    _lastTapPosition = event->getPosition();
}

void MapViewUiModel::clearTap() {
    _lastTapTime = 0;
    _lastTapPosition = Coordinate::zero();
}

double MapViewUiModel::timeSinceLastTap(const MapViewUiEvent* event) const {
    if (!(_lastTapTime > 0)) {
        return 0;
    }
    return event->getTime() - _lastTapTime;
}

Coordinate MapViewUiModel::getTouchPositionInView() const {
    return flipScreenY(_touchPosition);
}

void MapViewUiModel::clearTouchPosition() {
    _touchPosition = Coordinate::zero();
    _touchPositionValid = 0;
}

void MapViewUiModel::reset() {
    setGestureState(kGestureIdle);
    _touchCount = 0;
    _downPosition = Coordinate::zero();
    _downEventTime = 0;
    _downWallTime = 0;
    _lastMoveTime = 0;
}
