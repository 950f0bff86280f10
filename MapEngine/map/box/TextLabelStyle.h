// How an info window or a route step marker lays out and draws its label: a background box, the text and
// its rendering, sizes, margins, font and colour. The owner does the layout and drawing with these members.
#pragma once

#include <cstdint>

#include "foundation/geo/Geometry.h"

class BaseObject;
class BasicString;
class BaseDrawable;
class MapViewItem;

struct TextLabelStyle {
    TextLabelStyle();
    virtual ~TextLabelStyle();
    TextLabelStyle(const TextLabelStyle&) = delete;
    TextLabelStyle& operator=(const TextLabelStyle&) = delete;

    // Retaining setters of the owned members.
    void setBackground(MapViewItem* box);
    void setContent(BaseObject* text);
    void setContentDrawable(BaseDrawable* drawable);
    void setFontName(BasicString* name);

    MapViewItem* background = nullptr;
    BaseObject* content = nullptr;
    FloatPair contentSize{0, 0};
    BaseDrawable* contentDrawable = nullptr;
    FloatPair textAreaSize{256.0f, 256.0f};
    int32_t margin = 2;
    int32_t contentOffset = 0;
    BasicString* fontName = nullptr;
    int32_t fontSize;
    Color color;
};
