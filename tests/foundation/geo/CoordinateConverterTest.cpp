// The converter against its reference values: integer results exact, round trips within tolerance.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <thread>

#include "foundation/geo/CoordinateConverter.h"

namespace {

CoordRecord rec(double x, double y) {
    CoordRecord r;
    r.x = x;
    r.y = y;
    return r;
}

class ConverterTest : public ::testing::Test {
protected:
    std::unique_ptr<CoordinateConverter> c{createCoordinateConverter()};
};

} // namespace

// The area tables are built on the first mapping; two threads mapping for the first time at once
// must both see complete tables.
TEST(CongPlaneMapping, FirstUseFromTwoThreadsAgrees) {
    CoordRecord a, b;
    std::thread t1([&] { a = congPlaneMapping(630000, 420000, 1); });
    std::thread t2([&] { b = congPlaneMapping(630000, 420000, 1); });
    t1.join();
    t2.join();
    EXPECT_EQ(a.x, 1213155.0);
    EXPECT_EQ(b.x, 1213155.0);
    EXPECT_EQ(a.y, b.y);
}

TEST_F(ConverterTest, WcongOriginAndItsInverse) {
    CoordRecord w = c->wgs84ToWcong(rec(127.0, 38.0));
    EXPECT_EQ(w.x, 500000.0);
    EXPECT_EQ(w.y, 1250000.0);
    EXPECT_EQ(w.z, 0.0);
    EXPECT_EQ(w.tag, 1);
    CoordRecord g = c->wcongToWgs84(rec(500000, 1250000));
    EXPECT_NEAR(g.x, 127.0, 1e-9);
    EXPECT_NEAR(g.y, 38.0, 1e-9);
}

TEST_F(ConverterTest, CongOriginLiesInNoOutlyingArea) {
    CoordRecord p = c->besselToCong(rec(127.00289027777778, 38.0));
    EXPECT_EQ(p.x, 500000.0);
    EXPECT_EQ(p.y, 1250000.0);
}

TEST_F(ConverterTest, PlanesOfOnePointAndTheRoundTrip) {
    CoordRecord w = c->wgs84ToWcong(rec(127.0, 37.5));
    EXPECT_EQ(w.x, 500000.0);
    EXPECT_EQ(w.y, 1111260.0);
    CoordRecord cong = c->wgs84ToCong(rec(127.0, 37.5));
    EXPECT_EQ(cong.x, 499826.0);
    EXPECT_EQ(cong.y, 1110497.0);
    CoordRecord back = c->congToWgs84(cong);
    EXPECT_NEAR(back.x, 127.0, 1e-5);
    EXPECT_NEAR(back.y, 37.5, 1e-5);
}

TEST_F(ConverterTest, DatumShiftMovesEastAndSouthAndBack) {
    CoordRecord b = c->wgs84ToBessel(rec(127.0, 37.5));
    // Metres per degree at 37.5 degrees north, near enough for "about".
    double east = (b.x - 127.0) * 111320.0 * std::cos(37.5 * M_PI / 180.0);
    double north = (b.y - 37.5) * 110950.0;
    EXPECT_NEAR(east, 185.0, 5.0);
    EXPECT_NEAR(north, -311.0, 5.0);
    CoordRecord w = c->besselToWgs84(b);
    EXPECT_NEAR(w.x, 127.0, 1e-7);
    EXPECT_NEAR(w.y, 37.5, 1e-7);
}

TEST_F(ConverterTest, WcongAndCongRoundTrip) {
    CoordRecord cong = c->wcongToCong(rec(500000, 1111260));
    CoordRecord w = c->congToWcong(cong);
    EXPECT_NEAR(w.x, 500000.0, 1.0);
    EXPECT_NEAR(w.y, 1111260.0, 1.0);
}

