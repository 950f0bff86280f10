#include "map/anim/ViewMotion.h"

#include <cmath>

namespace {
constexpr double kDegreesToRadians = 0.017453292519943295;

void transform(const float* m, const float in[4], float out[4]) {
    for (int r = 0; r < 4; ++r) {
        out[r] = m[r] * in[0] + m[4 + r] * in[1] + m[8 + r] * in[2] + m[12 + r] * in[3];
    }
}
} // namespace

ForwardMotion::ForwardMotion(ViewMotionTarget* target, float turnDegrees, float pitchDegrees,
                             int32_t endValue)
    : ViewMotion(endValue), _target(target), _turn(static_cast<float>(turnDegrees * kDegreesToRadians)),
      _tilt(static_cast<float>(pitchDegrees * -kDegreesToRadians)) {}

bool ForwardMotion::step() {
    _distance += kStepDistance;
    const float d = _distance;
    if (_target) {
        _target->translateView(0, d * std::sin(_turn), 0);
        _target->translateView(0, 0, d * std::cos(_turn));
        _target->translateView(d * std::sin(_tilt), 0, 0);
    }
    if (_distance < kEndDistance) {
        return false;
    }
    _distance = 0;
    if (_target) {
        _target->setBusy(false);
    }
    return true;
}

IntroTurnMotion::IntroTurnMotion(ViewMotionTarget* target, float startX, float targetX, float startY,
                                 float targetY, int32_t endValue)
    : ViewMotion(endValue), _target(target), _startX(startX), _currentX(startX), _targetX(targetX),
      _startY(startY), _currentY(startY), _targetY(targetY) {
    if (_target) {
        _target->setQueueSuspended(true);
    }
}

bool IntroTurnMotion::step() {
    const double t = _counter * (1.0 / 45.0);
    double dx = _speed * (((-0.4861 * t + 1.965) * t - 2.3792) * t + 1.0);
    ++_counter;
    if (dx < 0) {
        dx = 0.1;
    }
    const float stepX = static_cast<float>(dx);
    const float stepY = (_targetY - _startY) * 0.025f;
    if (_target) {
        _target->panView(stepX, stepY);
    }
    _currentX += stepX;
    _currentY += stepY;
    if (_currentX < _targetX) {
        return false;
    }
    if (_target) {
        _target->setQueueSuspended(false);
    }
    return true;
}

bool projectToScreen(float x, float y, float z, const float* modelView, const float* projection,
                     const ScreenViewport& viewport, float* outX, float* outY, float* outZ) {
    const float p[4] = {x, y, z, 1.0f};
    float eye[4];
    float clip[4];
    transform(modelView, p, eye);
    transform(projection, eye, clip);
    if (clip[3] == 0.0f) {
        return false;
    }
    const float nx = clip[0] / clip[3];
    const float ny = clip[1] / clip[3];
    const float nz = clip[2] / clip[3];
    *outX = viewport.x + viewport.width * (nx + 1) * 0.5f;
    *outY = viewport.y + viewport.height * (ny + 1) * 0.5f;
    *outZ = (nz + 1) * 0.5f;
    return true;
}
