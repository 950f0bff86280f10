#include "map/box/TextLabelStyle.h"

#include "foundation/core/BasicString.h"
#include "map/box/MapViewItem.h"
#include "map/box/UiStyle.h"
#include "map/drawable/Drawables.h"

TextLabelStyle::TextLabelStyle() : fontSize(labelFontSize()) {
    setFontName(defaultFontName());
    color.set(1, 1, 1, 1);
}

TextLabelStyle::~TextLabelStyle() {
    releaseAndClear(background);
    releaseAndClear(content);
    releaseAndClear(contentDrawable);
    releaseAndClear(fontName);
}

void TextLabelStyle::setBackground(MapViewItem* box) {
    setRetained(background, box);
}

void TextLabelStyle::setContent(BaseObject* text) {
    setRetained(content, text);
}

void TextLabelStyle::setContentDrawable(BaseDrawable* drawable) {
    setRetained(contentDrawable, drawable);
}

void TextLabelStyle::setFontName(BasicString* name) {
    setRetained(fontName, name);
}
