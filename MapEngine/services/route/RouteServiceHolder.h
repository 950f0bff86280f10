// Holds the route overlay group and the two point markers the start-up made, registered with the entry
// manager.
#pragma once

#include <cstdint>

#include "foundation/engine/EngineSeams.h"

class MapViewEntryManager;
class RouteOverlayGroup;
class RouteSelectionPointMarker;

class RouteServiceHolder : public seam::RouteOverlayTarget {
public:
    static RouteServiceHolder* instance();
    virtual ~RouteServiceHolder() = default;

    MapViewEntryManager* entryManager() const { return _entryManager; }
    RouteOverlayGroup* overlayGroup() const { return _group; }
    // Unregister what is replaced, register the new one.
    void setOverlayGroup(RouteOverlayGroup* group);
    void setPointMarker(int32_t kind, RouteSelectionPointMarker* marker);
    // The start marker for kind 1, the end marker otherwise.
    RouteSelectionPointMarker* pointMarkerFor(int32_t kind) const;
    RouteSelectionPointMarker* routerFor(const int32_t* kind) const {
        return pointMarkerFor(kind ? *kind : 0);
    }

    // The start-up hands over the route factory's products.
    void setOverlayGroup(seam::PlacedView* group) override;
    void setPointMarker(int32_t kind, seam::PlacedView* marker) override;

private:
    RouteServiceHolder();

    MapViewEntryManager* _entryManager;
    RouteOverlayGroup* _group = nullptr;
    RouteSelectionPointMarker* _startMarker = nullptr;
    RouteSelectionPointMarker* _endMarker = nullptr;
};
using RouteOverlayHolder = RouteServiceHolder;
