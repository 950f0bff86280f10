// Things that can be drawn into a rectangle: a GL texture of an image or of rendered text.
#pragma once

#include <cstdint>

#include "foundation/core/BaseObject.h"
#include "foundation/geo/Geometry.h"

class Graphics2D;
class TextureOpenGles2;

// The last digit: horizontal alignment of the text within its layout width (0 left, 1 centre, 2 right).
// The tens digit: how drawText places the texture (1 left edge at x, 2 centred, 3 not implemented).
typedef int32_t TextAlignment;
constexpr TextAlignment kTextAlignLeftTop = 10;
constexpr TextAlignment kTextAlignCenterTop = 11;
constexpr TextAlignment kTextAlignRightTop = 12;
constexpr TextAlignment kTextAlignLeft = 20;
constexpr TextAlignment kTextAlignCenter = 21;
constexpr TextAlignment kTextAlignRight = 22;
constexpr TextAlignment kTextAlignLeftBottom = 30;
constexpr TextAlignment kTextAlignCenterBottom = 31;
constexpr TextAlignment kTextAlignRightBottom = 32;

class BaseDrawable : public BaseObject {
    KIVO_RUNTIME_INFO(BaseDrawable)

public:
    virtual uint32_t textureId() const { return _textureId; }
    virtual int32_t pixelFormat() const { return _pixelFormat; }
    virtual FloatPair textureSize() const { return _textureSize; }
    virtual FloatPair contentSize() const { return _contentSize; }

    // Uploads the pixels once; a second build is refused with "already built".
    virtual bool build(const void* pixels, int32_t format, const FloatPair& textureSize,
                       const FloatPair& contentSize, int32_t params) = 0;
    virtual void draw(Graphics2D* graphics, const Rect& destination, const Rect& source) = 0;
    virtual void drawWhole(Graphics2D* graphics, const Rect& destination) = 0;
    // Several parts at once, as draw does each (one GL draw where the drawable can).
    virtual void drawParts(Graphics2D* graphics, const Rect* destinations, const Rect* sources, int32_t count);
    // Every pixel it draws is at full alpha (so it hides what lies under it).
    virtual bool isOpaque() const { return false; }

protected:
    ~BaseDrawable() override = default;

    // The build and draw of the texture drawables.
    bool buildTexture(TextureOpenGles2* texture, const void* pixels, int32_t format,
                      const FloatPair& textureSize, const FloatPair& contentSize, int32_t params);
    void drawTexture(TextureOpenGles2* texture, Graphics2D* graphics, const Rect& destination,
                     const Rect& source);

    uint32_t _textureId = 0;
    int32_t _pixelFormat = 0;
    FloatPair _textureSize{kUndefinedCoordValue, kUndefinedCoordValue};
    FloatPair _contentSize{kUndefinedCoordValue, kUndefinedCoordValue};
};

// The texture part shared by image and text drawables.
class TextureDrawableParts {
public:
    TextureDrawableParts();
    ~TextureDrawableParts();
    TextureDrawableParts(const TextureDrawableParts&) = delete;
    TextureDrawableParts& operator=(const TextureDrawableParts&) = delete;

    TextureOpenGles2* texture() const { return _texture; }

private:
    TextureOpenGles2* _texture = nullptr;
};

class TextureImageDrawable : public BaseDrawable {
    KIVO_RUNTIME_INFO(TextureImageDrawable)

public:
    static TextureImageDrawable* create(); // autoreleased

    bool build(const void* pixels, int32_t format, const FloatPair& textureSize, const FloatPair& contentSize,
               int32_t params) override;
    void draw(Graphics2D* graphics, const Rect& destination, const Rect& source) override;
    void drawWhole(Graphics2D* graphics, const Rect& destination) override;
    void drawParts(Graphics2D* graphics, const Rect* destinations, const Rect* sources, int32_t count) override;
    bool isOpaque() const override;

protected:
    TextureImageDrawable() = default;
    ~TextureImageDrawable() override = default;

private:
    TextureDrawableParts _parts;
};

class TextDrawable : public BaseDrawable {
    KIVO_RUNTIME_INFO(TextDrawable)

public:
    TextAlignment alignment() const { return _alignment; }

protected:
    ~TextDrawable() override = default;

    TextAlignment _alignment = 0;
    FloatPair _textExtent{kUndefinedCoordValue, kUndefinedCoordValue};
};

class TextureTextDrawable : public TextDrawable {
    KIVO_RUNTIME_INFO(TextureTextDrawable)

public:
    static TextureTextDrawable* create(); // autoreleased

    bool build(const void* pixels, int32_t format, const FloatPair& textureSize, const FloatPair& contentSize,
               int32_t params) override;
    void draw(Graphics2D* graphics, const Rect& destination, const Rect& source) override;
    void drawWhole(Graphics2D* graphics, const Rect& destination) override;
    virtual void setAlignment(const TextAlignment* alignment) { _alignment = alignment ? *alignment : 0; }
    virtual void setTextExtent(const FloatPair& extent) { _textExtent = extent; }
    virtual FloatPair textExtent() const { return _textExtent; }
    // Places the rendered text in the rectangle as the alignment's tens digit says.
    virtual void drawText(Graphics2D* graphics, const Rect& rect);

    // Where drawText puts the texture's lower-left corner, unrounded; false for an alignment drawText
    // does not implement (the corner is then the origin).
    bool textOrigin(const Rect& rect, float& left, float& bottom) const;

protected:
    TextureTextDrawable() = default;
    ~TextureTextDrawable() override = default;

private:
    TextureDrawableParts _parts;
};

// A text drawable of the platform's rasterizer: centred (21), line mode 1; null when the platform has no
// rasterizer.
TextureTextDrawable* createTextDrawable(const wchar_t* text, const FloatPair& size, int32_t fontSize);
