// The base of the drawing items (boxes) that controls, markers, info windows and panels are made of: a size,
// an alpha, drawing at a screen position, bounds and a touch score.
#pragma once

#include "foundation/core/BaseObject.h"
#include "foundation/geo/Geometry.h"
#include "map/entry/MapViewEntry.h"

class Graphics2D;

class MapViewItem : public BaseObject {
    KIVO_RUNTIME_INFO(MapViewItem)

public:
    MapViewItem() = default;

    virtual void setSize(const FloatPair& size) { _size = size; }
    virtual void setAlpha(float alpha) { _alpha = alpha; }
    virtual FloatPair size() { return _size; }
    virtual void load() {}
    virtual void draw(Graphics2D* graphics, const FloatPair& position) {}
    virtual void invalidate() {}
    // The item's rectangle when drawn at the position (view coordinates).
    virtual Rect computeBoundsOnMap(const FloatPair& position);
    // The touch score of a point for the item drawn at the position, with extra the hit margin.
    virtual HitScore hitScore(const FloatPair& position, const FloatPair& point, float extra);

    float alpha() const { return _alpha; }

protected:
    ~MapViewItem() override = default;

    FloatPair _size{0, 0};
    float _alpha = 1.0f;
};

// Inside the rect: 0.5..1, higher nearer its centre; within the margin around it: -1..0, lower farther out;
// beyond the margin: not hit.
HitScore rectHitScore(const Rect& rect, const FloatPair& point, float margin);
