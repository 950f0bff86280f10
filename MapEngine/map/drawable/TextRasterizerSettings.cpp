#include "map/drawable/TextRasterizerSettings.h"

#include "foundation/core/BasicString.h"

TextRasterizerSettings::TextRasterizerSettings() {
    _color.set(1.0f, 1.0f, 1.0f, 1.0f);
}

TextRasterizerSettings::~TextRasterizerSettings() {
    releaseAndClear(_text);
    releaseAndClear(_fontName);
}