TEST(CongPlaneMapping, OutlyingAreasAndTruncation) {
    struct Case {
        double x, y;
        int direction;
        double ex, ey;
    } cases[] = {
        {150000, 0, 1, 375000, 125000},                                          // area 1
        {375000, 125000, 0, 150000, 0},                                          // and back
        {630000, 420000, 1, 1213155, 1055403},                                   // area 3
        {1213155, 1055403, 0, 630000, 420000.2}, {112500, -50000, 1, 281250, 0}, // on area 1's bound: inside
        {-100, 300000, 1, -249, 750000}, // no area; -249.5 is truncated toward zero
        {-100, 300000, 0, -40, 120000},  // no area, no rounding
    };
    for (const Case& k : cases) {
        CoordRecord r = congPlaneMapping(k.x, k.y, k.direction);
        EXPECT_NEAR(r.x, k.ex, 1e-6) << k.x << "," << k.y << " dir " << k.direction;
        EXPECT_NEAR(r.y, k.ey, 1e-6) << k.x << "," << k.y << " dir " << k.direction;
        EXPECT_EQ(r.z, 0.0);
        EXPECT_EQ(r.tag, 1);
    }
}

TEST_F(ConverterTest, LongitudesComeOutBetweenZeroAnd360) {
    CoordRecord g = c->wgs84ToGeocentric(20.0, -120.0, 0.0);
    CoordRecord back = c->geocentricToWgs84(g.x, g.y, g.z);
    EXPECT_NEAR(back.x, 20.0, 1e-9);
    EXPECT_NEAR(back.y, 240.0, 1e-9);
    // On the X = 0 plane: 90 for positive Y, 270 for negative Y.
    EXPECT_NEAR(c->geocentricToWgs84(0.0, 6378137.0, 0.0).y, 90.0, 1e-9);
    EXPECT_NEAR(c->geocentricToWgs84(0.0, -6378137.0, 0.0).y, 270.0, 1e-9);
}

TEST_F(ConverterTest, TmDefaultOrigin) {
    CoordRecord w = rec(500000, 1250000);
    // lon0 <= 0 puts the origin at (127, 38), whatever lat0 says.
    CoordRecord a = c->wcongToTm(w, 0.0, 12.0);
    CoordRecord b = c->wcongToTm(w, 127.0, 38.0);
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    // tmToWcong keeps lon0 = 0 as given: the meridian 10.405" east of Greenwich.
    std::unique_ptr<CoordinateConverter> other(createCoordinateConverter());
    CoordRecord t = c->tmToWcong(rec(200000, 500000), 0.0, 38.0);
    CoordRecord g = other->besselToWgs84(other->tmToBessel(rec(200000, 500000), 0.0, 38.0));
    EXPECT_NEAR(other->tmToBessel(rec(200000, 500000), 0.0, 38.0).x, 0.0028902777777777776, 1e-9);
    CoordRecord expected = other->wgs84ToWcong(g);
    EXPECT_EQ(t.x, expected.x);
    EXPECT_EQ(t.y, expected.y);
    // And the tm plane round-trips at a caller's origin.
    CoordRecord tm = c->besselToTm(rec(128.0, 36.0), 127.5, 37.0);
    CoordRecord bessel = c->tmToBessel(tm, 127.5, 37.0);
    EXPECT_NEAR(bessel.x, 128.0, 1e-8);
    EXPECT_NEAR(bessel.y, 36.0, 1e-8);
}

TEST_F(ConverterTest, ScaledShiftFormInvertsItself) {
    c->setDatumShift(115.8, -474.99, -674.11, 1.16, -2.31, -1.63, -6.43, 2.0);
    CoordRecord g = c->wgs84ToGeocentric(37.5, 127.0, 0.0);
    CoordRecord s = c->shiftForwardScaled(g.x, g.y, g.z);
    CoordRecord back = c->shiftInverseScaled(s.x, s.y, s.z);
    EXPECT_NEAR(back.x, g.x, 1e-3);
    EXPECT_NEAR(back.y, g.y, 1e-3);
    EXPECT_NEAR(back.z, g.z, 1e-3);
    // An inverse flattening is taken as such.
    CoordRecord f = c->geodeticToGeocentric(37.5, 127.0, 0.0, 6378137.0, 298.2572236);
    CoordRecord d = c->geodeticToGeocentric(37.5, 127.0, 0.0, 6378137.0, 1.0 / 298.2572236);
    EXPECT_DOUBLE_EQ(f.x, d.x);
    EXPECT_DOUBLE_EQ(f.z, d.z);
}
