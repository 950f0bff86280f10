// The map view's size in pixels and the extra scale of the map-to-view conversion.
#pragma once

#include <functional>

#include "foundation/core/BaseObject.h"
#include "foundation/geo/Geometry.h"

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
    // The part of the view that reaches the screen (view coordinates, origin bottom left) while other
    // windows cover the rest, from a probe asked each time: what lies wholly outside it need not be drawn,
    // as none of it would be seen. False (no probe, or its answer): all of the view is shown.
    void setShownAreaProbe(std::function<bool(Rect& area)> probe) { _shownAreaProbe = std::move(probe); }
    bool shownArea(Rect& area) const { return _shownAreaProbe && _shownAreaProbe(area); }

private:
    ViewConfiguration() = default;

    float _width = kDefaultScreenWidth;
    float _height = kDefaultScreenHeight;
    float _scale = 1.0f;
    std::function<bool(Rect& area)> _shownAreaProbe;
};
