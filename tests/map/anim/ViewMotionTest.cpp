// The panorama camera motions and the point projection.
#include <gtest/gtest.h>

#include <vector>

#include "map/anim/ViewMotion.h"

namespace {

struct RecordingTarget : ViewMotionTarget {
    std::vector<std::vector<float>> translations;
    std::vector<std::pair<float, float>> pans;
    bool busy = true;
    bool suspended = false;
    void translateView(float x, float y, float z) override { translations.push_back({x, y, z}); }
    void panView(float dx, float dy) override { pans.emplace_back(dx, dy); }
    void setBusy(bool b) override { busy = b; }
    void setQueueSuspended(bool s) override { suspended = s; }
};

TEST(ForwardMotion, EndsOnItsNinthStepAndClearsBusy) {
    RecordingTarget target;
    ForwardMotion motion(&target, 90, 30, 4);
    for (int i = 1; i <= 8; ++i) {
        EXPECT_FALSE(motion.step()) << i;
        EXPECT_TRUE(target.busy);
    }
    EXPECT_NEAR(motion.distance(), 8 * 245.76f, 0.01f);
    EXPECT_TRUE(motion.step());
    EXPECT_FALSE(target.busy);
    EXPECT_EQ(motion.distance(), 0);
    EXPECT_EQ(motion.endValue(), 4);
    // Three translations a step: along y by d sin(turn), z by d cos(turn), x by d sin(-pitch).
    ASSERT_EQ(target.translations.size(), 27u);
    EXPECT_NEAR(target.translations[0][1], 245.76f, 0.01f);
    EXPECT_NEAR(target.translations[1][2], 0, 0.01f);
    EXPECT_NEAR(target.translations[2][0], 245.76f * -0.5f, 0.01f);
    // The last step moves by the full distance before it resets.
    EXPECT_NEAR(target.translations[24][1], 9 * 245.76f, 0.05f);
}

TEST(IntroTurnMotion, EasesTowardsItsTargetAndHoldsTheQueue) {
    RecordingTarget target;
    IntroTurnMotion motion(&target, -60, 0, -27, 54, 3);
    EXPECT_TRUE(target.suspended);
    EXPECT_FALSE(motion.step());
    ASSERT_EQ(target.pans.size(), 1u);
    EXPECT_NEAR(target.pans[0].first, 7.8f, 1e-5f);
    EXPECT_NEAR(target.pans[0].second, 81 * 0.025f, 1e-5f);
    int steps = 1;
    while (!motion.step()) {
        ++steps;
        ASSERT_LT(steps, 200);
        // Never a negative turn: a negative easing value becomes 0.1.
        EXPECT_GT(target.pans.back().first, 0);
    }
    EXPECT_FALSE(target.suspended);
    EXPECT_GE(motion.currentX(), 0);
    EXPECT_LT(motion.currentX() - target.pans.back().first, 0);
    EXPECT_EQ(motion.endValue(), 3);
}

TEST(IntroTurnMotion, ATargetBelowTheStartEndsAfterOneStep) {
    RecordingTarget target;
    IntroTurnMotion motion(&target, 10, 5, 0, 0, 3);
    EXPECT_TRUE(motion.step());
    EXPECT_FALSE(target.suspended);
    EXPECT_EQ(motion.steps(), 1);
}

TEST(ProjectToScreen, MapsKnownPoints) {
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const ScreenViewport viewport{0, 0, 480, 800};
    float x = -1, y = -1, z = -1;
    ASSERT_TRUE(projectToScreen(0, 0, 0, identity, identity, viewport, &x, &y, &z));
    EXPECT_FLOAT_EQ(x, 240);
    EXPECT_FLOAT_EQ(y, 400);
    EXPECT_FLOAT_EQ(z, 0.5f);

    // A translation in the model-view (column 3) and a perspective divide by w = 2 in the projection.
    const float moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5f, -0.5f, 0, 1};
    const float halve[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2};
    ASSERT_TRUE(projectToScreen(1, 1, 1, moved, halve, ScreenViewport{10, 20, 100, 200}, &x, &y, &z));
    EXPECT_FLOAT_EQ(x, 10 + 100 * (0.75f + 1) * 0.5f);
    EXPECT_FLOAT_EQ(y, 20 + 200 * (0.25f + 1) * 0.5f);
    EXPECT_FLOAT_EQ(z, 0.75f);

    // w = 0: false, and the outputs are left alone.
    const float flat[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
    x = y = z = 7;
    EXPECT_FALSE(projectToScreen(1, 2, 3, identity, flat, viewport, &x, &y, &z));
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 7);
    EXPECT_EQ(z, 7);
}

} // namespace
