// The walker, its control and the camera icons of the panorama points, as the start-up and the layer place
// them on the map.
#pragma once

#include "foundation/engine/EngineSeams.h"

class OverlayList;
class WalkerControl;
class WalkerOverlay;

// Registered with the entry manager.
class StrevioPointOverlayHolder : public seam::StrevioOverlayTarget {
public:
    static StrevioPointOverlayHolder* instance();

    WalkerOverlay* walker() const { return _walker; }
    WalkerControl* walkerControl() const { return _walkerControl; }
    OverlayList* pointMarkers() const { return _pointMarkers; }
    // Shown on the map.
    bool isWalkerShown() const;

    // Each replaces and registers; the registrations hold the entries.
    void setWalker(seam::PlacedView* walker) override;
    void setWalkerControl(seam::PlacedView* control) override;
    // Retains the list and registers its markers.
    void setPointMarkers(OverlayList* markers);
    // Unregisters everything (tests, shutdown).
    void forgetAll();

private:
    WalkerOverlay* _walker = nullptr;
    WalkerControl* _walkerControl = nullptr;
    OverlayList* _pointMarkers = nullptr;
};
