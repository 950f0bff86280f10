#include "map/box/TextBox.h"

#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/BasicString.h"
#include "foundation/engine/MapEngine.h"
#include "foundation/engine/PlatformAbstraction.h"
#include "map/drawable/TextRasterizerSettings.h"
#include "map/graphics/Graphics2D.h"

namespace {
// The rasterizer's line mode for boxes.
constexpr int32_t kTextBoxLineMode = 3;
} // namespace

TextBox* TextBox::create() {
    TextBox* box = new TextBox();
    autorelease(box);
    return box;
}

TextBox::TextBox() {
    _color.set(1, 1, 1, 1);
}

TextBox::~TextBox() {
    releaseAndClear(_text);
    releaseAndClear(_fontName);
    releaseAndClear(_drawable);
    if (_rasterizer) {
        _rasterizer->releaseResources();
    }
    releaseAndClear(_rasterizer);
}

void TextBox::setSize(const FloatPair& size) {
    if (_size.equals(size)) {
        return;
    }
    _dirty = 1;
    MapViewItem::setSize(size);
}

void TextBox::setAlpha(float alpha) {
    if (_alpha == alpha) {
        return;
    }
    _dirty = 1;
    MapViewItem::setAlpha(alpha);
}

void TextBox::setText(BasicString* text) {
    setRetained(_text, text);
    _dirty = 1;
}

void TextBox::setFontName(BasicString* name) {
    setRetained(_fontName, name);
    _dirty = 1;
}

void TextBox::setFontSize(int32_t size) {
    if (_fontSize != size) {
        _fontSize = size;
        _dirty = 1;
    }
}

void TextBox::setAlignment(TextAlignment alignment) {
    if (_alignment != alignment) {
        _alignment = alignment;
        _dirty = 1;
    }
}

void TextBox::invalidate() {
    releaseAndClear(_drawable);
    _dirty = 1;
}

void TextBox::update() {
    if (_dirty) {
        render();
    }
}

void TextBox::render() {
    releaseAndClear(_drawable);
    if (!_rasterizer) {
        MapCorePlatformAbstraction* core = mapCorePlatformAbstraction();
        _rasterizer = core ? core->createTextRasterizer() : nullptr;
        if (!_rasterizer) {
            return; // stays dirty: a platform that comes later still gets the text rendered
        }
    }
    _rasterizer->setSize(FloatPair(_size.first - 2 * _padding, _size.second - 2 * _padding));
    _rasterizer->setText(_text);
    _rasterizer->setAlpha(_alpha);
    _rasterizer->setFontName(_fontName);
    _rasterizer->setFontSize(_fontSize);
    _rasterizer->setAlignment(_alignment);
    _rasterizer->setLineMode(kTextBoxLineMode);
    _rasterizer->setColor(_color);
    TextureTextDrawable* drawable = TextureTextDrawable::create();
    setRetained(_drawable, drawable);
    _measuredSize = _rasterizer->render(_drawable);
    ++_renderCount;
    _dirty = 0;
    if (!_keepResources) {
        _rasterizer->releaseResources();
    }
}

void TextBox::draw(Graphics2D* graphics, const FloatPair& position) {
    update();
    if (!graphics || !_drawable) {
        return;
    }
    graphics->save();
    _drawable->drawText(graphics, Rect(position.first + _padding, position.second + _padding,
                                       _size.first - 2 * _padding, _size.second - 2 * _padding));
    graphics->restore();
}

ColorBox* ColorBox::create() {
    ColorBox* box = new ColorBox();
    autorelease(box);
    return box;
}

ColorBox::ColorBox() {
    _color.set(-1, -1, -1, -1);
}

void ColorBox::draw(Graphics2D* graphics, const FloatPair& position) {
    if (!graphics) {
        return;
    }
    Color fill = _color;
    fill.alpha = _color.alpha * _alpha;
    graphics->setFillColor(fill);
    graphics->fillRect(Rect(position.first, position.second, _size.first, _size.second));
}
