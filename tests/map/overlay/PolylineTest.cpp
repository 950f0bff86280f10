// The route line: its geometry, its batches, its constant pixel width on screen, and hide leaving the route
// model's points alone.
#include <cmath>

#include "MapRenderTestSupport.h"
#include "map/overlay/PolylineOverlay.h"
#include "map/overlay/RouteLine.h"

using gltest::rgbNear;

namespace {

// A zigzag of n segments, 10 view pixels per step, around the centre.
RouteLine* zigzag(const CoordPoint& centre, int segments, double unitsPerPixel) {
    RouteLine* line = RouteLine::create();
    for (int i = 0; i <= segments; ++i) {
        line->append(CoordPoint(centre.x + (i - segments / 2) * 10 * unitsPerPixel,
                                centre.y + (i % 2) * 10 * unitsPerPixel, kCoordSystemWcong));
    }
    return line;
}

bool isLine(const gltest::Rgba& p) {
    return rgbNear(p, 230, 102, 102, 3);
}

} // namespace

class PolylineTest : public MapRenderTest {
protected:
    double unitsPerPixel() { return 1.25 / MapCamera::instance()->displayed()->getScale(); }
    PolylineOverlay* registered(RouteLine* points) {
        PolylineOverlay* line = PolylineOverlay::create();
        line->setPoints(points);
        line->setVisible(true);
        MapViewEntryManager::instance()->registerEntry(line);
        line->setNeedsLayout();
        return line;
    }
};

TEST_F(PolylineTest, GeometryAndBatches) {
    struct Case {
        int segments;
        std::vector<int32_t> strips;
    } cases[] = {
        {0, {}},       // one point: nothing built or drawn
        {10, {40}},    // exactly one batch
        {11, {40, 4}}, // a full batch, then the rest
        {25, {40, 40, 20}},
    };
    for (const Case& c : cases) {
        PolylineOverlay* line = registered(zigzag(centre(), c.segments, unitsPerPixel()));
        EXPECT_EQ(line->geometry()->offsets().size(), static_cast<size_t>(4 * c.segments));
        line->draw(_graphics);
        EXPECT_EQ(line->geometry()->lastStrips(), c.strips) << c.segments << " segments";
    }
}

TEST_F(PolylineTest, AVerticalSegmentIsOffsetSideways) {
    RouteLine* points = RouteLine::create();
    CoordPoint c = centre();
    points->append(c);
    points->append(CoordPoint(c.x, c.y + 100, kCoordSystemWcong));
    PolylineOverlay* line = registered(points);
    const std::vector<Coordinate>& o = line->geometry()->offsets();
    ASSERT_EQ(o.size(), 4u);
    EXPECT_NEAR(o[0].x, -4, 1e-5);
    EXPECT_NEAR(o[0].y, 0, 1e-5);
    EXPECT_NEAR(o[1].x, 4, 1e-5);
    EXPECT_NEAR(o[1].y, 0, 1e-5);
}

TEST_F(PolylineTest, EightPixelsThickAtEveryZoomAndFollowsAPan) {
    // A level line across the view through the centre.
    RouteLine* points = RouteLine::create();
    CoordPoint c = centre();
    double far = 1000 * unitsPerPixel();
    points->append(CoordPoint(c.x - far, c.y, kCoordSystemWcong));
    points->append(CoordPoint(c.x + far, c.y, kCoordSystemWcong));
    registered(points);
    auto thicknessAt = [&](int x, int* lowest) {
        int n = 0;
        *lowest = -1;
        for (int y = 0; y < kHeight; ++y) {
            if (isLine(pixel(x, y))) {
                if (*lowest < 0) {
                    *lowest = y;
                }
                ++n;
            }
        }
        return n;
    };
    int lowest = 0;
    for (float scale : {1.0f, 0.25f, 4.0f}) {
        MapCamera::instance()->displayed()->setScale(scale);
        drawEntries();
        EXPECT_EQ(thicknessAt(60, &lowest), 8) << "scale " << scale;
        EXPECT_EQ(thicknessAt(200, &lowest), 8) << "scale " << scale;
    }
    int before = 0;
    thicknessAt(100, &before);
    // The map moves 20 pixels up: so does the line.
    MapCamera::instance()->displayed()->setCenter(
        CoordPoint(c.x, c.y - 20 * 1.25 / MapCamera::instance()->displayed()->getScale(), kCoordSystemWcong));
    drawEntries();
    int after = 0;
    EXPECT_EQ(thicknessAt(100, &after), 8);
    EXPECT_EQ(after, before + 20);
}

TEST_F(PolylineTest, HideDropsTheDrawingButNotTheRoutesPoints) {
    RouteLine* route = zigzag(centre(), 4, unitsPerPixel());
    PolylineOverlay* line = registered(route);
    line->hide();
    EXPECT_EQ(route->count(), 5); // the route model still has its line
    EXPECT_TRUE(line->geometry()->offsets().empty());
    EXPECT_TRUE(line->isVisible());
    line->setNeedsLayout(); // a later layout builds nothing until new points arrive
    EXPECT_TRUE(line->geometry()->offsets().empty());
    drawEntries(0, 0, 255);
    EXPECT_TRUE(rgbNear(pixel(kWidth / 2, kHeight / 2), 0, 0, 255));
    line->setPoints(route);
    line->setNeedsLayout();
    EXPECT_EQ(line->geometry()->offsets().size(), 16u);
}
