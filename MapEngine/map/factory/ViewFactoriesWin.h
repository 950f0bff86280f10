// The platform's view factories: what each creation operation builds for the engine.
#pragma once

#include "foundation/engine/EngineSeams.h"

class GroupLayerControl;

class MapCoreViewFactoryWin : public seam::MapCoreViewFactory {
public:
    static MapCoreViewFactoryWin* create(); // one reference for the caller
    // The platform abstraction's hook.
    static seam::MapCoreViewFactory* make() { return create(); }

    // Pulses on image 1101 over image 1100, with the pin shadow; follows its position smoothly.
    seam::PlacedView* createLocationMarker() override;
    // Dressed as a bubble with a badge.
    seam::PlacedView* createInfoWindow() override;
    // Two fading panels, the first along the top and the second along the bottom, in a full-view control.
    seam::PlacedView* createInfoPanelGroup() override;
    // Image 1102, shown from the start.
    seam::PlacedView* createCopyrightControl() override;
    seam::PlacedView* createDebugLayerControl() override;

protected:
    MapCoreViewFactoryWin() = default;
    ~MapCoreViewFactoryWin() override = default;
};

class MapRouteViewFactoryWin : public seam::MapRouteViewFactory {
public:
    static MapRouteViewFactoryWin* create(); // one reference for the caller
    static seam::MapRouteViewFactory* make() { return create(); }

    seam::PlacedView* createRouteOverlayGroup() override;
    seam::PlacedView* createStartMarker() override;
    seam::PlacedView* createEndMarker() override;
    // The item must be a RouteResultItem; null otherwise.
    seam::PlacedView* createRouteResultMarker(BaseObject* item) override;

protected:
    MapRouteViewFactoryWin() = default;
    ~MapRouteViewFactoryWin() override = default;
};

class RouteResultItem;
class RouteResultMarker;

// A step marker for the item from the route platform abstraction's view factory (one reference for the
// caller), or null without one.
RouteResultMarker* createRouteResultMarkerFor(RouteResultItem* item);

// Registers the core view holder, the traffic refresh service, the entry scroller and the info-window
// control with the start-up's and the map view's seams. Called once before the engine starts.
void registerMapOverlayTargets();
