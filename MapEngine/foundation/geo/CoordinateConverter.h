// Conversions between the service's plane (cong), the map's plane (wcong), a caller-placed transverse
// Mercator plane (tm) and geographic WGS84 degrees, over the WGS84 and Bessel 1841 ellipsoids.
//
// Public conversions take and answer records with the longitude (or easting) in x and the latitude (or
// northing) in y. The basic steps take separate doubles, latitude or northing first, and answer in that
// order too (tmForward answers northing, easting).
#pragma once

#include <cstdint>

// One point as it travels between conversion steps.
struct CoordRecord {
    double x = 0;
    double y = 0;
    double z = 0;
    int32_t tag = 1; // the source system's id on input; every answer carries 1
};

class CoordinateConverter {
public:
    CoordinateConverter();
    virtual ~CoordinateConverter();

    virtual CoordRecord congToWgs84(const CoordRecord& p);
    virtual CoordRecord wgs84ToCong(const CoordRecord& p);
    virtual CoordRecord congToBessel(const CoordRecord& p);
    virtual CoordRecord besselToCong(const CoordRecord& p);
    virtual CoordRecord wgs84ToBessel(const CoordRecord& p);
    virtual CoordRecord besselToWgs84(const CoordRecord& p);
    virtual CoordRecord wcongToWgs84(const CoordRecord& p);
    virtual CoordRecord wgs84ToWcong(const CoordRecord& p);
    virtual CoordRecord wcongToCong(const CoordRecord& p);
    virtual CoordRecord congToWcong(const CoordRecord& p);
    virtual CoordRecord wcongToTm(const CoordRecord& p, double lon0, double lat0);
    virtual CoordRecord tmToWcong(const CoordRecord& p, double lon0, double lat0);
    virtual CoordRecord besselToTm(const CoordRecord& p, double lon0, double lat0);
    virtual CoordRecord tmToBessel(const CoordRecord& p, double lon0, double lat0);

    // Rotations in arc seconds and the scale change in parts per million; form 1.0 selects the plain
    // shift, any other value the scaled (Helmert) form.
    virtual void setDatumShift(double dx, double dy, double dz, double rx, double ry, double rz, double ds,
                               double form);
    virtual CoordRecord shiftForward(double x, double y, double z);
    virtual CoordRecord shiftInverse(double x, double y, double z);
    virtual CoordRecord shiftForwardScaled(double x, double y, double z);
    virtual CoordRecord shiftInverseScaled(double x, double y, double z);

    virtual CoordRecord wgs84ToEllipsoid(double lat, double lon, double h, double a, double f);
    virtual CoordRecord wgs84ToGeocentric(double lat, double lon, double h);
    virtual CoordRecord geocentricToWgs84(double x, double y, double z);
    virtual CoordRecord ellipsoidToWgs84(double lat, double lon, double h, double a, double f);
    virtual CoordRecord geodeticToGeocentric(double lat, double lon, double h, double a, double f);
    virtual CoordRecord geocentricToGeodetic(double x, double y, double z, double a, double f);
    virtual CoordRecord tmForward(double lat, double lon, double a, double f, double falseNorthing,
                                  double falseEasting, double scale, double lat0, double lon0);
    virtual CoordRecord tmInverse(double northing, double easting, double a, double f, double falseNorthing,
                                  double falseEasting, double scale, double lat0, double lon0);

private:
    double _wgs84A;
    double _wgs84F;
    double _besselA;
    double _besselF;
    double _planeScale;
    double _defaultDx, _defaultDy, _defaultDz;
    double _defaultRx, _defaultRy, _defaultRz;
    double _defaultDs;
    double _defaultForm;
    double _falseNorthing;
    double _falseEasting;
    double _dx, _dy, _dz;
    double _rx, _ry, _rz;
    double _ds;
    double _form;

    void useDefaultDatumShift();
};

// A new converter with the program's constants; the caller deletes it.
CoordinateConverter* createCoordinateConverter();

// Between cong values and Bessel-plane metres, moving the four outlying areas. Direction 0: cong to
// metres; direction 1: metres (x easting, y northing) to cong, truncated toward zero.
CoordRecord congPlaneMapping(double x, double y, int direction);
