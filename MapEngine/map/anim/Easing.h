// Cubic Bezier easing: a curve sampled into a table at construction, and the interpolator that turns a
// timed animation's progress into its value.
#pragma once

#include <cstdint>

#include "foundation/geo/Geometry.h"
#include "map/anim/Animation.h"

constexpr int32_t kEasingLinear = 1;
constexpr int32_t kEasingIn = 2;
constexpr int32_t kEasingOut = 3;
constexpr int32_t kEasingInOut = 4;

class EasingCurve {
public:
    static constexpr int32_t kTableSize = 1001;
    // The value an entry holds until sampling fills it.
    static constexpr float kUnset = -1e8f;

    // Samples the curve of the given easing kind (unknown kinds give the all-zero curve).
    explicit EasingCurve(int32_t kind);
    virtual ~EasingCurve() = default;

    // The table entry at round(t * 1000), kept within the table.
    virtual double evaluate(double t) const;

    float entry(int32_t index) const { return _table[index]; }
    const Coordinate& controlPoint(int32_t index) const { return _points[index]; }

private:
    void sample();

    Coordinate _points[4];
    float _table[kTableSize];
};

class BezierInterpolator : public AnimationValueListener {
public:
    explicit BezierInterpolator(int32_t kind) : _curve(kind) {}

    // current := from + (to - from) * evaluate(min(progress, 1)).
    void apply(ValueAnimation* animation) override;
    const EasingCurve& curve() const { return _curve; }

private:
    EasingCurve _curve;
};

// One shared ease-out interpolator, kept for the process.
BezierInterpolator* defaultEasing();
