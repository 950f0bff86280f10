// The map view's size in pixels and the extra scale of the map-to-view conversion.
#pragma once

#include "foundation/core/BaseObject.h"

// The handset's screen, used until the view reports its own size.
constexpr float kDefaultScreenWidth = 480.0f;
constexpr float kDefaultScreenHeight = 800.0f;

class ViewConfiguration : public BaseObject {
public:
    static ViewConfiguration* instance();

    float width() const { return _width; }
    float height() const { return _height; }
    float scale() const { return _scale; }
    void setSize(float width, float height) {
        _width = width;
        _height = height;
    }
    void setScale(float scale) { _scale = scale; }

private:
    ViewConfiguration() = default;

    float _width = kDefaultScreenWidth;
    float _height = kDefaultScreenHeight;
    float _scale = 1.0f;
};
