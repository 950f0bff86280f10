#include "map/drawable/Drawables.h"

#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/BasicString.h"
#include "foundation/core/Log.h"
#include "foundation/core/MathUtils.h"
#include "foundation/engine/MapEngine.h"
#include "map/drawable/TextRasterizerSettings.h"
#include "map/gl/TextureOpenGles2.h"

bool BaseDrawable::buildTexture(TextureOpenGles2* texture, const void* pixels, int32_t format,
                                const FloatPair& textureSize, const FloatPair& contentSize, int32_t params) {
    if (_textureId != 0) {
        logError(L"already built");
        return false;
    }
    if (!texture || !texture->upload(pixels, format, textureSize, contentSize, params)) {
        return false;
    }
    _textureId = texture->textureId();
    _pixelFormat = format;
    _textureSize = textureSize;
    _contentSize = contentSize;
    return true;
}

void BaseDrawable::drawTexture(TextureOpenGles2* texture, Graphics2D* graphics, const Rect& destination,
                               const Rect& source) {
    if (texture) {
        texture->draw(graphics, _contentSize, destination, source);
    }
}

void BaseDrawable::drawParts(Graphics2D* graphics, const Rect* destinations, const Rect* sources, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        draw(graphics, destinations[i], sources[i]);
    }
}

TextureDrawableParts::TextureDrawableParts() {
    setRetained(_texture, TextureOpenGles2::create());
}

TextureDrawableParts::~TextureDrawableParts() {
    releaseAndClear(_texture);
}

TextureImageDrawable* TextureImageDrawable::create() {
    TextureImageDrawable* drawable = new TextureImageDrawable();
    autorelease(drawable);
    return drawable;
}

bool TextureImageDrawable::build(const void* pixels, int32_t format, const FloatPair& textureSize,
                                 const FloatPair& contentSize, int32_t params) {
    return buildTexture(_parts.texture(), pixels, format, textureSize, contentSize, params);
}

void TextureImageDrawable::draw(Graphics2D* graphics, const Rect& destination, const Rect& source) {
    drawTexture(_parts.texture(), graphics, destination, source);
}

void TextureImageDrawable::drawParts(Graphics2D* graphics, const Rect* destinations, const Rect* sources,
                                     int32_t count) {
    if (TextureOpenGles2* texture = _parts.texture()) {
        texture->drawParts(graphics, _contentSize, destinations, sources, count);
    }
}

void TextureImageDrawable::drawWhole(Graphics2D* graphics, const Rect& destination) {
    drawTexture(_parts.texture(), graphics, destination, Rect::emptyRect());
}

bool TextureImageDrawable::isOpaque() const {
    return _textureId != 0 && _parts.texture() && _parts.texture()->isOpaque();
}

TextureTextDrawable* TextureTextDrawable::create() {
    TextureTextDrawable* drawable = new TextureTextDrawable();
    autorelease(drawable);
    return drawable;
}

bool TextureTextDrawable::build(const void* pixels, int32_t format, const FloatPair& textureSize,
                                const FloatPair& contentSize, int32_t params) {
    return buildTexture(_parts.texture(), pixels, format, textureSize, contentSize, params);
}

void TextureTextDrawable::draw(Graphics2D* graphics, const Rect& destination, const Rect& source) {
    drawTexture(_parts.texture(), graphics, destination, source);
}

void TextureTextDrawable::drawWhole(Graphics2D* graphics, const Rect& destination) {
    drawTexture(_parts.texture(), graphics, destination, Rect::emptyRect());
}

bool TextureTextDrawable::textOrigin(const Rect& rect, float& left, float& bottom) const {
    float cw = _contentSize.first;
    float ch = _contentSize.second;
    float eh = _textExtent.second;
    switch (_alignment) {
    case kTextAlignLeftTop:
    case kTextAlignCenterTop:
    case kTextAlignRightTop:
        left = rect.x();
        bottom = rect.y() - ch * 0.5f + eh * 0.5f;
        return true;
    case kTextAlignLeft:
    case kTextAlignCenter:
    case kTextAlignRight:
        left = rect.x() - (cw - rect.width()) * 0.5f;
        bottom = (rect.height() + eh) * 0.5f + (rect.y() - ch);
        return true;
    default:
        left = 0;
        bottom = 0;
        return false;
    }
}

void TextureTextDrawable::drawText(Graphics2D* graphics, const Rect& rect) {
    float left = 0;
    float bottom = 0;
    if (!textOrigin(rect, left, bottom)) {
        logError(L"NOT IMPLEMENTED : %s", L"drawText");
    }
    drawWhole(graphics, Rect(roundHalfAwayFloat(left), roundHalfAwayFloat(bottom), _contentSize.first,
                             _contentSize.second, kCoordSystemCong));
}

TextureTextDrawable* createTextDrawable(const wchar_t* text, const FloatPair& size, int32_t fontSize) {
    MapCorePlatformAbstraction* core = mapCorePlatformAbstraction();
    TextRasterizerSettings* rasterizer = core ? core->createTextRasterizer() : nullptr;
    if (!rasterizer) {
        return nullptr;
    }
    TextureTextDrawable* drawable = TextureTextDrawable::create();
    rasterizer->setSize(size);
    rasterizer->setText(BasicString::create(text));
    rasterizer->setAlignment(kTextAlignCenter);
    rasterizer->setLineMode(1);
    rasterizer->setFontSize(fontSize);
    rasterizer->render(drawable);
    rasterizer->releaseResources();
    rasterizer->release();
    return drawable;
}
