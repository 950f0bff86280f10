// One text rendered into a texture by the platform's text rasterizer, rendered again only after a change
// that affects the rendering.
#pragma once

#include <cstdint>

#include "map/box/MapViewItem.h"
#include "map/drawable/Drawables.h"

class BasicString;
class TextRasterizerSettings;
class TextureTextDrawable;

class TextBox : public MapViewItem {
    KIVO_RUNTIME_INFO(TextBox)

public:
    static TextBox* create(); // autoreleased

    // Marks dirty only when the value differs.
    void setSize(const FloatPair& size) override;
    void setAlpha(float alpha) override;
    void draw(Graphics2D* graphics, const FloatPair& position) override;
    // Drops the text drawable; the next draw renders again.
    void invalidate() override;
    // Renders when dirty.
    virtual void update();

    // Always mark dirty, even for the same text.
    void setText(BasicString* text);
    void setFontName(BasicString* name);
    void setFontSize(int32_t size);
    void setAlignment(TextAlignment alignment);
    // Stored for the next rendering; does not mark dirty.
    void setColor(const Color& color) { _color = color; }
    // Keeps the rasterizer's drawing resources between renderings.
    void setKeepResources(bool keep) { _keepResources = keep ? 1 : 0; }
    FloatPair measuredSize() const { return _measuredSize; }

    BasicString* text() const { return _text; }
    BasicString* fontName() const { return _fontName; }
    int32_t fontSize() const { return _fontSize; }
    const Color& color() const { return _color; }
    TextAlignment alignment() const { return _alignment; }
    bool isDirty() const { return _dirty != 0; }
    float padding() const { return _padding; }
    TextureTextDrawable* textDrawable() const { return _drawable; }
    // How many times the text was rendered (tests of the dirty rules read it).
    int32_t renderCount() const { return _renderCount; }

protected:
    TextBox();
    ~TextBox() override;

private:
    void render();

    BasicString* _text = nullptr;
    BasicString* _fontName = nullptr;
    int32_t _fontSize = 0;
    Color _color;
    TextAlignment _alignment = kTextAlignLeft;
    TextRasterizerSettings* _rasterizer = nullptr;
    uint8_t _dirty = 1;
    TextureTextDrawable* _drawable = nullptr;
    FloatPair _measuredSize{0, 0};
    float _padding = 4.0f;
    uint8_t _keepResources = 0;
    int32_t _renderCount = 0;
};

// A filled rectangle of the item's size, its colour's alpha multiplied by the item's alpha.
class ColorBox : public MapViewItem {
    KIVO_RUNTIME_INFO(ColorBox)

public:
    static ColorBox* create(); // autoreleased

    void setColor(const Color& color) { _color = color; }
    const Color& color() const { return _color; }
    void draw(Graphics2D* graphics, const FloatPair& position) override;

protected:
    ColorBox();
    ~ColorBox() override = default;

private:
    Color _color;
};
