// What the command facade does to the core views: hides the info window and the location marker, and
// shows the info window for a source. The info window takes its source through InfoWindowSourceTarget.
#pragma once

#include "map/infowindow/InfoWindowRoles.h"
#include "map/view/MapViewParts.h"

class BaseObject;

class CoreInfoWindowControl : public MapInfoWindowControl {
public:
    // Without animation; the window's source hears that it closed.
    void hideInfoWindow() override;
    // The panorama point overlay's window is the panorama layer's; it hides it itself.
    void hidePanoramaInfoWindow() override {}
    void hideLocationMarker() override;
    void showInfoWindowFor(BaseObject* source) override;
};
