// The walker the user drops on a blue line of the coverage layer: it stands on the nearest photograph, shows
// the window that opens the viewer, and goes back into its control when dropped on it.
#pragma once

#include <cstdint>

#include "map/box/MapViewItem.h"
#include "map/overlay/MapOverlay.h"
#include "services/model/StrevioModels.h"

class WalkerInfoWindow;

class WalkerOverlay : public ImageMarker {
    KIVO_RUNTIME_INFO(WalkerOverlay)

public:
    static WalkerOverlay* create(); // autoreleased

    StrevioInfo* spot() const { return _spot; }
    void setSpot(StrevioInfo* spot) { setRetained(_spot, spot); }
    WalkerInfoWindow* infoWindow() const { return _infoWindow; }
    // Unregisters the window it replaces and registers the new one (the registration holds it).
    void setInfoWindow(WalkerInfoWindow* window);
    bool facesLeft() const { return _facesLeft; }

    // Stands on the photograph nearest to the point when the layer is on and the map zoomed in; with
    // alert, says so when there is none. True when the walker moved.
    bool moveToSpotNear(const CoordPoint& point, bool alert);
    // What the pages call: the same, with the alert as the caller asks.
    using MapOverlay::moveTo;
    bool moveTo(const CoordPoint& point, bool alert) { return moveToSpotNear(point, alert); }
    // Back into its control: no spot offset, no window, hidden.
    virtual void resetToControl();

    void hide() override;
    void moveBy(const Coordinate& vector) override;
    int32_t onTap() override;
    int32_t onDragEnd() override;
    void setSelected(bool selected) override;
    void onSelected() override;
    void onDeselected() override;
    MapViewItem* currentImage() override;
    MapViewItem* underImage() override;

protected:
    WalkerOverlay();
    ~WalkerOverlay() override;

private:
    StrevioInfo* _spot = nullptr;
    WalkerInfoWindow* _infoWindow = nullptr; // held by its registration
    bool _facesLeft = false;
};
