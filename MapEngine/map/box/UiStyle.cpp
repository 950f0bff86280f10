#include "map/box/UiStyle.h"

#include "foundation/core/BasicString.h"
#include "map/camera/ViewConfiguration.h"

float uiScale() {
    return 2.0f;
}

int32_t labelFontSize() {
    return 22;
}

BasicString* defaultFontName() {
    static BasicString* name = [] {
        BasicString* s = BasicString::create(L"Tahoma");
        s->retain();
        return s;
    }();
    return name;
}

float defaultFontSize() {
    return 12.0f;
}

int32_t infoWindowSize() {
    return 24;
}

Color rasterTextColor() {
    return makeColor(0, 0, 0, 1);
}

float rasterFontSize() {
    return 16.0f;
}

float infoPanelHeight() {
    return 48.0f;
}

Color infoPanelBackground() {
    return makeColor(1, 1, 1, 0.7f);
}

Color accentTextColor() {
    return makeColor(0.8f, 0.2f, 0.2f, 1);
}

float polylineWidth() {
    return 8.0f;
}

FloatPair defaultScreenSize() {
    return FloatPair(kDefaultScreenWidth, kDefaultScreenHeight);
}
