// Frame-stepped animations: the root class, value animations (timed, spring, approach) and the transform
// operations an animation carries for the map's animation renderer.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "foundation/core/BaseObject.h"

class Animation;
class ValueAnimation;

// Step statuses.
constexpr int32_t kAnimationIdle = 1;
constexpr int32_t kAnimationRunning = 2;
constexpr int32_t kAnimationFinished = 3;

// Finish mode 1: the entry running the animation drops it once it has finished.
constexpr int32_t kFinishModeRemove = 1;
// The presets keep their animations on the entry.
constexpr int32_t kFinishModeKeep = 4;

// Transform kinds.
constexpr int32_t kTransformRotate = 1;
constexpr int32_t kTransformScale = 2;
constexpr int32_t kTransformTranslate = 3;

// One transform operation. The renderer reads kind() and valueAt(0..3): rotate = axis x, y, z and the
// angle; scale = x, y, z factors; translate = x, y and the vertical lift.
class AnimationTransform : public BaseObject {
public:
    explicit AnimationTransform(int32_t kind) : _kind(kind) {}

    // Always 1: this item is a transform.
    virtual int32_t type() const { return 1; }
    // Takes the animation's current value when it carries one.
    virtual void update(Animation* animation);
    virtual int32_t kind() const { return _kind; }
    virtual void setKind(int32_t kind) { _kind = kind; }
    virtual void setComponent(int32_t index, bool on) { _components[index] = on; }
    virtual bool hasComponent(int32_t index) const;
    // The value for a component that is on, else 0.
    virtual double valueAt(int32_t index) const { return hasComponent(index) ? _value : 0.0; }

    double value() const { return _value; }
    void setValue(double value) { _value = value; }

private:
    int32_t _kind;
    double _value = 1.0;
    std::map<int32_t, bool> _components;
};

// The retained transforms of one animation, in the order added.
class AnimationTransformList : public BaseObject {
public:
    AnimationTransformList() = default;

    // Retains a non-null transform and appends it.
    void add(AnimationTransform* transform);
    int32_t count() const { return static_cast<int32_t>(_items.size()); }
    AnimationTransform* at(int32_t index) const;
    void updateAll(Animation* animation);

protected:
    ~AnimationTransformList() override;

private:
    std::vector<AnimationTransform*> _items;
};

class Animation : public BaseObject {
public:
    Animation();

    virtual void start();
    // The next step starts the animation again.
    virtual void reset();
    // 0 the root, 1 a timed value animation, 2 spring and approach.
    virtual int32_t kind() const { return 0; }
    virtual double progress() const { return _progress; }
    virtual double deltaTime() const { return _deltaTime; }
    virtual void setSubSteps(float subSteps) { _subSteps = subSteps; }
    virtual void setFinishMode(int32_t mode) { _finishMode = mode; }
    virtual int32_t finishMode() const { return _finishMode; }
    virtual void setDuration(double duration);
    virtual double duration() const;
    virtual void setAutoStart(bool autoStart) { _autoStart = autoStart ? 1 : 0; }
    virtual int32_t step();
    virtual bool hasValue() const { return false; }
    virtual bool isTimed() const { return false; }

    AnimationTransformList* transforms() const { return _transforms; }
    double startTime() const { return _startTime; }
    float subSteps() const { return _subSteps; }

protected:
    ~Animation() override;

    // The listener's part of the shared step; value animations compute their value here.
    virtual void applyValue() {}

    AnimationTransformList* _transforms;
    double _startTime = 0;
    double _lastStepTime = 0;
    double _deltaTime = 0;
    double _progress = 0;
    float _endProgress = 1.0f;
    float _subSteps = 1.0f;
    int32_t _finishMode = kFinishModeRemove;
    double _duration = 0;
    uint8_t _autoStart = 1;
};

// Computes a value animation's current value; BezierInterpolator is the usual one.
class AnimationValueListener : public BaseObject {
public:
    virtual void apply(ValueAnimation* animation) = 0;
};

class ValueAnimation : public Animation {
public:
    ValueAnimation() = default;

    void start() override;
    bool hasValue() const override { return true; }

    virtual double from() const { return _from; }
    virtual void setFrom(double value) { _from = value; }
    virtual double to() const { return _to; }
    virtual void setTo(double value) { _to = value; }
    virtual double current() const { return _current; }
    virtual void setCurrent(double value) { _current = value; }

    AnimationValueListener* listener() const { return _listener; }
    // Retaining setter.
    void setListener(AnimationValueListener* listener) { setRetained(_listener, listener); }

protected:
    ~ValueAnimation() override;
    void applyValue() override;

    AnimationValueListener* _listener = nullptr;
    double _from = 0;
    double _to = 0;
    double _current = 0;
};

class TimedValueAnimation : public ValueAnimation {
public:
    TimedValueAnimation() = default;
    int32_t kind() const override { return 1; }
    bool isTimed() const override { return true; }
};

// A damped spring pulling the current value towards the target ("to").
class SpringAnimation : public ValueAnimation {
public:
    SpringAnimation() = default;
    int32_t kind() const override { return 2; }
    int32_t step() override;

    virtual void setMass(double mass) { _mass = mass; }
    virtual void setDamping(double damping) { _damping = damping; }
    virtual void setTarget(double target) { _to = target; }
    virtual double target() const { return _to; }

    double mass() const { return _mass; }
    double stiffness() const { return _stiffness; }
    double damping() const { return _damping; }
    double velocity() const { return _velocity; }

private:
    double _mass = 0.5;
    double _stiffness = 0.5;
    double _damping = 2.0;
    double _velocity = 0;
};

// Moves the current value a fixed share of the remaining way each step; never finishes by itself.
class ApproachAnimation : public ValueAnimation {
public:
    ApproachAnimation() = default;
    int32_t kind() const override { return 2; }
    int32_t step() override;
    virtual void setRate(double rate) { _rate = rate; }
    double rate() const { return _rate; }

private:
    double _rate = 1.0;
};
