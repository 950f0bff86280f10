/*
 * Plays the map's animations on a virtual clock and compares their values with results worked out
 * by hand or from the formula. An animation is driven by calling step() once to start it, then
 * moving the clock and stepping again, so each elapsed time is exactly what the test chose. Timed
 * animations run their progress through an easing table, while springs and approaches move from
 * their current value at each step. The easing tables are checked against Bezier curves solved
 * here, and transforms are checked for which components carry the value.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "handset_fixture.h"
#include "map/anim/Animation.h"
#include "map/anim/AnimationPresets.h"
#include "map/anim/Easing.h"
#include "platform/console.h"
#include "platform/kernel.h"

namespace {

class AnimationTest : public testsupport::HandsetTest {
protected:
    AnimationTest() : HandsetTest(100000) {}
    // Adding 0.5 before the cast rounds to the nearest millisecond, so a product that lands just
    // below a whole number does not lose one: 0.016 s gives 16.5, cut to 16.
    void advance(double seconds) {
        platform::advanceVirtualClock(static_cast<uint64_t>(seconds * 1000 + 0.5));
    }
};

TEST(EasingCurveTest, EveryKindStartsAtZeroAndEndsAtOne) {
    for (int kind = kEasingLinear; kind <= kEasingInOut; ++kind) {
        EasingCurve curve(kind);
        EXPECT_EQ(curve.evaluate(0), 0.0) << kind;
        EXPECT_EQ(curve.evaluate(1), 1.0) << kind;
        // Negative or undefined progress stays within the table.
        EXPECT_EQ(curve.evaluate(-0.5), 0.0) << kind;
        EXPECT_EQ(curve.evaluate(NAN), 0.0) << kind;
        EXPECT_EQ(curve.evaluate(7), 1.0) << kind;
        // Entries may not fall from one to the next; the 1e-6 only absorbs float rounding.
        for (int i = 1; i < EasingCurve::kTableSize; ++i) {
            ASSERT_GE(curve.entry(i), curve.entry(i - 1) - 1e-6f) << kind << " at " << i;
        }
    }
    // A kind outside the known range gives a flat zero curve, so even full progress yields 0 and
    // not 1.
    EasingCurve unknown(9);
    EXPECT_EQ(unknown.evaluate(0.5), 0.0);
    EXPECT_EQ(unknown.evaluate(1), 0.0);
}

// y of the cubic Bezier through (0,0), p1, p2, (1,1) where its x equals the given x (bisection on t).
double bezierYAtX(double x, double p1x, double p1y, double p2x, double p2y) {
    // One coordinate of the curve at t. The end points 0 and 1 are built in: the first term
    // vanishes and the last is t cubed, so the same lambda serves x and y.
    auto at = [](double t, double a, double b) {
        double u = 1 - t;
        return 3 * a * u * u * t + 3 * b * u * t * t + t * t * t;
    };
    double lo = 0, hi = 1;
    // Halving works because x only rises with t while both control x values lie in 0..1. For
    // ease-in-out at x = 0.5 the first mid is already the answer: 0.1575 + 0.2175 + 0.125 = 0.5.
    for (int i = 0; i < 60; ++i) {
        double mid = (lo + hi) / 2;
        (at(mid, p1x, p2x) < x ? lo : hi) = mid;
    }
    return at(lo, p1y, p2y);
}

TEST(EasingCurveTest, TablesFollowTheirCurves) {
    struct Case {
        int kind;
        double p1x, p1y, p2x, p2y;
    } cases[] = {{kEasingLinear, 0, 0, 1, 1},
                 {kEasingIn, 0.42, 0, 1, 1},
                 {kEasingOut, 0, 0, 0.58, 1},
                 {kEasingInOut, 0.42, 0, 0.58, 1}};
    for (const Case& c : cases) {
        EasingCurve curve(c.kind);
        for (double x : {0.1, 0.25, 0.5, 0.75, 0.9}) {
            EXPECT_NEAR(curve.evaluate(x), bezierYAtX(x, c.p1x, c.p1y, c.p2x, c.p2y), 0.003)
                << "kind " << c.kind << " at " << x;
        }
    }
    EasingCurve in(kEasingIn), out(kEasingOut);
    EXPECT_LT(in.evaluate(0.5), 0.5);
    EXPECT_GT(out.evaluate(0.5), 0.5);
}

TEST_F(AnimationTest, TimedEaseOutReachesItsEndThenFinishes) {
    TimedValueAnimation* a = createTimedJump(0.3);
    a->setFrom(10);
    a->setTo(30);
    EXPECT_EQ(a->step(), kAnimationRunning); // starts it
    EXPECT_EQ(a->current(), 10);
    advance(0.15);
    EXPECT_EQ(a->step(), kAnimationRunning);
    // The clock counts milliseconds, so elapsed times carry rounding in the last bits.
    EXPECT_NEAR(a->progress(), 0.5, 1e-9);
    // Half of 300 ms has passed, so the value is the start, 10, plus the eased half of the
    // distance 20.
    EXPECT_DOUBLE_EQ(a->current(), 10 + 20 * defaultEasing()->curve().evaluate(0.5));
    // The lift transform follows the value.
    AnimationTransform* lift = a->transforms()->at(0);
    EXPECT_EQ(lift->kind(), kTransformTranslate);
    EXPECT_DOUBLE_EQ(lift->valueAt(2), a->current());
    EXPECT_EQ(lift->valueAt(0), 0.0);
    // The step past the duration applies the end value and still runs; the one after it finishes.
    advance(0.16);
    EXPECT_EQ(a->step(), kAnimationRunning);
    EXPECT_EQ(a->current(), 30);
    advance(0.016);
    EXPECT_EQ(a->step(), kAnimationFinished);
    EXPECT_EQ(a->step(), kAnimationFinished);
    // A reset animation plays again from the start.
    a->reset();
    // This step only starts the clock again, so the time spent in the first run does not count
    // towards the second.
    EXPECT_EQ(a->step(), kAnimationRunning);
    EXPECT_EQ(a->current(), 10);
    advance(0.15);
    EXPECT_EQ(a->step(), kAnimationRunning);
    EXPECT_NEAR(a->progress(), 0.5, 1e-9);
    a->release();
}

TEST_F(AnimationTest, IdleWithoutAutoStartAndDurationMisuse) {
    TimedValueAnimation* timed = new TimedValueAnimation();
    timed->setAutoStart(false);
    EXPECT_EQ(timed->step(), kAnimationIdle);
    platform::beginConsoleCapture();
    timed->start(); // no duration
    std::string log = platform::endConsoleCapture();
    EXPECT_NE(log.find("ERROR:duration must be over 0 in timing animation"), std::string::npos) << log;
    advance(0.1);
    // The failed duration check only logs; the animation has started all the same. With a duration
    // of 0 the first step is already past the end, so it applies the end value and the next one
    // finishes.
    EXPECT_EQ(timed->step(), kAnimationRunning);
    EXPECT_EQ(timed->step(), kAnimationFinished);
    timed->release();

    SpringAnimation* spring = new SpringAnimation();
    platform::beginConsoleCapture();
    spring->setDuration(2);
    // The call is refused, not stored: a spring ends by settling, so its duration stays 0.
    EXPECT_EQ(spring->duration(), 0);
    log = platform::endConsoleCapture();
    EXPECT_NE(log.find("ERROR:" + std::string(68, '!')), std::string::npos) << log;
    EXPECT_NE(log.find("ERROR:not a timing animation"), std::string::npos) << log;
    spring->release();
}

TEST_F(AnimationTest, ScaleSpringOvershootsAndSettles) {
    SpringAnimation* s = createScaleSpringFromTo(0.7, 1.0);
    EXPECT_EQ(s->finishMode(), kFinishModeKeep);
    EXPECT_EQ(s->subSteps(), 3.0f);
    EXPECT_EQ(s->mass(), 0.4);
    EXPECT_EQ(s->damping(), 4.0);
    AnimationTransform* scale = s->transforms()->at(0);
    EXPECT_EQ(scale->kind(), kTransformScale);
    EXPECT_TRUE(scale->hasComponent(0) && scale->hasComponent(1));
    EXPECT_FALSE(scale->hasComponent(2));

    EXPECT_EQ(s->step(), kAnimationRunning);
    double peak = 0;
    int status = kAnimationRunning;
    int frames = 0;
    // The frame limit keeps a spring that never settles from hanging the test; the status check
    // below then fails instead.
    while (status == kAnimationRunning && frames < 10000) {
        advance(0.016);
        status = s->step();
        peak = std::max(peak, s->current());
        ++frames;
    }
    EXPECT_EQ(status, kAnimationFinished);
    EXPECT_GT(peak, 1.0);
    // Both distance and speed must be small at the end, as a spring crossing its target at speed
    // is near it too.
    EXPECT_LT(std::fabs(s->current() - 1.0), 0.0001);
    EXPECT_LT(std::fabs(s->velocity()), 0.01);
    // Settled stays settled.
    advance(0.016);
    EXPECT_EQ(s->step(), kAnimationFinished);
    s->release();
}

TEST_F(AnimationTest, SpringSubStepsFollowTheRule) {
    SpringAnimation* s = createJumpSpring(0, 30);
    EXPECT_TRUE(s->transforms()->at(0)->hasComponent(2));
    s->step();
    advance(0.02);
    s->step();
    // Three sub-steps of: a = -(k (x - to)) / m; v' = a dt + v; x += v'; v = v' - min(c dt, 1) v'.
    double x = 0, v = 0, dt = 0.02;
    // Each sub-step uses the whole 0.02 s, not a third of it, and x moves by the speed before
    // damping. The first gives a = 37.5, v2 = 0.75, x = 0.75, and then v = 0.75 - 0.08 * 0.75 =
    // 0.69.
    for (int i = 0; i < 3; ++i) {
        double a = -(0.5 * (x - 30)) / 0.4;
        double v2 = a * dt + v;
        x = x + v2;
        v = v2 - std::min(4.0 * dt, 1.0) * v2;
    }
    EXPECT_NEAR(s->current(), x, 1e-9);
    EXPECT_NEAR(s->velocity(), v, 1e-9);
    s->release();
}

TEST_F(AnimationTest, ApproachSnapsWithinOneHundredth) {
    ApproachAnimation* a = createApproachAnimation(1.0);
    a->setFrom(0);
    a->setTo(1);
    a->step();
    advance(0.1);
    a->step();
    EXPECT_NEAR(a->current(), 0.5, 1e-9); // f = 1.0 * 0.1 * 5
    // Now 0.005 from the target. The usual fraction, 1.0 * 0.016 * 5 = 0.08, would only reach
    // 0.9954, so an exact 1.0 can only come from the snap.
    a->setCurrent(0.995);
    advance(0.016);
    EXPECT_EQ(a->step(), kAnimationRunning);
    EXPECT_EQ(a->current(), 1.0);
    advance(10);
    EXPECT_EQ(a->step(), kAnimationRunning); // never finishes by itself
    a->release();
}

TEST(AnimationTransformTest, ComponentsSelectTheValue) {
    AnimationTransform* t = new AnimationTransform(kTransformScale);
    EXPECT_EQ(t->type(), 1);
    t->setComponent(0, true);
    t->setComponent(1, true);
    t->setComponent(3, false);
    t->setValue(1.2);
    EXPECT_EQ(t->valueAt(0), 1.2);
    EXPECT_EQ(t->valueAt(1), 1.2);
    // An unselected component reads 0 even for a scale, not a neutral 1, so callers must ask
    // hasComponent() before using the value.
    EXPECT_EQ(t->valueAt(2), 0.0);
    EXPECT_EQ(t->valueAt(3), 0.0);
    EXPECT_FALSE(t->hasComponent(7));
    t->release();
}

} // namespace
