#include "map/anim/Easing.h"

#include <algorithm>
#include <cmath>

#include "foundation/core/MathUtils.h"

namespace {

struct ControlPoints {
    float p[4][2];
};

ControlPoints controlPointsFor(int32_t kind) {
    switch (kind) {
    case kEasingLinear:
        return {{{0, 0}, {0, 0}, {1, 1}, {1, 1}}};
    case kEasingIn:
        return {{{0, 0}, {0.42f, 0}, {1, 1}, {1, 1}}};
    case kEasingOut:
        return {{{0, 0}, {0, 0}, {0.58f, 1}, {1, 1}}};
    case kEasingInOut:
        return {{{0, 0}, {0.42f, 0}, {0.58f, 1}, {1, 1}}};
    default:
        return {{{0, 0}, {0, 0}, {0, 0}, {0, 0}}};
    }
}

} // namespace

EasingCurve::EasingCurve(int32_t kind) {
    ControlPoints cp = controlPointsFor(kind);
    for (int i = 0; i < 4; ++i) {
        _points[i] = Coordinate(cp.p[i][0], cp.p[i][1], defaultCoordinateSystem());
    }
    std::fill(_table, _table + kTableSize, kUnset);
    sample();
}

void EasingCurve::sample() {
    double sums[kTableSize] = {};
    int32_t counts[kTableSize] = {};
    double x0 = _points[0].x, x1 = _points[1].x, x2 = _points[2].x, x3 = _points[3].x;
    double y0 = _points[0].y, y1 = _points[1].y, y2 = _points[2].y, y3 = _points[3].y;
    for (double t = 0; t <= 1; t += 0.001) {
        double u = 1 - t;
        double bx = x0 * u * u * u + 3 * x1 * u * u * t + 3 * x2 * u * t * t + x3 * t * t * t;
        double by = y0 * u * u * u + 3 * y1 * u * u * t + 3 * y2 * u * t * t + y3 * t * t * t;
        float scaled = static_cast<float>(bx * 1000);
        if (!(scaled >= 0) || scaled >= static_cast<float>(kTableSize)) {
            continue;
        }
        int32_t index = static_cast<int32_t>(scaled);
        sums[index] += by;
        counts[index] += 1;
    }
    for (int32_t i = 0; i < kTableSize; ++i) {
        if (counts[i] > 0) {
            _table[i] = static_cast<float>(sums[i] / counts[i]);
        }
    }
    // The curve starts and ends on its end points: the first bucket's mean would sit a little above P0
    // (it averages the samples of x in [0, 0.001)), and x = 1 is never sampled.
    _table[0] = _points[0].y;
    if (_table[kTableSize - 1] == kUnset) {
        _table[kTableSize - 1] = _points[3].y;
    }
    // Fill the gaps linearly between the nearest set entries on either side.
    int32_t previous = 0;
    for (int32_t i = 1; i < kTableSize; ++i) {
        if (_table[i] == kUnset) {
            continue;
        }
        for (int32_t j = previous + 1; j < i; ++j) {
            _table[j] = _table[previous] + (_table[i] - _table[previous]) * static_cast<float>(j - previous) /
                                               static_cast<float>(i - previous);
        }
        previous = i;
    }
}

double EasingCurve::evaluate(double t) const {
    double r = roundHalfAway(t * 1000);
    // A negative or undefined progress reads the first entry instead of memory before the table.
    if (!(r >= 0)) {
        r = 0;
    }
    if (r > kTableSize - 1) {
        r = kTableSize - 1;
    }
    return _table[static_cast<int32_t>(r)];
}

void BezierInterpolator::apply(ValueAnimation* animation) {
    double t = std::min(animation->progress(), 1.0);
    animation->setCurrent(animation->from() + (animation->to() - animation->from()) * _curve.evaluate(t));
}

BezierInterpolator* defaultEasing() {
    static BezierInterpolator* shared = new BezierInterpolator(kEasingOut);
    return shared;
}
