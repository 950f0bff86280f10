// The panorama viewer's drawing facade: the context operations plus textured and shaded geometry.
// Vertices are 3 floats, texture coordinates 2 floats; indices are client-side bytes.
#pragma once

#include <cstdint>

#include "foundation/core/BaseObject.h"
#include "foundation/geo/Geometry.h"

class GraphicsContext;

class Graphics3D : public BaseObject {
public:
    void save();
    void restore();
    void scale(float x, float y, float z);
    void rotate(float degrees, float x, float y, float z);
    void translate(float x, float y, float z);
    void setAlpha(float alpha);
    void setColor(const Color& color);
    void setFillColor(const Color& color);
    void setLineWidth(float width);
    void fillRect(const Rect& rect);
    void strokeRect(const Rect& rect);

    virtual void initGlState() = 0;
    virtual void terminate() = 0;
    virtual void beginFrame() = 0;
    virtual void drawIndexedStrip(int32_t unused, const float* vertices, const Color& color,
                                  const uint8_t* indices) = 0;
    virtual void drawTriangle(int32_t unused, const float* vertices, const Color& color) = 0;
    virtual void drawTexturedStrip(uint32_t texture, const float* vertices, const float* coordinates,
                                   int32_t count) = 0;
    virtual void drawTexturedQuad(float x, float y, float extentY, float extentX, uint32_t texture,
                                  const float* coordinates) = 0;
    virtual void drawShadedStrips(int32_t unused, const float* verticesA, int32_t countA,
                                  const float* verticesB, int32_t countB) = 0;
    virtual void drawStripWithCurrentTexture(int32_t unused, const float* vertices, const float* coordinates,
                                             int32_t count) = 0;
    virtual void drawBoundTexturedStrip(uint32_t texture, const float* vertices, const float* coordinates,
                                        int32_t count) = 0;
    virtual void drawIndexedOutline(float lineWidth, const Color& color, const uint8_t* indices) = 0;
    virtual uint32_t createRgbaTexture(int32_t width, int32_t height, const void* pixels) = 0;
    virtual uint32_t createRgb565Texture(int32_t width, int32_t height, const void* pixels) = 0;
    virtual void deleteTexture(uint32_t* texture) = 0;
    virtual void doNothing() = 0;
    virtual void clampTextureEdges() = 0;
    virtual void setFrustum(float l, float r, float b, float t, float n, float f) = 0;
    virtual void setOrtho(float l, float r, float b, float t, float n, float f) = 0;
    virtual void clear(uint32_t mask) = 0;
    virtual void cullFace(uint32_t mode) = 0;
    virtual void getPickingMatrices(int32_t* viewport, float* modelView, float* projection) = 0;

    GraphicsContext* target() const { return _target; }

protected:
    Graphics3D();
    ~Graphics3D() override;

private:
    GraphicsContext* _target = nullptr;
};

class Graphics3DOpenGles2 : public Graphics3D {
    KIVO_RUNTIME_INFO(Graphics3DOpenGles2)

public:
    static Graphics3DOpenGles2* create(); // over the current graphics context; autoreleased

    // The viewer's fixed surface.
    static constexpr int32_t kViewportWidth = 480;
    static constexpr int32_t kViewportHeight = 800;

    void initGlState() override;
    void terminate() override;
    void beginFrame() override;
    void drawIndexedStrip(int32_t unused, const float* vertices, const Color& color,
                          const uint8_t* indices) override;
    void drawTriangle(int32_t unused, const float* vertices, const Color& color) override;
    void drawTexturedStrip(uint32_t texture, const float* vertices, const float* coordinates,
                           int32_t count) override;
    void drawTexturedQuad(float x, float y, float extentY, float extentX, uint32_t texture,
                          const float* coordinates) override;
    void drawShadedStrips(int32_t unused, const float* verticesA, int32_t countA, const float* verticesB,
                          int32_t countB) override;
    void drawStripWithCurrentTexture(int32_t unused, const float* vertices, const float* coordinates,
                                     int32_t count) override;
    void drawBoundTexturedStrip(uint32_t texture, const float* vertices, const float* coordinates,
                                int32_t count) override;
    void drawIndexedOutline(float lineWidth, const Color& color, const uint8_t* indices) override;
    uint32_t createRgbaTexture(int32_t width, int32_t height, const void* pixels) override;
    uint32_t createRgb565Texture(int32_t width, int32_t height, const void* pixels) override;
    void deleteTexture(uint32_t* texture) override;
    void doNothing() override {}
    void clampTextureEdges() override;
    void setFrustum(float l, float r, float b, float t, float n, float f) override;
    void setOrtho(float l, float r, float b, float t, float n, float f) override;
    void clear(uint32_t mask) override;
    void cullFace(uint32_t mode) override;
    void getPickingMatrices(int32_t* viewport, float* modelView, float* projection) override;

protected:
    Graphics3DOpenGles2() = default;
    ~Graphics3DOpenGles2() override = default;
};
