#include "foundation/geo/CoordPoint.h"

#include <memory>

#include "foundation/core/Log.h"
#include "foundation/geo/CoordinateConverter.h"

int32_t defaultCoordinateSystem() {
    return kCoordSystemCong;
}

const wchar_t* coordinateSystemName(int32_t system) {
    switch (system) {
    case kCoordSystemCong:
        return L"cong";
    case kCoordSystemWcong:
        return L"wcong";
    case kCoordSystemTm:
        return L"tm";
    case kCoordSystemWgs84:
        return L"wgs84";
    default:
        return L"unknown";
    }
}

namespace {

typedef CoordRecord (CoordinateConverter::*Conversion)(const CoordRecord&);

// Hands the point to one conversion of a converter made for this call alone. WGS84 points travel
// longitude first in the converter's records, so they are exchanged on the way in and out.
CoordPoint convert(const CoordPoint& point, Conversion conversion, int32_t target) {
    CoordRecord in;
    if (point.system == kCoordSystemWgs84) {
        in.x = point.y;
        in.y = point.x;
    } else {
        in.x = point.x;
        in.y = point.y;
    }
    in.z = 0;
    in.tag = point.system;
    std::unique_ptr<CoordinateConverter> converter(createCoordinateConverter());
    CoordRecord out = ((*converter).*conversion)(in);
    if (target == kCoordSystemWgs84) {
        return CoordPoint::exchanged(out.x, out.y, target);
    }
    return CoordPoint(out.x, out.y, target);
}

CoordPoint cannotConvert(const CoordPoint& point, int32_t target) {
    logError(L"cannot convert %s => %s", coordinateSystemName(point.system), coordinateSystemName(target));
    return CoordPoint::invalid(target);
}

} // namespace

CoordPoint CoordPoint::toCong() const {
    if (system == kCoordSystemCong) {
        return *this;
    }
    if (isInvalid()) {
        return invalid(kCoordSystemCong);
    }
    if (system == kCoordSystemWcong) {
        return convert(*this, &CoordinateConverter::wcongToCong, kCoordSystemCong);
    }
    return cannotConvert(*this, kCoordSystemCong);
}

CoordPoint CoordPoint::toWcong() const {
    if (system == kCoordSystemWcong) {
        return *this;
    }
    if (isInvalid()) {
        return invalid(kCoordSystemWcong);
    }
    if (system == kCoordSystemCong) {
        return convert(*this, &CoordinateConverter::congToWcong, kCoordSystemWcong);
    }
    return cannotConvert(*this, kCoordSystemWcong);
}

CoordPoint CoordPoint::toWgs84() const {
    if (isInvalid()) {
        return invalid(kCoordSystemWgs84);
    }
    if (system == kCoordSystemCong) {
        return convert(*this, &CoordinateConverter::congToWgs84, kCoordSystemWgs84);
    }
    if (system == kCoordSystemWcong) {
        return convert(*this, &CoordinateConverter::wcongToWgs84, kCoordSystemWgs84);
    }
    return cannotConvert(*this, kCoordSystemWgs84);
}

CoordPoint CoordPoint::toCongFromWgs84() const {
    if (isInvalid()) {
        return invalid(kCoordSystemCong);
    }
    if (system == kCoordSystemWgs84) {
        return convert(*this, &CoordinateConverter::wgs84ToCong, kCoordSystemCong);
    }
    return cannotConvert(*this, kCoordSystemCong);
}

CoordPoint* CoordPoint::convertToWcong(const CoordPoint& point, CoordPoint* destination) {
    *destination = point.toWcong();
    return destination;
}

const CoordBounds& CoordBounds::empty() {
    static const CoordBounds bounds(CoordPoint::invalid(kCoordSystemWcong),
                                    CoordPoint::invalid(kCoordSystemWcong));
    return bounds;
}

CoordBounds CoordBounds::intersect(const CoordBounds& other) const {
    if (min.system != other.min.system || max.system != other.max.system) {
        logError(L"coord type mismatch!!");
        return empty();
    }
    if (min.equals(max) || other.min.equals(other.max)) {
        return empty();
    }
    float x0 = min.x > other.min.x ? min.x : other.min.x;
    float y0 = min.y > other.min.y ? min.y : other.min.y;
    float x1 = max.x < other.max.x ? max.x : other.max.x;
    float y1 = max.y < other.max.y ? max.y : other.max.y;
    if (x1 - x0 < 0 || y1 - y0 < 0) {
        return empty();
    }
    return CoordBounds(CoordPoint(x0, y0, kCoordSystemWcong), CoordPoint(x1, y1, kCoordSystemWcong));
}
