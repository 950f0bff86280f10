// Fits the map to a set of points: collects coordinates, then computes and applies the centre and the
// scale that show all of them with a margin.
#pragma once

#include <cstdint>

#include "foundation/geo/CoordPoint.h"

class ViewpointAdviser {
public:
    ViewpointAdviser() = default;
    virtual ~ViewpointAdviser() = default;

    // Converted to wcong first; a point that is (or converts to) the invalid point is refused with
    // "ViewpointAdviser: coord is undefined".
    void addCoordinate(const CoordPoint& point);
    // The centre of the bounds; the invalid point without any coordinate.
    CoordPoint computeViewpoint() const;
    // The scale that shows every point (0 without any coordinate).
    float getLevelAddedClearViewZoom() const;
    // Moves the camera there with animation and asks for a redraw; nothing without a coordinate.
    void apply() const;

    int32_t count() const { return _count; }
    bool hasBounds() const { return _hasBounds; }
    void setMaximumScale(float scale) { _maximumScale = scale; }
    void setVerticalMargin(float pixels) { _verticalMargin = pixels; }
    void setHorizontalMargin(float pixels) { _horizontalMargin = pixels; }

private:
    bool _hasBounds = false;
    float _minX = 0, _minY = 0, _maxX = 0, _maxY = 0;
    int32_t _count = 0;
    float _maximumScale = 1.0f;
    float _verticalMargin = 0;
    float _horizontalMargin = 0;
};
