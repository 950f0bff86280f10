// What the development host lays over the map to show the engine's views until the services place their
// own: a few search result pins (the first selected), a route line with its start and end markers, and a
// message in the top info panel.
#pragma once

#include <memory>

class MapOverlayGroup;
class RouteOverlayGroup;

namespace mapview {

class DemoRoutePoints;

// The overlays, kept for as long as the engine draws them (the route markers read their points here).
class DemoOverlays {
public:
    DemoOverlays();
    ~DemoOverlays();
    DemoOverlays(const DemoOverlays&) = delete;
    DemoOverlays& operator=(const DemoOverlays&) = delete;

    // Around the camera's target centre; call after the engine started.
    void show();

private:
    std::unique_ptr<DemoRoutePoints> m_routePoints;
    MapOverlayGroup* m_pins = nullptr;
    RouteOverlayGroup* m_route = nullptr;
};

} // namespace mapview
