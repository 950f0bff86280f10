// The platform's view factories: what each creation operation builds for the engine. Products whose
// classes the engine does not have yet are not made (null), and the start-up leaves their places empty.
#pragma once

#include "foundation/engine/EngineSeams.h"

class GroupLayerControl;

class MapCoreViewFactoryWin : public seam::MapCoreViewFactory {
public:
    static MapCoreViewFactoryWin* create(); // one reference for the caller
    // The platform abstraction's hook.
    static seam::MapCoreViewFactory* make() { return create(); }

    seam::PlacedView* createLocationMarker() override { return nullptr; }
    seam::PlacedView* createInfoWindow() override { return nullptr; }
    // Two fading panels, the first along the top and the second along the bottom, in a full-view control.
    seam::PlacedView* createInfoPanelGroup() override;
    seam::PlacedView* createCopyrightControl() override { return nullptr; }
    seam::PlacedView* createDebugLayerControl() override { return nullptr; }

protected:
    MapCoreViewFactoryWin() = default;
    ~MapCoreViewFactoryWin() override = default;
};

class MapRouteViewFactoryWin : public seam::MapRouteViewFactory {
public:
    static MapRouteViewFactoryWin* create(); // one reference for the caller
    static seam::MapRouteViewFactory* make() { return create(); }

    seam::PlacedView* createRouteOverlayGroup() override;
    seam::PlacedView* createStartMarker() override { return nullptr; }
    seam::PlacedView* createEndMarker() override { return nullptr; }

protected:
    MapRouteViewFactoryWin() = default;
    ~MapRouteViewFactoryWin() override = default;
};

// Registers the core view holder, the traffic refresh service, the entry scroller and the info-window
// control with the start-up's and the map view's seams. Called once before the engine starts.
void registerMapOverlayTargets();
