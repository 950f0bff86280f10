// The state of the touch gesture in progress.
#pragma once

#include <cstdint>

#include "foundation/core/BaseObject.h"
#include "foundation/geo/Geometry.h"

class MapViewUiEvent;

// Gesture states.
constexpr int32_t kGestureIdle = 0;
constexpr int32_t kGestureTouchDown = 1;
constexpr int32_t kGestureDragging = 2;
constexpr int32_t kGesturePinching = 3;

class MapViewUiModel : public BaseObject {
    KIVO_RUNTIME_INFO(MapViewUiModel)

public:
    static MapViewUiModel* instance();

    // Also tells the draw loop whether a gesture is in progress (its mode-1 jobs pause meanwhile).
    void setGestureState(int32_t state);
    bool isGestureState(int32_t state) const { return _gestureState == state; }
    int32_t gestureState() const { return _gestureState; }

    void setTouchCount(int32_t count) { _touchCount = count; }
    // What last moved the map by command (the zoom buttons store 3).
    void setTracking(int32_t value) { _tracking = value; }
    int32_t tracking() const { return _tracking; }
    int32_t touchCount() const { return _touchCount; }

    void recordTouchDown(const MapViewUiEvent* event);
    Coordinate getDownPosition() const { return _downPosition; }
    // Wall clock since the down was recorded; 0 without one.
    double timeSinceTouchDown() const;
    // Event time since the down event; 0 without one.
    double touchDuration(const MapViewUiEvent* event) const;

    void recordMove(const MapViewUiEvent* event);
    double timeSinceLastMove(const MapViewUiEvent* event) const;

    void recordTap(const MapViewUiEvent* event);
    void clearTap();
    // 0 when no tap is remembered, so a first tap never pairs into a double tap.
    double timeSinceLastTap(const MapViewUiEvent* event) const;
    Coordinate getLastTapPosition() const { return _lastTapPosition; }

    Coordinate getTouchPosition() const { return _touchPosition; }
    void setTouchPosition(const Coordinate& position) {
        _touchPosition = position;
        _touchPositionValid = 1;
    }
    Coordinate getTouchPositionInView() const;
    // False once a two-touch move has cleared the position.
    bool hasTouchPosition() const { return _touchPositionValid != 0; }
    void clearTouchPosition();

    float flingVelocityX() const { return _flingX; }
    float flingVelocityY() const { return _flingY; }
    void setFlingVelocity(float vx, float vy) {
        _flingX = vx;
        _flingY = vy;
    }
    bool longPressFired() const { return _longPressFired != 0; }
    void setLongPressFired(bool fired) { _longPressFired = fired ? 1 : 0; }

    // Ends the gesture. The last tap, the touch position, the fling velocities and the long-press flag
    // survive.
    void reset();

private:
    MapViewUiModel() = default;

    int32_t _gestureState = kGestureIdle;
    int32_t _touchCount = 0;
    int32_t _tracking = 0;
    Coordinate _downPosition;
    double _downEventTime = 0;
    double _downWallTime = 0;
    double _lastMoveTime = 0;
    Coordinate _lastTapPosition;
    double _lastTapTime = 0;
    Coordinate _touchPosition;
    // The zero coordinate doubles as "no touch" elsewhere; this flag keeps a touch at window (0, 0) real.
    uint8_t _touchPositionValid = 0;
    float _flingX = 0;
    float _flingY = 0;
    uint8_t _longPressFired = 0;
};
