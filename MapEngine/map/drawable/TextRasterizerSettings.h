// The text rasterizer's state: what to render and how. The platform's rasterizer renders it into a text
// drawable; the setters only store their value.
#pragma once

#include <cstdint>

#include "foundation/core/BaseObject.h"
#include "foundation/core/BasicString.h"
#include "foundation/geo/Geometry.h"
#include "map/drawable/Drawables.h"

class TextureTextDrawable;

class TextRasterizerSettings : public BaseObject {
public:
    // Frees what the last rendering built.
    virtual void releaseResources() = 0;
    virtual void setText(BasicString* text) { setRetained(_text, text); }
    virtual void setSize(const FloatPair& size) { _size = size; }
    virtual void setFontName(BasicString* name) { setRetained(_fontName, name); }
    virtual void setFontSize(int32_t size) { _fontSize = size; }
    virtual void setAlpha(float alpha) { _alpha = alpha; }
    virtual void setColor(const Color& color) { _color = color; }
    virtual void setAlignment(TextAlignment alignment) { _alignment = alignment; }
    virtual void setLineMode(int32_t mode) { _lineMode = mode; }
    // Renders into the target and answers the measured size of the text.
    virtual FloatPair render(TextureTextDrawable* target) = 0;

    BasicString* text() const { return _text; }
    const FloatPair& size() const { return _size; }
    BasicString* fontName() const { return _fontName; }
    int32_t fontSize() const { return _fontSize; }
    float alpha() const { return _alpha; }
    const Color& color() const { return _color; }
    TextAlignment alignment() const { return _alignment; }
    int32_t lineMode() const { return _lineMode; }

protected:
    TextRasterizerSettings();
    ~TextRasterizerSettings() override;

    FloatPair _size{0, 0};
    BasicString* _text = nullptr;
    float _alpha = 1.0f;
    BasicString* _fontName = nullptr;
    int32_t _fontSize = 0;
    Color _color;
    TextAlignment _alignment = kTextAlignLeft;
    int32_t _lineMode = 1;
};
