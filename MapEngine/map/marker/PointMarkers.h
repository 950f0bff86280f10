// The panorama point marker, which opens the street-level view at its point, and the marker of the
// handset's position, which pulses while the position is live.
#pragma once

#include "map/overlay/MapOverlay.h"

constexpr int32_t kEntryImagePulse = 5;

class StrevioPointMarker : public ImageMarker {
    KIVO_RUNTIME_INFO(StrevioPointMarker)

public:
    static StrevioPointMarker* create(); // autoreleased

    // The map comes to the point at level 2 and the panorama layer shows the point at the centre.
    int32_t onTap() override;

protected:
    StrevioPointMarker() = default;
    ~StrevioPointMarker() override = default;
};

class LocationMarker : public ImageMarker {
    KIVO_RUNTIME_INFO(LocationMarker)

public:
    static LocationMarker* create(); // autoreleased

    void setPulsing(bool pulsing) { _pulsing = pulsing ? 1 : 0; }
    bool isPulsing() const { return _pulsing != 0; }
    // Retains the image shown while pulsing.
    void setPulseImage(MapViewItem* image) { _images.set(image, kEntryImagePulse); }

    MapViewItem* currentImage() override;
    MapViewItem* underImage() override;
    // The pulse scale 0.95 + 0.05 sin(pi t) (between 0.90 and 1.00, every 2 s), and a redraw of the
    // marker's surroundings when the update moved it.
    void update() override;

protected:
    LocationMarker() = default;
    ~LocationMarker() override = default;

private:
    uint8_t _pulsing = 0;
};
