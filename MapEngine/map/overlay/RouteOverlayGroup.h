// A route's markers and its line. The start and end markers belong to their holder: emptying the group
// detaches them but does not release them.
#pragma once

#include "map/overlay/OverlayList.h"

class MapOverlay;
class PolylineOverlay;

class RouteOverlayGroup : public MapOverlayGroup {
    KIVO_RUNTIME_INFO(RouteOverlayGroup)

public:
    static RouteOverlayGroup* create(); // autoreleased

    // Empties the group without hiding it.
    virtual void clearOverlays();
    // The route line, made and registered on first use.
    virtual PolylineOverlay* polyline();
    // Not retained.
    virtual void setSelectedMarker(MapOverlay* marker) { _selectedMarker = marker; }
    virtual MapOverlay* selectedMarker() const { return _selectedMarker; }

    // Empties the group and hides it.
    void hide() override;
    // The selection is cleared and the route line laid out and shown.
    void setNeedsLayout() override;
    // The per-frame step only marks the entry: the selection and the route line change on real layouts.
    void update() override;

protected:
    RouteOverlayGroup();
    ~RouteOverlayGroup() override;

private:
    void empty(bool hiding);

    PolylineOverlay* _polyline = nullptr;
    MapOverlay* _selectedMarker = nullptr;
    bool _stepping = false;
};
