// The location marker's pulse on the clock and the panorama point marker's tap.
#include <cmath>

#include "MarkerTestSupport.h"
#include "map/camera/MapCamera.h"
#include "map/marker/PointMarkers.h"
#include "platform/kernel.h"

// Runs the location marker's pulse on a virtual clock and checks what a tap on a panorama point
// marker does. The first test samples the pulse image's scale over two periods and then switches
// the pulse off. The second puts a recording layer into the shared marker services and reads from
// it where the camera target stood at the moment of the call.
class PointMarkerTest : public InfoWindowTest {
protected:
    LocationMarker* locationMarker() {
        MapCoreViewFactoryWin* factory = MapCoreViewFactoryWin::create();
        LocationMarker* marker = static_cast<LocationMarker*>(factory->createLocationMarker());
        factory->release();
        MapCoreViewHolder::instance()->setLocationMarker(marker);
        // The holder keeps the marker alive, so the returned pointer is borrowed.
        marker->release();
        marker->setCoordinate(centre());
        marker->setVisible(true);
        return marker;
    }
};

TEST_F(PointMarkerTest, TheLocationMarkerPulsesBetweenItsTwoScalesEveryTwoSeconds) {
    platform::useVirtualClock(1000);
    LocationMarker* marker = locationMarker();
    ImageBox* pulse = static_cast<ImageBox*>(marker->images().get(kEntryImagePulse));
    ASSERT_NE(pulse, nullptr);
    EXPECT_NE(marker->underImage(), nullptr); // the shadow while still
    marker->setPulsing(true);
    EXPECT_EQ(marker->currentImage(), pulse);
    EXPECT_EQ(marker->underImage(), nullptr);

    // Both start outside the pulse's range, so the first sample replaces them.
    float low = 2, high = 0;
    std::vector<float> firstPeriod;
    for (int step = 0; step < 80; ++step) { // 4 s in 50 ms steps
        marker->update();
        float s = pulse->scale();
        low = std::min(low, s);
        high = std::max(high, s);
        if (step < 40) {
            firstPeriod.push_back(s);
        } else {
            // 40 steps of 50 ms are one period of 2 s, so step 40 must repeat step 0, step 41 step
            // 1, and so on.
            EXPECT_NEAR(s, firstPeriod[step - 40], 1e-4) << "step " << step;
        }
        platform::advanceVirtualClock(50);
    }
    EXPECT_GE(low, 0.90f - 1e-5f);
    EXPECT_LE(high, 1.00f + 1e-5f);
    // The bounds above only show that the scale stays inside 0.90 to 1.00; these two show that it
    // really reaches both ends.
    EXPECT_NEAR(low, 0.90f, 0.002f);
    EXPECT_NEAR(high, 1.00f, 0.002f);

    // Still again: the marker's own image and shadow, and the pulse image no longer changes.
    marker->setPulsing(false);
    float kept = pulse->scale();
    platform::advanceVirtualClock(500);
    marker->update();
    EXPECT_EQ(pulse->scale(), kept);
    EXPECT_NE(marker->currentImage(), pulse);
}

namespace {
class RecordingPanoramaLayer : public PanoramaPointShower {
public:
    void showAtMapCentre() override {
        ++shown;
        // Read during the call, which proves that the camera target was moved before the layer was
        // asked.
        level = MapCamera::instance()->target()->getLevel();
        at = MapCamera::instance()->target()->getCenter();
    }
    int shown = 0;
    int32_t level = -1;
    CoordPoint at;
};
} // namespace

TEST_F(PointMarkerTest, APanoramaPointMovesTheMapToLevelTwoAndAsksTheLayer) {
    RecordingPanoramaLayer layer;
    markerServices.panoramaPoints.set(&layer);
    StrevioPointMarker* marker = StrevioPointMarker::create();
    marker->images().set(ImageBox::createForImageId(1410), kEntryImageNormal);
    CoordPoint point = nearCentre(30, -20);
    marker->setCoordinate(point);
    // Starts away from level 2, so that the level recorded below can only come from the tap.
    MapCamera::instance()->setLevel(6);
    EXPECT_EQ(marker->onTap(), 1);
    EXPECT_EQ(layer.shown, 1);
    EXPECT_EQ(layer.level, 2);
    EXPECT_NEAR(layer.at.x, point.x, 0.01);
    EXPECT_NEAR(layer.at.y, point.y, 0.01);
    // The layer lives on this test's stack, so the shared services must drop it before the test
    // returns.
    markerServices.clear();
}
