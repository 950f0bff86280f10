#include "foundation/geo/CoordinateConverter.h"

#include <cmath>

#include "foundation/core/MathUtils.h"

namespace {

const double kDegToRad = std::atan(1.0) / 45.0;
const double kRadToDeg = 1.0 / kDegToRad;
const double kArcSecond = kDegToRad * 0.0002777777777777778;

// The cong plane's central meridian: 127 degrees and 10.405 arc seconds east.
const double kCongMeridian = 127.00289027777778;
const double kTmMeridianShift = 0.0028902777777777776;
const double kOriginLatitude = 38.0;
const double kWcongMeridian = 127.0;

// Ellipsoid quantities derived from (a, f); a flattening above 1 is an inverse flattening.
struct Ellipsoid {
    double a, b, e2, ep2;
    Ellipsoid(double axis, double flattening) {
        if (flattening > 1.0) {
            flattening = 1.0 / flattening;
        }
        a = axis;
        b = axis * (1.0 - flattening);
        e2 = (a * a - b * b) / (a * a);
        ep2 = (a * a - b * b) / (b * b);
    }
};

struct MeridianArc {
    double a1, b1, c1, d1, e1;
    explicit MeridianArc(const Ellipsoid& el) {
        double n = (el.a - el.b) / (el.a + el.b);
        double n2 = n * n, n3 = n2 * n, n4 = n3 * n, n5 = n4 * n;
        a1 = el.a * (1.0 - n + 5.0 / 4.0 * (n2 - n3) + 81.0 / 64.0 * (n4 - n5));
        b1 = 3.0 / 2.0 * el.a * (n - n2 + 7.0 / 8.0 * (n3 - n4) + 55.0 / 64.0 * n5);
        c1 = 15.0 / 16.0 * el.a * (n2 - n3 + 3.0 / 4.0 * (n4 - n5));
        d1 = 35.0 / 48.0 * el.a * (n3 - n4 + 11.0 / 16.0 * n5);
        e1 = 315.0 / 512.0 * el.a * (n4 - n5);
    }
    double operator()(double phi) const {
        return a1 * phi - b1 * std::sin(2.0 * phi) + c1 * std::sin(4.0 * phi) - d1 * std::sin(6.0 * phi) +
               e1 * std::sin(8.0 * phi);
    }
};

CoordRecord record(double x, double y, double z = 0.0) {
    CoordRecord r;
    r.x = x;
    r.y = y;
    r.z = z;
    r.tag = 1;
    return r;
}

// Outlying areas in Bessel-plane metres: origin, width, height; and each area's offset towards the
// mainland in whole metres.
struct CongArea {
    double x, y, width, height;
    bool holds(double px, double py) const {
        return px >= x && px <= x + width && py >= y && py <= y + height;
    }
};
struct CongOffset {
    int32_t dx, dy;
};

const int kAreaCount = 4;
const CongOffset kOffsets[kAreaCount] = {{0, 50000}, {-70378, -136}, {-144738, 2161}, {23510, -111}};

// The areas where they are, and moved by their offsets.
struct CongAreaTables {
    CongArea areas[kAreaCount];
    CongArea moved[kAreaCount];
};

CongAreaTables buildCongAreaTables() {
    // easting from, easting to, northing from, northing to
    static const double bounds[kAreaCount][4] = {{112500, 200000, -50000, 8600},
                                                 {532500, 557500, 437500, 462500},
                                                 {625000, 650000, 412500, 437500},
                                                 {-12500, 5000, 462500, 512500}};
    CongAreaTables tables{};
    for (int i = 0; i < kAreaCount; ++i) {
        CongArea area{bounds[i][0], bounds[i][2], bounds[i][1] - bounds[i][0], bounds[i][3] - bounds[i][2]};
        tables.areas[i] = area;
        area.x += kOffsets[i].dx;
        area.y += kOffsets[i].dy;
        tables.moved[i] = area;
    }
    return tables;
}

} // namespace

