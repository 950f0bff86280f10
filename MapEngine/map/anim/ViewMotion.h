// The panorama viewer's two camera movements, stepped once a frame, and the projection of a 3-D point to
// the screen. The motions act on the viewer through ViewMotionTarget, so they know nothing of its class.
#pragma once

#include <cstdint>

// What a motion moves and which of the viewer's flags it clears when it ends.
class ViewMotionTarget {
public:
    // Moves the current drawing matrix (the frame's camera).
    virtual void translateView(float x, float y, float z) = 0;
    // Turns the camera by dx degrees of heading and dy of pitch, queueing no tiles.
    virtual void panView(float dx, float dy) = 0;
    virtual void setBusy(bool busy) = 0;
    virtual void setQueueSuspended(bool suspended) = 0;

protected:
    ~ViewMotionTarget() = default;
};

class ViewMotion {
public:
    explicit ViewMotion(int32_t endValue) : _endValue(endValue) {}
    virtual ~ViewMotion() = default;
    ViewMotion(const ViewMotion&) = delete;
    ViewMotion& operator=(const ViewMotion&) = delete;

    // One frame; true once the motion has ended.
    virtual bool step() = 0;
    // Not used by the motion: the viewer reads it once step has answered true.
    int32_t endValue() const { return _endValue; }

private:
    int32_t _endValue;
};

// Carries the camera into the scene towards the next photograph; clears the target's busy flag on its
// last step.
class ForwardMotion : public ViewMotion {
public:
    static constexpr float kStepDistance = 245.76f;
    static constexpr float kEndDistance = 2170.88f;

    ForwardMotion(ViewMotionTarget* target, float turnDegrees, float pitchDegrees, int32_t endValue);
    bool step() override;

    float distance() const { return _distance; }
    float turn() const { return _turn; }
    float tilt() const { return _tilt; }

private:
    ViewMotionTarget* _target;
    float _turn;         // radians
    float _tilt;         // radians, the pitch negated
    float _distance = 0; // travelled so far
};

// A decelerating turn that opens a panorama; holds the target's queueSuspended flag while it runs.
class IntroTurnMotion : public ViewMotion {
public:
    static constexpr float kSpeed = 7.8f;

    IntroTurnMotion(ViewMotionTarget* target, float startX, float targetX, float startY, float targetY,
                    int32_t endValue);
    bool step() override;

    float currentX() const { return _currentX; }
    float currentY() const { return _currentY; }
    int32_t steps() const { return _counter; }

private:
    ViewMotionTarget* _target;
    float _startX, _currentX, _targetX;
    float _startY, _currentY, _targetY;
    int32_t _counter = 0;
    float _speed = kSpeed;
};

struct ScreenViewport {
    int32_t x, y, width, height;
};

// p = projection x modelView x (x, y, z, 1), column-major 4 x 4 matrices (element (r, c) at 4c + r), then
// the window point and the depth in [0, 1] for a point inside the view volume. False with nothing written
// when the point has w = 0.
bool projectToScreen(float x, float y, float z, const float* modelView, const float* projection,
                     const ScreenViewport& viewport, float* outX, float* outY, float* outZ);
