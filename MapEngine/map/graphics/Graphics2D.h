// The drawing facade of the map drawer and every map view entry, over the current graphics context.
#pragma once

#include "foundation/core/BaseObject.h"
#include "foundation/geo/Geometry.h"

class GraphicsContext;
class GraphicsBuffer3D;

class Graphics2D : public BaseObject {
    KIVO_RUNTIME_INFO(Graphics2D)

public:
    // Over the current graphics context (retained); autoreleased. Made before any context is current,
    // it draws nothing.
    static Graphics2D* create();

    virtual void save();
    virtual void restore();
    virtual void scale(float x, float y);
    virtual void rotate(float degrees);
    virtual void translate(const FloatPair& point);
    virtual void setAlpha(float alpha);
    virtual void setColor(const Color& color);
    virtual void setFillColor(const Color& color);
    virtual void setLineWidth(float width);
    virtual void fillRect(const Rect& rect);
    virtual void strokeRect(const Rect& rect);
    virtual void drawBuffer(GraphicsBuffer3D* buffer);

    GraphicsContext* target() const { return _target; }

protected:
    Graphics2D();
    ~Graphics2D() override;

private:
    GraphicsContext* _target = nullptr;
};
