#include <gtest/gtest.h>

#include <cmath>

#include "handset_fixture.h"
#include "map/advise/ViewpointAdviser.h"
#include "map/camera/MapCamera.h"
#include "map/camera/ViewConfiguration.h"
#include "map/camera/ZoomMath.h"
#include "map/view/MapViewRedrawFlags.h"
#include "platform/console.h"
#include "platform/kernel.h"

namespace {

class ViewpointAdviserTest : public testsupport::HandsetTest {
protected:
    ViewpointAdviserTest() : HandsetTest(100000) {}

    void SetUp() override {
        ViewConfiguration::instance()->setSize(480, 800);
        MapCamera::instance()->resetToDefaults();
        MapViewRedrawFlags::instance()->clear();
    }
    void TearDown() override {
        MapCamera::instance()->resetToDefaults();
    }
    static CoordPoint at(double x, double y) { return CoordPoint(x, y, kCoordSystemWcong); }
};

TEST_F(ViewpointAdviserTest, FitsPointsToQuarterLevels) {
    struct Case {
        std::vector<CoordPoint> points;
        float horizontalMargin, verticalMargin;
        double expectedLevel;
    } cases[] = {
        // A single point: centred at level 0.
        {{at(500000, 1100000)}, 0, 0, 0.0},
        // 1000 units on one horizontal line, 480 px: sx = 0.6, s = 0.48 (level 1.059), out to 1.25.
        {{at(500000, 1100000), at(501000, 1100000)}, 0, 0, 1.25},
        // The same on a vertical line: 800 px high, s = 0.8 (level 0.32), out to 0.5.
        {{at(500000, 1100000), at(500000, 1101000)}, 0, 0, 0.5},
        // A box: the narrower side decides (sx = 480 / 4000 * 1.25 = 0.15, s = 0.12, level 3.06 -> 3.25).
        {{at(500000, 1100000), at(504000, 1101000), at(502000, 1100500)}, 0, 0, 3.25},
        // Margins narrow the room: 480 - 2 * 90 = 300 px, s = 0.3 (level 1.74), out to 1.75.
        {{at(500000, 1100000), at(501000, 1100000)}, 90, 100, 1.75},
        // Margins that leave no room are ignored rather than zooming fully in.
        {{at(500000, 1100000), at(501000, 1100000)}, 300, 0, 1.25},
        {{at(500000, 1100000), at(500000, 1101000)}, 0, 400, 0.5},
        // Points closer than the maximum scale allows: level 0.
        {{at(500000, 1100000), at(500010, 1100000)}, 0, 0, 0.0},
    };
    for (const Case& c : cases) {
        ViewpointAdviser adviser;
        adviser.setHorizontalMargin(c.horizontalMargin);
        adviser.setVerticalMargin(c.verticalMargin);
        for (const CoordPoint& p : c.points) {
            adviser.addCoordinate(p);
        }
        EXPECT_EQ(adviser.count(), static_cast<int32_t>(c.points.size()));
        EXPECT_FLOAT_EQ(adviser.getLevelAddedClearViewZoom(), scaleForLevel(c.expectedLevel))
            << c.points.size() << " points, margins " << c.horizontalMargin << "/" << c.verticalMargin;
    }
}

TEST_F(ViewpointAdviserTest, CentreAndApply) {
    ViewpointAdviser adviser;
    EXPECT_TRUE(adviser.computeViewpoint().isInvalid());
    EXPECT_EQ(adviser.getLevelAddedClearViewZoom(), 0.0f);
    float before = MapCamera::instance()->target()->getCenter().x;
    adviser.apply(); // nothing to fit: the camera stays
    EXPECT_EQ(MapCamera::instance()->target()->getCenter().x, before);
    EXPECT_FALSE(MapViewRedrawFlags::instance()->isRedrawRequested());

    adviser.addCoordinate(at(500000, 1100000));
    adviser.addCoordinate(at(501000, 1100400));
    CoordPoint centre = adviser.computeViewpoint();
    EXPECT_EQ(centre.system, kCoordSystemWcong);
    EXPECT_EQ(centre.x, 500500.0f);
    EXPECT_EQ(centre.y, 1100200.0f);
    adviser.apply();
    MapCamera* camera = MapCamera::instance();
    EXPECT_EQ(camera->target()->getCenter().x, 500500.0f);
    EXPECT_FLOAT_EQ(camera->target()->getScale(), scaleForLevel(1.25));
    EXPECT_EQ(camera->mode(), kCameraModeAnimated);
    EXPECT_TRUE(MapViewRedrawFlags::instance()->isRedrawRequested());
}

TEST_F(ViewpointAdviserTest, InvalidPointsAreRefusedAfterConversion) {
    ViewpointAdviser adviser;
    platform::beginConsoleCapture();
    adviser.addCoordinate(CoordPoint::invalid(kCoordSystemCong));
    // A system that cannot reach wcong converts to the invalid point, which is refused too.
    adviser.addCoordinate(CoordPoint(10, 20, kCoordSystemTm));
    std::string out = platform::endConsoleCapture();
    EXPECT_NE(out.find("ERROR:ViewpointAdviser: coord is undefined"), std::string::npos) << out;
    EXPECT_EQ(adviser.count(), 0);
    EXPECT_FALSE(adviser.hasBounds());
    adviser.addCoordinate(at(1, 2));
    EXPECT_EQ(adviser.computeViewpoint().x, 1.0f);
}

} // namespace
