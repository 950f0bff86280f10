// The route line: a thick line through the route's points, a constant number of pixels wide at every zoom,
// drawn as one quadrilateral per segment.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/core/BaseObject.h"
#include "foundation/geo/Geometry.h"
#include "map/overlay/MapOverlay.h"

class RouteLine;

// Geometry helpers (angles in radians; the map-to-view transform has no rotation).
float segmentAngle(const CoordPoint& a, const CoordPoint& b);
// (cos, sin, -sin, cos, 0, 0).
void rotationMatrix(float angle, float m[6]);
Coordinate applyAffine(const Coordinate& point, const float m[6]);
Coordinate polarVector(float length, float angle);

class ThickLine : public BaseObject {
public:
    static ThickLine* create(); // autoreleased

    // Retained replace.
    virtual void setPoints(RouteLine* points);
    virtual void setWidth(float width) { _width = width; }
    virtual void clear() { _offsets.clear(); }
    // All segments as one triangle strip.
    virtual void draw(Graphics2D* graphics);
    // Four offsets (view pixels) per segment; nothing for fewer than two points.
    virtual void build();

    const std::vector<Coordinate>& offsets() const { return _offsets; }
    float width() const { return _width; }
    RouteLine* points() const { return _points; }

    // The strips the last draw sent, by vertex count (tests).
    const std::vector<int32_t>& lastStrips() const { return _lastStrips; }

protected:
    ThickLine() = default;
    ~ThickLine() override;

    // Vertices of segments [first, first + count) into one strip, drawn on the graphics.
    void drawSegments(Graphics2D* graphics, size_t first, size_t count);

    float _width = 1.0f;
    RouteLine* _points = nullptr;
    std::vector<Coordinate> _offsets;
    std::vector<int32_t> _lastStrips;
};

// Strips of at most 40 vertices (10 segments); the joint between two strips is left open.
class BatchedThickLine : public ThickLine {
public:
    static BatchedThickLine* create(); // autoreleased
    static constexpr int32_t kBatchVertices = 40;

    void draw(Graphics2D* graphics) override;

protected:
    BatchedThickLine() = default;
    ~BatchedThickLine() override = default;
};

class PolylineOverlay : public MapOverlay {
    KIVO_RUNTIME_INFO(PolylineOverlay)

public:
    static PolylineOverlay* create(); // autoreleased

    // Retaining setter; the next layout rebuilds the geometry.
    void setPoints(RouteLine* points);
    RouteLine* points() const { return _points; }
    float width() const { return _width; }
    BatchedThickLine* geometry() const { return _geometry; }

    // Rebuilds the geometry from the points.
    void setNeedsLayout() override;
    void draw(Graphics2D* graphics) override;
    // Drops the drawn geometry until new points arrive; the route's own points are left alone, since the
    // route model shares them. The visible flag does not change.
    void hide() override;

protected:
    PolylineOverlay();
    ~PolylineOverlay() override;

private:
    float _width;
    BatchedThickLine* _geometry;
    RouteLine* _points;
};