CoordRecord congPlaneMapping(double x, double y, int direction) {
    // Built once on first use; a second thread waits for them rather than read half-built tables.
    static const CongAreaTables tables = buildCongAreaTables();
    if (direction == 0) {
        double px = x * 0.4, py = y * 0.4;
        for (int i = 0; i < kAreaCount; ++i) {
            if (tables.moved[i].holds(px, py)) {
                return record(px - kOffsets[i].dx, py - kOffsets[i].dy);
            }
        }
        return record(px, py);
    }
    double dx = 0, dy = 0;
    for (int i = 0; i < kAreaCount; ++i) {
        if (tables.areas[i].holds(x, y)) {
            dx = kOffsets[i].dx;
            dy = kOffsets[i].dy;
            break;
        }
    }
    return record(std::trunc((x + dx) * 2.5 + 0.5), std::trunc((y + dy) * 2.5 + 0.5));
}

CoordinateConverter* createCoordinateConverter() {
    return new CoordinateConverter();
}

CoordinateConverter::CoordinateConverter()
    : _wgs84A(6378137.0), _wgs84F(0.003352810664), _besselA(6377397.155), _besselF(0.003342773179),
      _planeScale(1.0), _defaultDx(115.8), _defaultDy(-474.99), _defaultDz(-674.11), _defaultRx(1.16),
      _defaultRy(-2.31), _defaultRz(-1.63), _defaultDs(-6.43), _defaultForm(1.0), _falseNorthing(500000.0),
      _falseEasting(200000.0), _dx(0), _dy(0), _dz(0), _rx(0), _ry(0), _rz(0), _ds(0), _form(0) {}

CoordinateConverter::~CoordinateConverter() = default;

void CoordinateConverter::useDefaultDatumShift() {
    setDatumShift(_defaultDx, _defaultDy, _defaultDz, _defaultRx, _defaultRy, _defaultRz, _defaultDs,
                  _defaultForm);
}

// ---- public conversions --------------------------------------------------------------------------------

CoordRecord CoordinateConverter::congToBessel(const CoordRecord& p) {
    CoordRecord m = congPlaneMapping(p.x, p.y, 0);
    CoordRecord g = tmInverse(m.y, m.x, _besselA, _besselF, _falseNorthing, _falseEasting, _planeScale,
                              kOriginLatitude, kCongMeridian);
    return record(g.y, g.x);
}

CoordRecord CoordinateConverter::besselToCong(const CoordRecord& p) {
    CoordRecord t = tmForward(p.y, p.x, _besselA, _besselF, _falseNorthing, _falseEasting, _planeScale,
                              kOriginLatitude, kCongMeridian);
    return congPlaneMapping(t.y, t.x, 1);
}

CoordRecord CoordinateConverter::wgs84ToBessel(const CoordRecord& p) {
    useDefaultDatumShift();
    CoordRecord g = wgs84ToEllipsoid(p.y, p.x, 0.0, _besselA, _besselF);
    return record(g.y, g.x);
}

CoordRecord CoordinateConverter::besselToWgs84(const CoordRecord& p) {
    useDefaultDatumShift();
    CoordRecord g = ellipsoidToWgs84(p.y, p.x, 0.0, _besselA, _besselF);
    return record(g.y, g.x);
}

CoordRecord CoordinateConverter::wcongToWgs84(const CoordRecord& p) {
    CoordRecord g = tmInverse(p.y * 0.4, p.x * 0.4, _wgs84A, _wgs84F, _falseNorthing, _falseEasting,
                              _planeScale, kOriginLatitude, kWcongMeridian);
    return record(g.y, g.x);
}

CoordRecord CoordinateConverter::wgs84ToWcong(const CoordRecord& p) {
    CoordRecord t = tmForward(p.y, p.x, _wgs84A, _wgs84F, _falseNorthing, _falseEasting, _planeScale,
                              kOriginLatitude, kWcongMeridian);
    return record(roundHalfAway(t.y * 2.5), roundHalfAway(t.x * 2.5));
}

CoordRecord CoordinateConverter::congToWgs84(const CoordRecord& p) {
    return besselToWgs84(congToBessel(p));
}

CoordRecord CoordinateConverter::wgs84ToCong(const CoordRecord& p) {
    return besselToCong(wgs84ToBessel(p));
}

