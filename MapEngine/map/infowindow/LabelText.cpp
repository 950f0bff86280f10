#include "map/infowindow/LabelText.h"

#include "foundation/core/BasicString.h"
#include "foundation/engine/MapEngine.h"
#include "map/drawable/Drawables.h"
#include "map/drawable/TextRasterizerSettings.h"

namespace {
constexpr int32_t kWrappedLines = 3;
} // namespace

TextureTextDrawable* createLabelTextDrawable(BasicString* text, const FloatPair& textAreaSize,
                                             const Color& color, BasicString* /*fontName*/,
                                             int32_t fontSize) {
    MapCorePlatformAbstraction* core = mapCorePlatformAbstraction();
    TextRasterizerSettings* rasterizer = core ? core->createTextRasterizer() : nullptr;
    if (!rasterizer) {
        return nullptr;
    }
    TextureTextDrawable* drawable = TextureTextDrawable::create();
    drawable->retain();
    rasterizer->setSize(textAreaSize);
    rasterizer->setText(text);
    rasterizer->setAlignment(kTextAlignCenter);
    rasterizer->setLineMode(kWrappedLines);
    rasterizer->setColor(color);
    rasterizer->setFontSize(fontSize);
    rasterizer->render(drawable);
    rasterizer->releaseResources();
    rasterizer->release();
    return drawable;
}
