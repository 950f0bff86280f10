// Coordinate points across systems, bounds and rectangles.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/geo/CoordPoint.h"
#include "foundation/geo/CoordinateConverter.h"
#include "foundation/geo/Geometry.h"
#include "platform/console.h"

namespace {

template <class F> std::string captured(F body) {
    platform::beginConsoleCapture();
    body();
    return platform::endConsoleCapture();
}

void expectPoint(const CoordPoint& p, int32_t system, float x, float y) {
    EXPECT_EQ(p.system, system);
    EXPECT_FLOAT_EQ(p.x, x);
    EXPECT_FLOAT_EQ(p.y, y);
}

} // namespace

TEST(CoordPointTest, ConversionsCopyConvertOrFailNamingBothSystems) {
    std::unique_ptr<CoordinateConverter> c(createCoordinateConverter());
    CoordRecord viaConverter = c->congToWcong(CoordRecord{0, 0, 0, 1});
    std::string log =
        captured([&] { expectPoint(CoordPoint(0, 0, 1).toWcong(), 2, viaConverter.x, viaConverter.y); });
    EXPECT_EQ(log, "");

    expectPoint(CoordPoint(5, 6, 2).toWcong(), 2, 5, 6);

    log = captured([] { expectPoint(CoordPoint(1, 1, 3).toWcong(), 2, -1e7f, -1e7f); });
    EXPECT_EQ(log, "ERROR:cannot convert tm => wcong\n");

    log = captured([] { EXPECT_TRUE(CoordPoint(37.5, 127.0, 4).toCong().isInvalid()); });
    EXPECT_EQ(log, "ERROR:cannot convert wgs84 => cong\n");

    log = captured([] { expectPoint(CoordPoint(37.5, 127.0, 4).toWgs84(), 4, -1e7f, -1e7f); });
    EXPECT_EQ(log, "ERROR:cannot convert wgs84 => wgs84\n");

    log = captured([] { EXPECT_TRUE(CoordPoint(1, 2, 1).toCongFromWgs84().isInvalid()); });
    EXPECT_EQ(log, "ERROR:cannot convert cong => cong\n");

    // An invalid source gives the target's invalid point silently.
    log = captured([] {
        expectPoint(CoordPoint::invalid(2).toCong(), 1, -1e7f, -1e7f);
        expectPoint(CoordPoint::invalid(3).toWgs84(), 4, -1e7f, -1e7f);
    });
    EXPECT_EQ(log, "");
}

TEST(CoordPointTest, Wgs84PointsHoldTheLatitudeInX) {
    std::unique_ptr<CoordinateConverter> c(createCoordinateConverter());
    // The converter is handed (longitude, latitude) and answers in system 1.
    CoordRecord expected = c->wgs84ToCong(CoordRecord{127.0, 37.5, 0, 4});
    expectPoint(CoordPoint(37.5, 127.0, 4).toCongFromWgs84(), 1, expected.x, expected.y);
    EXPECT_FLOAT_EQ(expected.x, 499826.0f);

    // A wcong point whose converter answer is (127.0, 37.5) comes back as latitude 37.5, longitude 127.
    CoordRecord w = c->wgs84ToWcong(CoordRecord{127.0, 37.5, 0, 4});
    CoordPoint g = CoordPoint(w.x, w.y, 2).toWgs84();
    EXPECT_EQ(g.system, 4);
    EXPECT_NEAR(g.x, 37.5, 1e-4);
    EXPECT_NEAR(g.y, 127.0, 1e-4);

    EXPECT_TRUE(CoordPoint(-1e7, -1e7, 4).isInvalid());
    EXPECT_FALSE(CoordPoint(-1e7, 0, 1).isInvalid());
    expectPoint(CoordPoint(1, 2, 1).add(CoordPoint(3, 4, 1)), 2, 4, 6);
    EXPECT_STREQ(coordinateSystemName(7), L"unknown");
    EXPECT_STREQ(coordinateSystemName(2), L"wcong");
}