CoordRecord CoordinateConverter::wcongToCong(const CoordRecord& p) {
    return besselToCong(wgs84ToBessel(wcongToWgs84(p)));
}

CoordRecord CoordinateConverter::congToWcong(const CoordRecord& p) {
    return wgs84ToWcong(besselToWgs84(congToBessel(p)));
}

CoordRecord CoordinateConverter::besselToTm(const CoordRecord& p, double lon0, double lat0) {
    CoordRecord t = tmForward(p.y, p.x, _besselA, _besselF, _falseNorthing, _falseEasting, _planeScale, lat0,
                              lon0 + kTmMeridianShift);
    return record(t.y, t.x);
}

CoordRecord CoordinateConverter::tmToBessel(const CoordRecord& p, double lon0, double lat0) {
    CoordRecord g = tmInverse(p.y, p.x, _besselA, _besselF, _falseNorthing, _falseEasting, _planeScale, lat0,
                              lon0 + kTmMeridianShift);
    return record(g.y, g.x);
}

CoordRecord CoordinateConverter::wcongToTm(const CoordRecord& p, double lon0, double lat0) {
    if (lon0 <= 0) {
        lon0 = kWcongMeridian;
        lat0 = kOriginLatitude;
    }
    return besselToTm(wgs84ToBessel(wcongToWgs84(p)), lon0, lat0);
}

CoordRecord CoordinateConverter::tmToWcong(const CoordRecord& p, double lon0, double lat0) {
    return wgs84ToWcong(besselToWgs84(tmToBessel(p, lon0, lat0)));
}

// ---- datum shift ---------------------------------------------------------------------------------------

void CoordinateConverter::setDatumShift(double dx, double dy, double dz, double rx, double ry, double rz,
                                        double ds, double form) {
    _dx = dx;
    _dy = dy;
    _dz = dz;
    _rx = rx * kArcSecond;
    _ry = ry * kArcSecond;
    _rz = rz * kArcSecond;
    _ds = ds * 1e-6;
    _form = form;
}

CoordRecord CoordinateConverter::shiftForward(double x, double y, double z) {
    double s = 1.0 + _ds;
    return record(x + _dx + s * (_rz * y - _ry * z), y + _dy + s * (_rx * z - _rz * x),
                  z + _dz + s * (_ry * x - _rx * y));
}

CoordRecord CoordinateConverter::shiftInverse(double x, double y, double z) {
    double s = 1.0 + _ds;
    double u = s * (x - _dx), v = s * (y - _dy), w = s * (z - _dz);
    return record((u - _rz * v + _ry * w) / s, (_rz * u + v - _rx * w) / s, (_rx * v - _ry * u + w) / s);
}

CoordRecord CoordinateConverter::shiftForwardScaled(double x, double y, double z) {
    double s = 1.0 + _ds;
    return record(_dx + s * (x + _rz * y - _ry * z), _dy + s * (y + _rx * z - _rz * x),
                  _dz + s * (z + _ry * x - _rx * y));
}

CoordRecord CoordinateConverter::shiftInverseScaled(double x, double y, double z) {
    double s = 1.0 + _ds;
    double u = x - _dx, v = y - _dy, w = z - _dz;
    return record((u - _rz * v + _ry * w) / s, (_rz * u + v - _rx * w) / s, (_rx * v - _ry * u + w) / s);
}

// ---- ellipsoids ----------------------------------------------------------------------------------------

CoordRecord CoordinateConverter::wgs84ToEllipsoid(double lat, double lon, double h, double a, double f) {
    CoordRecord g = wgs84ToGeocentric(lat, lon, h);
    CoordRecord s = _form == 1.0 ? shiftForward(g.x, g.y, g.z) : shiftForwardScaled(g.x, g.y, g.z);
    return geocentricToGeodetic(s.x, s.y, s.z, a, f);
}

CoordRecord CoordinateConverter::wgs84ToGeocentric(double lat, double lon, double h) {
    return geodeticToGeocentric(lat, lon, h, _wgs84A, _wgs84F);
}

