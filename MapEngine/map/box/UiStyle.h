// The named style values the engine's views share: fonts, sizes, colours and the default screen.
#pragma once

#include <cstdint>

#include "foundation/geo/Geometry.h"

class BasicString;

float uiScale();
int32_t labelFontSize();
// "Tahoma"; one string for the process (not autoreleased).
BasicString* defaultFontName();
float defaultFontSize();
int32_t infoWindowSize();
Color rasterTextColor();
float rasterFontSize();
float infoPanelHeight();
Color infoPanelBackground();
Color accentTextColor();
float polylineWidth();
FloatPair defaultScreenSize();

inline Color makeColor(float r, float g, float b, float a) {
    Color c;
    c.set(r, g, b, a);
    return c;
}
