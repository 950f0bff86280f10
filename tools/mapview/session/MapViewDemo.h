// What the development host lays over the map to show the engine's views until the services place their
// own: a few search result pins (the first selected), a route line with its start and end markers, and a
// message in the top info panel.
#pragma once

namespace mapview {

// Around the camera's target centre; call after the engine started.
void showDemoOverlays();

} // namespace mapview
