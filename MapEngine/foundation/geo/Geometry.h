// Plane geometry of the map and the screen: coordinates, float pairs, colours and rectangles.
#pragma once

#include <cstdint>

#include "foundation/core/BaseObject.h"
#include "foundation/geo/CoordPoint.h"

struct Coordinate {
    float x = 0;
    float y = 0;
    int32_t system = kCoordSystemCong;

    Coordinate() : system(defaultCoordinateSystem()) {}
    Coordinate(float px, float py, int32_t coordSystem) : x(px), y(py), system(coordSystem) {}

    // (0, 0) and (-1e8, -1e8), both in the default system.
    static const Coordinate& zero();
    static const Coordinate& undefined();

    // The sum in the default system.
    Coordinate add(const Coordinate& other) const {
        return Coordinate(x + other.x, y + other.y, defaultCoordinateSystem());
    }
};

constexpr float kUndefinedCoordValue = -1e8f;

// A point or a width and height.
struct FloatPair {
    float first = 0;
    float second = 0;

    FloatPair() = default;
    FloatPair(float a, float b) : first(a), second(b) {}
    bool equals(const FloatPair& other) const { return first == other.first && second == other.second; }
    void assign(const FloatPair& other) {
        first = other.first;
        second = other.second;
    }
};

struct Color {
    float red = 0;
    float green = 0;
    float blue = 0;
    float alpha = 0;

    void clear() { red = green = blue = alpha = 0; }
    void set(float r, float g, float b, float a) {
        red = r;
        green = g;
        blue = b;
        alpha = a;
    }
};

// A rectangle: origin and size. Used by value as well as counted; a by-value Rect is never released.
// The right edge is x + width and the bottom edge y + height as they stand (no normalising), except in
// contains.
class Rect : public BaseObject {
public:
    Rect() = default;
    Rect(const Coordinate& origin, const FloatPair& size)
        : _origin(origin), _width(size.first), _height(size.second) {}
    Rect(float x, float y, float width, float height, int32_t system = defaultCoordinateSystem())
        : _origin(x, y, system), _width(width), _height(height) {}
    Rect(const Rect& other)
        : BaseObject(), _origin(other._origin), _width(other._width), _height(other._height) {}
    Rect& operator=(const Rect& other) {
        assign(other);
        return *this;
    }
    ~Rect() override = default;

    // The zero rectangle (0, 0, 0 x 0) and the empty rectangle (-1e8, -1e8, 0 x 0, no position).
    static const Rect& zeroRect();
    static const Rect& emptyRect();

    void assign(const Rect& other) {
        _origin = other._origin;
        _width = other._width;
        _height = other._height;
    }

    float x() const { return _origin.x; }
    float y() const { return _origin.y; }
    float width() const { return _width; }
    float height() const { return _height; }
    const Coordinate& origin() const { return _origin; }
    FloatPair size() const { return FloatPair(_width, _height); }

    Rect offsetY(float dy) const { return Rect(_origin.x, _origin.y + dy, _width, _height); }
    Rect expandHeight(float dh) const { return Rect(_origin.x, _origin.y, _width, _height + dh); }
    // Origin and size compared; the systems are not.
    bool equals(const Rect& other) const {
        return _origin.x == other._origin.x && _origin.y == other._origin.y && _width == other._width &&
               _height == other._height;
    }
    float centerX() const { return _origin.x + _width * 0.5f; }
    float centerY() const { return _origin.y + _height * 0.5f; }

    // Warns "not nomalizied" when the width or the height is negative.
    void checkNormalized() const;
    // Half-open on both axes, with the extents normalised; a zero width or height holds nothing.
    bool contains(const FloatPair& point) const;
    bool isEmpty() const;
    Rect unionWith(const Rect& other) const;
    Rect intersection(const Rect& other) const;

private:
    Coordinate _origin;
    float _width = 0;
    float _height = 0;
};
