/*
 * Checks the path from a requested map view to the one on screen, together with the scale
 * arithmetic, the pixel conversions and the touch timing around it. A camera test edits the target
 * viewpoint, calls markChanged, which limits the target and picks the mode, then moves the virtual
 * clock and calls step, which carries the displayed viewpoint towards the target. Time comes from
 * that clock, so the share covered by a frame can be worked out exactly. The camera, view size and
 * UI model are shared instances, so what one test leaves in them would reach the next.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/loop/DrawLoop.h"
#include "handset_fixture.h"
#include "map/camera/MapCamera.h"
#include "map/camera/MapViewUiEvent.h"
#include "map/camera/MapViewUiModel.h"
#include "map/camera/ViewConfiguration.h"
#include "map/camera/ViewConversions.h"
#include "map/camera/ZoomMath.h"
#include "platform/kernel.h"

namespace {

class CameraTest : public testsupport::HandsetTest {
protected:
    CameraTest() : HandsetTest(100000) {}

    // The view size and the camera outlive a test, so both are put back here and again in
    // TearDown. The expected numbers below rely on the 480 x 800 view, whose middle is (240, 400).
    void SetUp() override {
        ViewConfiguration::instance()->setSize(480, 800);
        camera = MapCamera::instance();
        camera->resetToDefaults();
    }
    void TearDown() override {
        camera->resetToDefaults();
        ViewConfiguration::instance()->setSize(480, 800);
    }
    void advanceMs(uint64_t ms) { platform::advanceVirtualClock(ms); }
    // Steps the camera once per 16 ms until it rests; answers the number of changing frames.
    int settle(int limit = 1000) {
        // The clock moves before each step, so a step has 16 ms to work with. The last step, the
        // one that reports no change, has also used its 16 ms but is not counted. The limit keeps
        // a camera that never rests from hanging the test.
        int frames = 0;
        while (frames < limit) {
            advanceMs(16);
            if (!camera->step(camera->displayed())) {
                break;
            }
            ++frames;
        }
        return frames;
    }

    MapCamera* camera = nullptr;
};

TEST(ZoomMathTest, LevelsAndScales) {
    // The level is -log2(scale) rounded up and held within 0 to 11. Scale 0.2 is level 2.32 and
    // gives 3, 0.25 is exactly 2, and 3.0 would be negative and gives 0. Zero, negative and NaN
    // scales have no logarithm to use and give 11.
    struct Case {
        float scale;
        int level;
    } levels[] = {{1.0f, 0}, {3.0f, 0},         {0.000488f, 11}, {0.2f, 3},   {0.25f, 2},
                  {0.3f, 2}, {1.0f / 4096, 11}, {0.0f, 11},      {-1.0f, 11}, {NAN, 11}};
    for (const Case& c : levels) {
        EXPECT_EQ(levelForScale(c.scale), c.level) << c.scale;
    }
    EXPECT_EQ(scaleForLevel(11), 1.0f / 2048);
    EXPECT_EQ(scaleForLevel(0), 1.0f);
    EXPECT_FLOAT_EQ(scaleForLevel(1.25), 0.42044820762f);
    // One pixel covers 1.25 map units at level 0 and twice as many with each further level: 1.25 *
    // 4 = 5.
    EXPECT_EQ(unitsPerPixelForLevel(2), 5.0f);
    EXPECT_EQ(fractionalLevelForScale(0.25f), 2.0f);
    EXPECT_NEAR(fractionalLevelForScale(0.2f), 2.3219, 1e-4);

    // A positive step zooms in. From a whole level it moves one full level: 0.25 is level 2 and
    // goes to level 1, scale 0.5. From between levels it stops at the next whole one: 0.3 is level
    // 1.74, so +1 gives level 1 (0.5) and -1 gives level 2 (0.25).
    struct Snap {
        float scale;
        double steps;
        float expected;
    } snaps[] = {
        {0.25f, 1.0, 0.5f}, {0.3f, 1.0, 0.5f}, {0.5f, 1.0, 1.0f}, {0.3f, -1.0, 0.25f}, {1.0f, -1.0, 0.5f}};
    for (const Snap& s : snaps) {
        EXPECT_EQ(snapToLevel(s.scale, s.steps), s.expected) << s.scale << " " << s.steps;
    }
    // A zero scale has no level to step from and comes back unchanged.
    EXPECT_EQ(snapToLevel(0.0f, 1.0), 0.0f);
}

TEST(MapViewpointTest, UnusableScalesAreRefusedAndCopiesAreSeparate) {
    MapViewpoint* v = new MapViewpoint();
    EXPECT_EQ(v->getScale(), 0.0f);
    EXPECT_EQ(v->getLevel(), 11); // no scale yet: the most distant level, never an undefined one
    v->setScale(0.5f);
    // The three refused values must leave the 0.5 set before them in place, not clear it or clamp
    // it.
    v->setScale(NAN);
    v->setScale(0.0f);
    v->setScale(-2.0f);
    EXPECT_EQ(v->getScale(), 0.5f);
    v->setCenter(CoordPoint(10, 20, kCoordSystemWcong));
    MapViewpoint* c = MapViewpoint::copy(v);
    c->setScale(0.25f);
    // Changing the copy must not reach the original, while the centre set before copying is
    // carried over.
    EXPECT_EQ(v->getScale(), 0.5f);
    EXPECT_EQ(c->getCenter().x, 10.0f);
    EXPECT_EQ(MapViewpoint::copy(nullptr), nullptr);
    // The copy is an object of its own with its own reference, so both are released.
    c->release();
    v->release();
}

TEST_F(CameraTest, StartsAtTheDefaultViewpoint) {
    EXPECT_EQ(camera->target()->getCenter().x, 501217.375f);
    EXPECT_EQ(camera->target()->getCenter().y, 1121571.875f);
    EXPECT_EQ(camera->displayed()->getScale(), 1.0f);
    EXPECT_EQ(defaultViewpoint()->getCenter().x, 501217.375f);
    EXPECT_EQ(defaultViewpoint()->getScale(), 1.0f);
}

TEST_F(CameraTest, ConversionsRoundTripAtWholeAndFractionalLevels) {
    // Covers whole levels, levels between two whole ones, the magnified scale 3.0 that lies beyond
    // level 0, and the far end at level 11.
    const float scales[] = {1.0f, 0.5f, scaleForLevel(2.3), 3.0f, scaleForLevel(7.6), scaleForLevel(11)};
    const Coordinate windowPoints[] = {{0, 0, 1}, {240, 400, 1}, {17, 733, 1}, {479, 799, 1}, {301, 2, 1}};
    MapViewpoint* vp = camera->displayed();
    for (float s : scales) {
        vp->setScale(s);
        vp->setCenter(CoordPoint(501217.375, 1121571.875, kCoordSystemWcong));
        Coordinate centre = mapToScreen(vp->getCenter(), vp);
        EXPECT_EQ(centre.x, 240.0f);
        EXPECT_EQ(centre.y, 400.0f);
        for (const Coordinate& w : windowPoints) {
            CoordPoint m = screenToMap(w, vp);
            EXPECT_EQ(m.system, kCoordSystemWcong);
            Coordinate view = mapToScreen(m, vp);
            // Window points count y downwards and view points count it upwards. In the 800 pixel
            // high view, window point (17, 733) is expected at view point (17, 67).
            Coordinate expected = flipScreenY(w);
            // Whole pixels come back whole (the snapping keeps the offset on the pixel grid). Map
            // coordinates are floats near 1e6 (steps of 0.125 units), so magnified views (scale above
            // 1, a pixel under 1.25 units) may land one pixel off.
            double tolerance = s > 1.0f ? 1.0 : 1e-3;
            EXPECT_NEAR(view.x, expected.x, tolerance) << s << " at " << w.x << "," << w.y;
            EXPECT_NEAR(view.y, expected.y, tolerance) << s << " at " << w.x << "," << w.y;
            // Going back to the map may lose up to half a pixel to snapping, and 0.25 units more
            // are allowed for float coordinates. At scale 0.5 a pixel is 2.5 units, so the result
            // may differ by 1.5 units.
            CoordPoint back = viewPointToMap(view, vp);
            double unitsPerPixel = 1.25 / s;
            EXPECT_NEAR(back.x, m.x, unitsPerPixel * 0.5 + 0.25) << s;
            EXPECT_NEAR(back.y, m.y, unitsPerPixel * 0.5 + 0.25) << s;
        }
    }
    // A map offset of whole pixels lands on whole pixels.
    vp->setScale(0.5f);
    CoordPoint c = vp->getCenter();
    // At scale 0.5 a pixel is 2.5 units, so 25 units right of the centre is 10 pixels (240 + 10)
    // and 10 units below it is 4 pixels (400 - 4).
    Coordinate p = mapToScreen(CoordPoint(c.x + 2.5 * 10, c.y - 2.5 * 4, kCoordSystemWcong), vp);
    EXPECT_FLOAT_EQ(p.x, 250.0f);
    EXPECT_FLOAT_EQ(p.y, 396.0f);
    // Flipping depends on the view height, 800 - 10 = 790, while negateY only changes the sign.
    EXPECT_EQ(flipScreenY(Coordinate(3, 10, 1)).y, 790.0f);
    EXPECT_EQ(negateY(Coordinate(3, 10, 1)).y, -10.0f);
    // Halves round upwards, not away from zero: 2.5 gives 3 and -2.5 gives -2.
    Coordinate r = roundCoordinate(Coordinate(2.5f, -2.5f, 1));
    EXPECT_EQ(r.x, 3.0f);
    EXPECT_EQ(r.y, -2.0f);
    EXPECT_DOUBLE_EQ(distanceBetween(Coordinate(0, 0, 1), Coordinate(3, 4, 1)), 5.0);
}

TEST_F(CameraTest, ConstrainKeepsScaleLimitsAndBounds) {
    MapViewpoint* t = camera->target();
    // The target accepts 5.0 as it is a usable scale. The limit is applied by markChanged, so a
    // change to the target has to be followed by that call.
    t->setScale(5.0f);
    camera->markChanged(kCameraModeAnimated);
    EXPECT_EQ(t->getScale(), 3.0f);
    t->setScale(1.0f / 4096);
    camera->markChanged(kCameraModeAnimated);
    EXPECT_EQ(t->getScale(), 0.000488f);

    // Level 11 on a view so large that the whole map fits at a larger scale: the fit scale wins.
    ViewConfiguration::instance()->setSize(4000, 8000);
    camera->setLevel(11);
    // The width needs 5000 / 2095953 = 0.00239 and the height 10000 / 2954051 = 0.00339. The
    // larger one is taken, since with the smaller the view would reach past the map's height. Both
    // exceed the 0.000488 of level 11.
    float fit =
        static_cast<float>(std::max(4000 * 1.25 / (1720953.0 + 375000), 8000 * 1.25 / (2804051.0 + 150000)));
    EXPECT_FLOAT_EQ(t->getScale(), fit);
    EXPECT_EQ(camera->mode(), kCameraModeAnimated);
    // The half view sizes of 240 and 400 pixels used below need the ordinary view again.
    ViewConfiguration::instance()->setSize(480, 800);

    // A centre beyond the bounds puts the view's edge on the bound.
    t->setScale(1.0f);
    // At scale 1 half the view is 300 by 500 units. The centre is therefore pushed back to x =
    // -374700 and y = 2803551, which puts the left and top edges on the bounds.
    t->setCenter(CoordPoint(-400000, 2900000, kCoordSystemWcong));
    camera->markChanged(kCameraModeDirect);
    EXPECT_FLOAT_EQ(t->getCenter().x, -375000.0f + 240 * 1.25f);
    EXPECT_FLOAT_EQ(t->getCenter().y, 2804051.0f - 400 * 1.25f);
    t->setCenter(CoordPoint(1800000, -200000, kCoordSystemWcong));
    camera->markChanged(kCameraModeDirect);
    EXPECT_FLOAT_EQ(t->getCenter().x, 1720953.0f - 240 * 1.25f);
    EXPECT_FLOAT_EQ(t->getCenter().y, -150000.0f + 400 * 1.25f);
}

TEST_F(CameraTest, DirectModeShowsTheCentreAtOnceAndEasesTheScale) {
    // One step is taken before anything changes, so that the 16 ms below is the time between two
    // steps.
    camera->step(camera->displayed());
    MapViewpoint* t = camera->target();
    t->setCenter(CoordPoint(502000, 1122000, kCoordSystemWcong));
    t->setScale(0.5f);
    camera->markChanged(kCameraModeDirect);
    advanceMs(16);
    EXPECT_TRUE(camera->step(camera->displayed()));
    // The centre is compared exactly after a single frame, although the scale is still on its way.
    EXPECT_EQ(camera->displayed()->getCenter().x, 502000.0f);
    EXPECT_EQ(camera->displayed()->getCenter().y, 1122000.0f);
    EXPECT_TRUE(camera->isZooming());
    // 31 per second: 0.496 of the way per 16 ms frame.
    EXPECT_NEAR(camera->displayed()->getScale(), 1.0 + (0.5 - 1.0) * 0.496, 1e-6);
    int frames = settle();
    EXPECT_GT(frames, 2);
    // Covering a fraction of the rest each frame would only approach 0.5, so the exact comparison
    // demands that the camera finally takes over the target's scale.
    EXPECT_EQ(camera->displayed()->getScale(), 0.5f);
    EXPECT_FALSE(camera->isZooming());
}

TEST_F(CameraTest, AnimatedModeEndsExactlyOnTheTarget) {
    camera->step(camera->displayed());
    MapViewpoint* t = camera->target();
    t->setCenter(CoordPoint(510000.3, 1110000.7, kCoordSystemWcong));
    t->setScale(0.25f);
    camera->markChanged(kCameraModeAnimated);
    advanceMs(16);
    camera->step(camera->displayed());
    double firstX = camera->displayed()->getCenter().x;
    // 7 * 0.016 = 0.112 of the 8782.925 units is about 983.7, so the first frame ends near x =
    // 502201.06.
    EXPECT_NEAR(firstX, 501217.375 + (510000.3 - 501217.375) * 0.112, 0.2); // 7 per second
    settle();
    // Compared with the values stored in the target, not with the literals above, because 510000.3
    // has no exact float value.
    EXPECT_EQ(camera->displayed()->getCenter().x, t->getCenter().x);
    EXPECT_EQ(camera->displayed()->getCenter().y, t->getCenter().y);
    EXPECT_EQ(camera->displayed()->getScale(), 0.25f);
}

TEST_F(CameraTest, FlingDecaysAndStops) {
    camera->step(camera->displayed());
    camera->setFlingVelocity(3000, -1500);
    float startX = camera->target()->getCenter().x;
    float startY = camera->target()->getCenter().y;
    advanceMs(16);
    camera->step(camera->displayed());
    // The target itself glides, by 3000 * 0.016 = 48 units. The move uses the velocity from before
    // this frame's decay, which then leaves 3000 * 0.84 = 2520.
    EXPECT_NEAR(camera->target()->getCenter().x, startX + 3000 * 0.016, 0.07);
    EXPECT_NEAR(camera->flingVelocityX(), 3000 * (1 - 0.16), 1e-3);
    int frames = 0;
    // Multiplying by 0.84 per frame never gives zero by itself, so the loop ends only because the
    // camera cuts a slow glide to exactly 0. Both axes have to stop.
    while ((camera->flingVelocityX() != 0 || camera->flingVelocityY() != 0) && frames < 1000) {
        advanceMs(16);
        camera->step(camera->displayed());
        ++frames;
    }
    EXPECT_LT(frames, 100);
    EXPECT_EQ(camera->flingVelocityX(), 0.0f);
    EXPECT_EQ(camera->flingVelocityY(), 0.0f);
    // The whole glide is about v / 10 (a geometric series of the 10-per-second decay).
    EXPECT_NEAR(camera->target()->getCenter().x - startX, 300, 30);
    EXPECT_NEAR(camera->target()->getCenter().y - startY, -150, 15);
    EXPECT_EQ(camera->displayed()->getCenter().x, camera->target()->getCenter().x);
}

TEST_F(CameraTest, FlingDoesNotJumpAfterAPause) {
    camera->step(camera->displayed());
    camera->setFlingVelocity(5000, 0);
    float startX = camera->target()->getCenter().x;
    advanceMs(5000); // frames were not stepped meanwhile (the map was busy)
    camera->step(camera->displayed());
    // The time given to one fling step is capped at kMaxStepSeconds. Without the cap the 5 second
    // pause would throw the map up to 25000 units in one frame.
    EXPECT_LE(camera->target()->getCenter().x - startX, 5000 * kMaxStepSeconds + 0.1);
    EXPECT_GT(camera->target()->getCenter().x - startX, 0);
}

TEST_F(CameraTest, SlowFramesEaseAtTheFullRate) {
    // A 100 ms frame in animated mode: 7 per second moves the centre 0.7 of the way, 6 per second the
    // scale 0.6 of the way; a whole second jumps to the target.
    camera->step(camera->displayed());
    MapViewpoint* t = camera->target();
    t->setCenter(CoordPoint(511217.375, 1121571.875, kCoordSystemWcong));
    t->setScale(0.5f);
    camera->markChanged(kCameraModeAnimated);
    advanceMs(100);
    camera->step(camera->displayed());
    EXPECT_NEAR(camera->displayed()->getCenter().x, 501217.375 + 10000 * 0.7, 0.1);
    EXPECT_NEAR(camera->displayed()->getScale(), 1.0 - 0.5 * 0.6, 1e-6);
    // At 7 and 6 per second a whole second would mean more than the full distance. The share has
    // to stop at 1, or the camera would shoot past the target.
    advanceMs(1000);
    camera->step(camera->displayed());
    EXPECT_EQ(camera->displayed()->getCenter().x, t->getCenter().x);
    EXPECT_EQ(camera->displayed()->getScale(), 0.5f);
}

TEST_F(CameraTest, ANewTargetScaleOfZeroOrNanNeverReachesTheCamera) {
    MapViewpoint* t = camera->target();
    t->setScale(0.5f);
    // 1 - 1.2 = -0.2, so the pinch asks for a scale of -0.1. The target refuses it and keeps 0.5.
    t->setScale(0.5f * (1 + 0.004f * -300)); // a pinch past zero
    camera->markChanged(kCameraModeDirect);
    EXPECT_EQ(t->getScale(), 0.5f);
    t->setScale(NAN);
    camera->markChanged(kCameraModeDirect);
    EXPECT_TRUE(isUsableScale(t->getScale()));
    settle();
    EXPECT_TRUE(isUsableScale(camera->displayed()->getScale()));
}

TEST_F(CameraTest, UiModelTimesAndGestureState) {
    MapViewUiModel* model = MapViewUiModel::instance();
    // The tap needs clearing separately, because reset keeps it. A tap left by an earlier test
    // would make the first time below non-zero.
    model->clearTap();
    model->reset();
    MapViewUiEvent* down = new MapViewUiEvent(100, 200, Coordinate::zero());
    EXPECT_EQ(model->timeSinceLastTap(down), 0.0); // no tap remembered
    EXPECT_EQ(model->touchDuration(down), 0.0);
    model->recordTouchDown(down);
    model->setGestureState(kGestureTouchDown);
    EXPECT_EQ(DrawLoop::getInstance()->loopState(), 1);
    advanceMs(300);
    // The third argument is the position the delta is measured from: (103, 204) against (100, 200)
    // gives (3, 4).
    MapViewUiEvent* up = new MapViewUiEvent(103, 204, down->getPosition());
    EXPECT_NEAR(model->touchDuration(up), 0.3, 1e-9);
    EXPECT_NEAR(model->timeSinceTouchDown(), 0.3, 1e-9);
    EXPECT_EQ(up->delta().x, 3.0f);
    EXPECT_EQ(up->delta().y, 4.0f);
    model->recordTap(up);
    model->setTouchPosition(up->getPosition());
    // The touch position is stored in window coordinates and flipped for the view: 800 - 204 =
    // 596.
    EXPECT_EQ(model->getTouchPositionInView().y, 596.0f);
    model->reset();
    EXPECT_EQ(DrawLoop::getInstance()->loopState(), 0);
    EXPECT_TRUE(model->isGestureState(kGestureIdle));
    EXPECT_EQ(model->timeSinceTouchDown(), 0.0);
    // The last tap survives a reset.
    advanceMs(100);
    MapViewUiEvent* later = new MapViewUiEvent(0, 0, Coordinate::zero());
    EXPECT_NEAR(model->timeSinceLastTap(later), 0.1, 1e-9);
    double t = later->getTime();
    // The adjustment moves the event 15 ms back in time.
    later->adjustTimestamp();
    EXPECT_NEAR(later->getTime(), t - 0.015, 1e-12);
    model->clearTap();
    down->release();
    up->release();
    later->release();
}

} // namespace