CoordRecord CoordinateConverter::geocentricToWgs84(double x, double y, double z) {
    return geocentricToGeodetic(x, y, z, _wgs84A, _wgs84F);
}

CoordRecord CoordinateConverter::ellipsoidToWgs84(double lat, double lon, double h, double a, double f) {
    CoordRecord g = geodeticToGeocentric(lat, lon, h, a, f);
    CoordRecord s = _form == 1.0 ? shiftInverse(g.x, g.y, g.z) : shiftInverseScaled(g.x, g.y, g.z);
    return geocentricToWgs84(s.x, s.y, s.z);
}

CoordRecord CoordinateConverter::geodeticToGeocentric(double lat, double lon, double h, double a, double f) {
    Ellipsoid el(a, f);
    double phi = lat * kDegToRad, lambda = lon * kDegToRad;
    double sinPhi = std::sin(phi);
    double n = el.a / std::sqrt(1.0 - el.e2 * sinPhi * sinPhi);
    double b2a2 = (el.b * el.b) / (el.a * el.a);
    return record((n + h) * std::cos(phi) * std::cos(lambda), (n + h) * std::cos(phi) * std::sin(lambda),
                  (b2a2 * n + h) * sinPhi);
}

CoordRecord CoordinateConverter::geocentricToGeodetic(double x, double y, double z, double a, double f) {
    Ellipsoid el(a, f);
    double b2a2 = (el.b * el.b) / (el.a * el.a);
    double lambda = std::atan(y / x);
    double p = std::sqrt(x * x + y * y);
    double n = el.a, h = 0.0, previous = 0.0, phi = 0.0;
    for (int round = 0; round < 31; ++round) {
        double r = b2a2 * n + h;
        phi = std::atan(z / std::sqrt(r * r - z * z));
        if (std::fabs(phi - previous) < 1e-18) {
            break;
        }
        double sinPhi = std::sin(phi);
        n = el.a / std::sqrt(1.0 - el.e2 * sinPhi * sinPhi);
        h = p / std::cos(phi) - n;
        previous = phi;
    }
    double longitude = lambda * kRadToDeg;
    if (x < 0) {
        longitude += 180.0;
    }
    if (longitude < 0) {
        longitude += 360.0;
    }
    return record(phi * kRadToDeg, longitude);
}

// ---- transverse Mercator -------------------------------------------------------------------------------

CoordRecord CoordinateConverter::tmForward(double lat, double lon, double a, double f, double falseNorthing,
                                           double falseEasting, double k0, double lat0, double lon0) {
    Ellipsoid el(a, f);
    MeridianArc arc(el);
    double phi = lat * kDegToRad, phi0 = lat0 * kDegToRad;
    double dl = lon * kDegToRad - lon0 * kDegToRad;
    double s = std::sin(phi), c = std::cos(phi), t = s / c;
    double n = el.a / std::sqrt(1.0 - el.e2 * s * s);
    double eta = el.ep2 * c * c;
    double t2 = t * t, t4 = t2 * t2, t6 = t4 * t2;
    double eta2 = eta * eta, eta3 = eta2 * eta, eta4 = eta3 * eta;
    double c3 = c * c * c, c5 = c3 * c * c, c7 = c5 * c * c;
    double dl2 = dl * dl, dl3 = dl2 * dl, dl4 = dl3 * dl, dl5 = dl4 * dl, dl6 = dl5 * dl, dl7 = dl6 * dl,
           dl8 = dl7 * dl;

    double northing =
        falseNorthing + k0 * (arc(phi) - arc(phi0)) + dl2 * n * s * c * k0 / 2.0 +
        dl4 * n * s * c3 * k0 * (5.0 - t2 + 9.0 * eta + 4.0 * eta2) / 24.0 +
        dl6 * n * s * c5 * k0 *
            (61.0 - 58.0 * t2 + t4 + 270.0 * eta - 330.0 * t2 * eta + 445.0 * eta2 + 324.0 * eta3 -
             680.0 * t2 * eta2 + 88.0 * eta4 - 600.0 * t2 * eta3 - 192.0 * t2 * eta4) /
            720.0 +
        dl8 * n * s * c7 * k0 * (1385.0 - 3111.0 * t2 + 543.0 * t4 - t6) / 40320.0;
    double easting = falseEasting + dl * n * c * k0 + dl3 * n * c3 * k0 * (1.0 - t2 + eta) / 6.0 +
                     dl5 * n * c5 * k0 *
                         (5.0 - 18.0 * t2 + t4 + 14.0 * eta - 58.0 * t2 * eta + 13.0 * eta2 + 4.0 * eta3 -
                          64.0 * t2 * eta2 - 24.0 * t2 * eta3) /
                         120.0 +
                     dl7 * n * c7 * k0 * (61.0 - 479.0 * t2 + 179.0 * t4 - t6) / 5040.0;
    return record(northing, easting);
}

