// The map view's per-frame GL state: blending, culling, the program, the viewport and its projection.
#pragma once

#include "foundation/core/BaseObject.h"
#include "foundation/geo/Geometry.h"

class Graphics2D;

class MapGraphicsRendererOpenGles2 : public BaseObject {
    KIVO_RUNTIME_INFO(MapGraphicsRendererOpenGles2)

public:
    static MapGraphicsRendererOpenGles2* create(); // autoreleased

    virtual void initGlState();
    virtual void terminate();
    virtual void clear(Graphics2D* graphics);
    virtual void onViewSizeChanged(const FloatPair& size);
    virtual void beginFrame(Graphics2D* graphics);
    virtual void endFrame(Graphics2D* graphics);

    // The clear colour: the grey that shows where no tile is drawn.
    static constexpr float kClearGrey = 0.7f;

protected:
    ~MapGraphicsRendererOpenGles2() override = default;
};
