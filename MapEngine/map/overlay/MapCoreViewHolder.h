// The views every map has: the location marker, the info window, the info panel group, the copyright and
// the debug controls. Each setter replaces and registers: the held view is unregistered, the new one
// registered (the entry manager's registration holds the reference).
#pragma once

#include "foundation/engine/EngineSeams.h"

class MapViewEntry;

class MapCoreViewHolder : public seam::MapCoreViewHolder {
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

    // The start-up's side.
    void setLocationMarker(seam::MapViewEntry* view) override;
    void setInfoWindow(seam::MapViewEntry* view) override;
    void setInfoPanelGroup(seam::MapViewEntry* view) override;
    void setCopyrightControl(seam::MapViewEntry* view) override;
    void setDebugLayerControl(seam::MapViewEntry* view) override;
    seam::MapViewEntry* copyrightControl() override;
    seam::MapViewEntry* debugLayerControl() override;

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