CoordRecord CoordinateConverter::tmInverse(double northing, double easting, double a, double f,
                                           double falseNorthing, double falseEasting, double k0, double lat0,
                                           double lon0) {
    Ellipsoid el(a, f);
    MeridianArc arc(el);
    auto radius = [&](double phi) {
        double q = std::sqrt(1.0 - el.e2 * std::sin(phi) * std::sin(phi));
        return el.a * (1.0 - el.e2) / (q * q * q);
    };
    double tmd = arc(lat0 * kDegToRad) + (northing - falseNorthing) / k0;
    double phi1 = tmd / radius(0.0);
    for (int i = 0; i < 5; ++i) {
        phi1 = phi1 + (tmd - arc(phi1)) / radius(phi1);
    }

    double sr = radius(phi1);
    double sinPhi1 = std::sin(phi1);
    double sn = el.a / std::sqrt(1.0 - el.e2 * sinPhi1 * sinPhi1);
    double c = std::cos(phi1), t = std::tan(phi1);
    double eta = el.ep2 * c * c;
    double de = easting - falseEasting;
    double t2 = t * t, t4 = t2 * t2, t6 = t4 * t2;
    double eta2 = eta * eta, eta3 = eta2 * eta, eta4 = eta3 * eta;
    double sn3 = sn * sn * sn, sn5 = sn3 * sn * sn, sn7 = sn5 * sn * sn;
    double k2 = k0 * k0, k3 = k2 * k0, k4 = k3 * k0, k5 = k4 * k0, k6 = k5 * k0, k7 = k6 * k0, k8 = k7 * k0;
    double de2 = de * de, de3 = de2 * de, de4 = de3 * de, de5 = de4 * de, de6 = de5 * de, de7 = de6 * de,
           de8 = de7 * de;

    double phi = phi1 - de2 * t / (2.0 * sr * sn * k2) +
                 de4 * t * (5.0 + 3.0 * t2 + eta - 4.0 * eta2 - 9.0 * t2 * eta) / (24.0 * sr * sn3 * k4) -
                 de6 * t *
                     (61.0 + 90.0 * t2 + 46.0 * eta + 45.0 * t4 - 252.0 * t2 * eta - 3.0 * eta2 +
                      100.0 * eta3 - 66.0 * t2 * eta2 - 90.0 * t4 * eta + 88.0 * eta4 + 225.0 * t4 * eta2 +
                      84.0 * t2 * eta3 - 192.0 * t2 * eta4) /
                     (720.0 * sr * sn5 * k6) +
                 de8 * t * (1385.0 + 3633.0 * t2 + 4095.0 * t4 + 1575.0 * t6) / (40320.0 * sr * sn7 * k8);
    double dl = de / (sn * c * k0) - de3 * (1.0 + 2.0 * t2 + eta) / (6.0 * sn3 * c * k3) +
                de5 *
                    (5.0 + 6.0 * eta + 28.0 * t2 - 3.0 * eta2 + 8.0 * t2 * eta + 24.0 * t4 - 4.0 * eta3 +
                     4.0 * t2 * eta2 + 24.0 * t2 * eta3) /
                    (120.0 * sn5 * c * k5) -
                de7 * (61.0 + 662.0 * t2 + 1320.0 * t4 + 720.0 * t6) / (5040.0 * sn7 * c * k7);
    return record(phi * kRadToDeg, (lon0 * kDegToRad + dl) * kRadToDeg);
}
