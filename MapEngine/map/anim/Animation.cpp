#include "map/anim/Animation.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/core/Log.h"
#include "foundation/core/TimeUtils.h"

namespace {

// The configuration-error banner that precedes misuse reports.
void logMisuse(const wchar_t* message) {
    static const std::wstring banner(68, L'!');
    logError(L"%s", banner.c_str());
    logError(L"%s", message);
}

} // namespace

// ---- AnimationTransform --------------------------------------------------------------------------------

void AnimationTransform::update(Animation* animation) {
    if (animation && animation->hasValue()) {
        _value = static_cast<ValueAnimation*>(animation)->current();
    }
}

bool AnimationTransform::hasComponent(int32_t index) const {
    auto it = _components.find(index);
    return it != _components.end() && it->second;
}

// ---- AnimationTransformList ----------------------------------------------------------------------------

void AnimationTransformList::add(AnimationTransform* transform) {
    if (!transform) {
        return;
    }
    transform->retain();
    _items.push_back(transform);
}

AnimationTransform* AnimationTransformList::at(int32_t index) const {
    if (index < 0 || index >= count()) {
        return nullptr;
    }
    return _items[static_cast<size_t>(index)];
}

void AnimationTransformList::updateAll(Animation* animation) {
    for (AnimationTransform* t : _items) {
        t->update(animation);
    }
}

AnimationTransformList::~AnimationTransformList() {
    for (AnimationTransform* t : _items) {
        t->release();
    }
}

// ---- Animation -----------------------------------------------------------------------------------------

Animation::Animation() : _transforms(new AnimationTransformList()) {}

Animation::~Animation() {
    releaseAndClear(_transforms);
}

void Animation::start() {
    if (isTimed() && !(_duration > 0)) {
        logError(L"duration must be over 0 in timing animation");
    }
    if (!(_startTime > 0)) {
        _startTime = nowSeconds();
        _lastStepTime = _startTime;
    }
}

void Animation::reset() {
    _startTime = 0;
    _lastStepTime = 0;
    // A finished timed animation would otherwise report finished at once instead of playing again.
    _progress = 0;
}

void Animation::setDuration(double duration) {
    if (!isTimed()) {
        logMisuse(L"not a timing animation");
        return;
    }
    _duration = duration;
}

double Animation::duration() const {
    if (!isTimed()) {
        logMisuse(L"not a timing animation");
        return 0;
    }
    return _duration;
}

int32_t Animation::step() {
    if (!(static_cast<double>(_endProgress) > _progress)) {
        return kAnimationFinished;
    }
    if (!(_startTime > 0)) {
        if (!_autoStart) {
            return kAnimationIdle;
        }
        start();
        return kAnimationRunning;
    }
    double now = nowSeconds();
    double d = now - _lastStepTime;
    if (d >= 0) {
        _deltaTime = d;
    }
    double elapsed = now - _startTime;
    _lastStepTime = now;
    if (isTimed()) {
        // A timed animation without a duration ends at once rather than dividing by zero.
        _progress = _duration > 0 ? elapsed / _duration : 1.0;
    }
    applyValue();
    _transforms->updateAll(this);
    return kAnimationRunning;
}

// ---- ValueAnimation ------------------------------------------------------------------------------------

ValueAnimation::~ValueAnimation() {
    releaseAndClear(_listener);
}

void ValueAnimation::start() {
    if (!(_startTime > 0)) {
        _current = _from;
    }
    Animation::start();
}

void ValueAnimation::applyValue() {
    if (_listener) {
        _listener->apply(this);
    }
}

// ---- SpringAnimation -----------------------------------------------------------------------------------

int32_t SpringAnimation::step() {
    int32_t status = ValueAnimation::step();
    if (status != kAnimationRunning) {
        return status;
    }
    double dt = _deltaTime;
    if (!(dt > 0)) {
        return status;
    }
    if (dt > 1.0) {
        dt = 1.0;
    }
    for (int32_t i = 0; static_cast<float>(i) < _subSteps; ++i) {
        double x = _current;
        double v = _velocity;
        double diff = x - _to;
        if (std::fabs(diff) < 0.0001 && std::fabs(v) < 0.01) {
            return kAnimationFinished;
        }
        double a = -(_stiffness * diff) / _mass;
        double v2 = a * dt + v;
        _current = x + v2;
        _velocity = v2 - std::min(_damping * dt, 1.0) * v2;
    }
    return status;
}

// ---- ApproachAnimation ---------------------------------------------------------------------------------

int32_t ApproachAnimation::step() {
    int32_t status = ValueAnimation::step();
    if (status != kAnimationRunning) {
        return status;
    }
    double f = std::min(_rate * _deltaTime * 5.0, 1.0);
    if (_current != _to) {
        if (std::fabs(_to - _current) < 0.01) {
            _current = _to;
        } else {
            _current = _current + (_to - _current) * f;
        }
    }
    return status;
}
