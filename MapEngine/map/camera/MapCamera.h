// The camera: a target viewpoint that commands change at once, and a displayed viewpoint that follows it
// frame by frame and from which frames are drawn and tiles chosen.
#pragma once

#include <cstdint>

#include "map/camera/MapViewpoint.h"

// Extent of the map (wcong units).
constexpr float kMapBoundsMinX = -375000.0f;
constexpr float kMapBoundsMaxX = 1720953.0f;
constexpr float kMapBoundsMinY = -150000.0f;
constexpr float kMapBoundsMaxY = 2804051.0f;
// The start centre and scale.
constexpr float kDefaultCenterX = 501217.375f;
constexpr float kDefaultCenterY = 1121571.875f;
// Scale limits: just below 1/2048 keeps level 11 reachable; 3.0 magnifies level-0 tiles about 1.58 levels.
constexpr float kMinScaleLimit = 0.000488f;
constexpr float kMaxScaleLimit = 3.0f;
// A fling component below this speed (map units per second) stops.
constexpr float kFlingStopSpeed = 2.0f;
// The longest time one step lets a fling travel: after a busy period the fling does not carry the
// target over the whole pause in one frame.
constexpr double kMaxStepSeconds = 1.0 / 15.0;

// Modes in which the displayed viewpoint follows the target.
constexpr int32_t kCameraModeDirect = 0;   // user gestures
constexpr int32_t kCameraModeAnimated = 1; // commands

class MapCamera {
public:
    static MapCamera* instance();
    virtual ~MapCamera();

    MapViewpoint* displayed() const { return _displayed; }
    MapViewpoint* target() const { return _target; }
    int32_t mode() const { return _mode; }
    double stamp() const { return _stamp; }
    float flingVelocityX() const { return _flingX; }
    float flingVelocityY() const { return _flingY; }
    bool isZooming() const { return _zooming != 0; }

    // Target scale of the level, animated.
    void setLevel(double level);
    // Every command that changes the target ends here: 1 for commands, 0 for drags and pinches.
    void markChanged(int32_t mode);
    // (0, 0) stops a fling.
    void setFlingVelocity(float vx, float vy);
    // Keeps the target's scale within the limits and its view inside the map bounds.
    void constrainTarget();
    // Moves the displayed viewpoint one frame towards the target; answers whether it changed.
    bool step(MapViewpoint* displayed);

    // The smallest scale allowed for the current view size.
    static float lowerScaleLimit();

    // Back to the start state (both viewpoints at the start centre and scale 1.0); for tests.
    void resetToDefaults();

private:
    MapCamera();

    MapViewpoint* _displayed;
    MapViewpoint* _target;
    int32_t _mode = kCameraModeDirect;
    double _stamp = 0;
    float _flingX = 0;
    float _flingY = 0;
    uint8_t _zooming = 0;
};

// The application's fallback viewpoint: the start centre at scale 1.0.
MapViewpoint* defaultViewpoint();
