#include "foundation/geo/Geometry.h"

#include "foundation/core/Log.h"

const Coordinate& Coordinate::zero() {
    static const Coordinate value(0, 0, defaultCoordinateSystem());
    return value;
}

const Coordinate& Coordinate::undefined() {
    static const Coordinate value(kUndefinedCoordValue, kUndefinedCoordValue, defaultCoordinateSystem());
    return value;
}

const Rect& Rect::zeroRect() {
    static const Rect value(0, 0, 0, 0);
    return value;
}

const Rect& Rect::emptyRect() {
    static const Rect value(kUndefinedCoordValue, kUndefinedCoordValue, 0, 0);
    return value;
}

void Rect::checkNormalized() const {
    if (_width < 0 || _height < 0) {
        logWarn(L"not nomalizied");
    }
}

namespace {

bool insideExtent(float start, float length, float value) {
    float low = length > 0 ? start : start + length;
    float high = length > 0 ? start + length : start;
    return low <= value && value < high;
}

} // namespace

bool Rect::contains(const FloatPair& point) const {
    checkNormalized();
    return insideExtent(_origin.x, _width, point.first) && insideExtent(_origin.y, _height, point.second);
}

bool Rect::isEmpty() const {
    return equals(emptyRect()) || _width == 0 || _height == 0;
}

Rect Rect::unionWith(const Rect& other) const {
    checkNormalized();
    other.checkNormalized();
    if (isEmpty()) {
        return other;
    }
    if (other.isEmpty()) {
        return *this;
    }
    float x0 = _origin.x < other._origin.x ? _origin.x : other._origin.x;
    float y0 = _origin.y < other._origin.y ? _origin.y : other._origin.y;
    float right = _origin.x + _width, otherRight = other._origin.x + other._width;
    float bottom = _origin.y + _height, otherBottom = other._origin.y + other._height;
    float x1 = right > otherRight ? right : otherRight;
    float y1 = bottom > otherBottom ? bottom : otherBottom;
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect Rect::intersection(const Rect& other) const {
    checkNormalized();
    other.checkNormalized();
    if (isEmpty() || other.isEmpty()) {
        return emptyRect();
    }
    float x0 = _origin.x > other._origin.x ? _origin.x : other._origin.x;
    float y0 = _origin.y > other._origin.y ? _origin.y : other._origin.y;
    float right = _origin.x + _width, otherRight = other._origin.x + other._width;
    float bottom = _origin.y + _height, otherBottom = other._origin.y + other._height;
    float x1 = right < otherRight ? right : otherRight;
    float y1 = bottom < otherBottom ? bottom : otherBottom;
    Rect candidate(x0, y0, x1 - x0, y1 - y0);
    if (candidate._width < 0 || candidate._height < 0) {
        return emptyRect();
    }
    return candidate;
}
