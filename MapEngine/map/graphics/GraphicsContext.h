// What callers draw through: a matrix stack over the current program's matrix, a constant colour with a
// global alpha factor, line width and rectangles.
#pragma once

#include "foundation/core/BaseObject.h"
#include "foundation/geo/Geometry.h"

class GraphicsContext : public BaseObject {
public:
    virtual void save() = 0;
    virtual void restore() = 0;
    virtual void scale(float x, float y, float z) = 0;
    virtual void rotate(float degrees, float x, float y, float z) = 0;
    virtual void translate(float x, float y, float z) = 0;
    virtual void setAlpha(float alpha) = 0;
    virtual void setColor(const Color& color) = 0;
    virtual void setFillColor(const Color& color) = 0;
    virtual void setLineWidth(float width) = 0;
    virtual void fillRect(const Rect& rect) = 0;
    virtual void strokeRect(const Rect& rect) = 0;

protected:
    ~GraphicsContext() override = default;
};

class GraphicsContextOpenGles2 : public GraphicsContext {
    KIVO_RUNTIME_INFO(GraphicsContextOpenGles2)

public:
    static GraphicsContextOpenGles2* create(); // autoreleased

    void save() override;
    // Nothing without a matching save.
    void restore() override;
    void scale(float x, float y, float z) override;
    void rotate(float degrees, float x, float y, float z) override;
    void translate(float x, float y, float z) override;
    // The factor every later colour's alpha is multiplied by; textured draws are not affected.
    void setAlpha(float alpha) override { _alpha = alpha; }
    void setColor(const Color& color) override;
    void setFillColor(const Color& color) override { setColor(color); }
    void setLineWidth(float width) override;
    void fillRect(const Rect& rect) override;
    // The bottom and top edges only (the four corners drawn as GL_LINES).
    void strokeRect(const Rect& rect) override;

    float alpha() const { return _alpha; }
    // Entries on the save stack (shared by every context; there is one in the system).
    static int savedDepth();

protected:
    GraphicsContextOpenGles2() = default;
    ~GraphicsContextOpenGles2() override = default;

private:
    float _alpha = 1.0f;
};

// The context the facades draw through (retained); setting null clears it.
void setCurrentGraphicsContext(GraphicsContext* context);
GraphicsContext* currentGraphicsContext();
