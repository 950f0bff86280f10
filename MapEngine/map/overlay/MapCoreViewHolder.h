// The views every map has: the location marker, the info window, the info panel group, the copyright and
// the debug controls. Each setter replaces and registers: the held view is unregistered, the new one
// registered (the entry manager's registration holds the reference).
#pragma once

#include "foundation/engine/EngineSeams.h"

class MapViewEntry;

class MapCoreViewHolder : public seam::CoreViewTarget {
public:
    static MapCoreViewHolder* instance();

    void setLocationMarker(MapViewEntry* view) { replace(_locationMarker, view); }
    void setInfoWindow(MapViewEntry* view) { replace(_infoWindow, view); }
    void setInfoPanelGroup(MapViewEntry* view) { replace(_infoPanelGroup, view); }
    void setCopyrightControl(MapViewEntry* view) { replace(_copyrightControl, view); }
    void setDebugLayerControl(MapViewEntry* view) { replace(_debugLayerControl, view); }

    MapViewEntry* locationMarker() const { return _locationMarker; }
    MapViewEntry* infoWindow() const { return _infoWindow; }
    MapViewEntry* infoPanelGroup() const { return _infoPanelGroup; }
    MapViewEntry* copyrightView() const { return _copyrightControl; }
    MapViewEntry* debugLayerView() const { return _debugLayerControl; }
    // The vertical margin of the info panel group, which a fitted view keeps clear; 0 without the group.
    float infoPanelVerticalMargin() const;

    // The start-up's side.
    void setLocationMarker(seam::PlacedView* view) override;
    void setInfoWindow(seam::PlacedView* view) override;
    void setInfoPanelGroup(seam::PlacedView* view) override;
    void setCopyrightControl(seam::PlacedView* view) override;
    void setDebugLayerControl(seam::PlacedView* view) override;
    seam::PlacedView* copyrightControl() override;
    seam::PlacedView* debugLayerControl() override;

    // Forgets the views without unregistering them (tests, after the entry manager let go of them).
    void forgetAll();

    // Plugs the holder into the engine's start-up.
    static void install();

private:
    MapCoreViewHolder() = default;
    ~MapCoreViewHolder() = default;

    void replace(MapViewEntry*& slot, MapViewEntry* view);

    MapViewEntry* _locationMarker = nullptr;
    MapViewEntry* _infoWindow = nullptr;
    MapViewEntry* _infoPanelGroup = nullptr;
    MapViewEntry* _copyrightControl = nullptr;
    MapViewEntry* _debugLayerControl = nullptr;
};