TEST(CoordBoundsTest, Intersections) {
    auto b = [](float x0, float y0, float x1, float y1, int32_t s0 = 2) {
        return CoordBounds(CoordPoint(x0, y0, s0), CoordPoint(x1, y1, 2));
    };
    struct Case {
        CoordBounds a, other, expected;
        const char* log;
    } cases[] = {
        {b(0, 0, 10, 10), b(5, 5, 20, 20), b(5, 5, 10, 10), ""},
        {b(0, 0, 1, 1), b(2, 2, 3, 3), CoordBounds::empty(), ""},
        {b(0, 0, 10, 10, 1), b(5, 5, 20, 20), CoordBounds::empty(), "ERROR:coord type mismatch!!\n"},
        {b(3, 3, 3, 3), b(0, 0, 10, 10), CoordBounds::empty(), ""}, // degenerate
        {b(0, 0, 10, 10, 1), b(0, 0, 5, 5, 1), b(0, 0, 5, 5), ""},  // answered in system 2
        {b(0, 0, 10, 10), b(10, 0, 20, 10), b(10, 0, 10, 10), ""},  // touching edges
    };
    for (const Case& k : cases) {
        CoordBounds r;
        std::string log = captured([&] { r = k.a.intersect(k.other); });
        EXPECT_TRUE(r.equals(k.expected)) << r.min.x << "," << r.min.y << " " << r.max.x << "," << r.max.y;
        EXPECT_EQ(log, k.log);
    }
    CoordBounds fresh;
    expectPoint(fresh.min, 2, 0, 0);
}

TEST(RectTest, ContainsUnionIntersection) {
    std::string log = captured([] {
        Rect r(0, 0, 10, 10);
        EXPECT_TRUE(r.contains(FloatPair(0, 0)));
        EXPECT_TRUE(r.contains(FloatPair(9.9f, 9.9f)));
        EXPECT_FALSE(r.contains(FloatPair(10, 5)));
        EXPECT_FALSE(Rect(0, 0, 0, 10).contains(FloatPair(0, 5)));
    });
    EXPECT_EQ(log, "");
    log = captured([] { EXPECT_TRUE(Rect(10, 10, -10, -10).contains(FloatPair(0, 0))); });
    EXPECT_EQ(log, "WARN :not nomalizied\n");

    struct Case {
        Rect a, b, unionExpected, intersectionExpected;
        bool intersectionEmpty;
    } cases[] = {
        {Rect::emptyRect(), Rect(1, 2, 3, 4), Rect(1, 2, 3, 4), Rect::emptyRect(), true},
        {Rect(0, 0, 10, 10), Rect(10, 0, 5, 5), Rect(0, 0, 15, 10), Rect(10, 0, 0, 5), true},
        {Rect(0, 0, 10, 10), Rect(11, 0, 5, 5), Rect(0, 0, 16, 10), Rect::emptyRect(), true},
        {Rect(0, 0, 10, 10), Rect(5, 5, 10, 10), Rect(0, 0, 15, 15), Rect(5, 5, 5, 5), false},
        {Rect(1, 1, 2, 2), Rect(0, 0, 0, 0), Rect(1, 1, 2, 2), Rect::emptyRect(), true},
    };
    for (const Case& k : cases) {
        Rect u = k.a.unionWith(k.b);
        Rect i = k.a.intersection(k.b);
        EXPECT_TRUE(u.equals(k.unionExpected))
            << u.x() << "," << u.y() << " " << u.width() << "x" << u.height();
        EXPECT_TRUE(i.equals(k.intersectionExpected))
            << i.x() << "," << i.y() << " " << i.width() << "x" << i.height();
        EXPECT_EQ(i.isEmpty(), k.intersectionEmpty);
    }

    Rect r(1, 2, 4, 6, 2);
    EXPECT_FLOAT_EQ(r.centerX(), 3);
    EXPECT_FLOAT_EQ(r.centerY(), 5);
    EXPECT_EQ(r.offsetY(1).origin().system, 1); // derived rectangles are in the default system
    EXPECT_TRUE(r.offsetY(1).equals(Rect(1, 3, 4, 6)));
    EXPECT_TRUE(r.expandHeight(2).equals(Rect(1, 2, 4, 8)));
    EXPECT_TRUE(Rect::zeroRect().isEmpty());
    EXPECT_FLOAT_EQ(Coordinate::undefined().x, -1e8f);
    EXPECT_EQ(r.retainCount(), 1);
}
