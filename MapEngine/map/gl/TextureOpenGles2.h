// GL textures of decoded images and rendered text, with the pixel formats and sampling requests the
// drawables carry.
#pragma once

#include <cstdint>

#include "foundation/core/BaseObject.h"
#include "foundation/geo/Geometry.h"

enum DrawablePixelFormat : int32_t {
    RGBA8888 = 10,
    RGB888 = 20,
    RGB565 = 30,
    A8 = 40,
};

enum DrawableParams : int32_t {
    LINEAR = 1,
    MIPMAP = 2,
};

// Bytes per pixel of a format; 0 for an unknown one.
int32_t bytesPerPixel(int32_t format);

class Graphics2D;

class TextureOpenGl : public BaseObject {
    KIVO_RUNTIME_INFO(TextureOpenGl)
protected:
    ~TextureOpenGl() override = default;
};

class BaseTextureOpenGl : public TextureOpenGl {
    KIVO_RUNTIME_INFO(BaseTextureOpenGl)

public:
    virtual uint32_t textureId() const { return _textureId; }
    float uMax() const { return _uMax; }
    float vMax() const { return _vMax; }

protected:
    ~BaseTextureOpenGl() override = default;

    uint32_t _textureId = 0;
    float _uMax = 0;
    float _vMax = 0;
};

class TextureOpenGles2 : public BaseTextureOpenGl {
    KIVO_RUNTIME_INFO(TextureOpenGles2)

public:
    // Empty; autoreleased.
    static TextureOpenGles2* create();

    // pixels are rows of textureSize.first pixels, textureSize.second rows, in the format's layout.
    // False (logged) for an unknown format or an empty texture size; nothing is kept then.
    virtual bool upload(const void* pixels, int32_t format, const FloatPair& textureSize,
                        const FloatPair& contentSize, int32_t params);
    // Draws the source part of the content (all of it when source is empty) into destination, with the
    // first pixel row at the destination's larger y; nothing before an upload. The graphics argument is
    // not used.
    virtual void draw(Graphics2D* graphics, const FloatPair& contentSize, const Rect& destination,
                      const Rect& source);
    // Draws count source parts into their destinations as draw does each, in one GL draw (the cells of
    // a stretched image).
    void drawParts(Graphics2D* graphics, const FloatPair& contentSize, const Rect* destinations,
                   const Rect* sources, int32_t count);

    // What the uploaded pixels let a draw leave out, with the same picture: an opaque texture (no texel
    // below full alpha) needs no blending, and texels further than one from any non-zero texel sample
    // as nothing, so the quad is cut down to the inked part (in texels from the first row, one texel of
    // filter fringe around the non-zero ones; empty when every texel is zero).
    struct InkRect {
        int32_t left = 0, top = 0, right = 0, bottom = 0; // right and bottom exclusive
        bool empty() const { return right <= left || bottom <= top; }
    };
    bool isOpaque() const { return _opaque; }
    const InkRect& inkRect() const { return _ink; }

protected:
    TextureOpenGles2() = default;
    ~TextureOpenGles2() override;

private:
    void measureInk(const void* pixels, int32_t format, int32_t width, int32_t height);
    // Narrows texture coordinates and the destination alike to the ink; false when no ink is left.
    bool clipToInk(float& left, float& top, float& right, float& bottom, float& x, float& y, float& w,
                   float& h) const;
    // The strip's corners (x, y, z) and texture coordinates for one part; false when it draws nothing.
    bool quadFor(const FloatPair& contentSize, const Rect& destination, const Rect& source, float vertices[12],
                 float coordinates[8]) const;
    void drawArrays(const float* vertices, const float* coordinates, uint32_t mode, int32_t count);

    int32_t _width = 0;
    int32_t _height = 0;
    bool _opaque = false;
    InkRect _ink;
};
