// What the map program's map view window does to bring the engine up, for the hosts that stand in for that
// window until it exists: the development host, the end-to-end tests and the benchmarks. The map shown has
// its tiles and layers and the engine's core views (the info panels).
#pragma once

#include <string>

#include "foundation/engine/MapViewHost.h"
#include "foundation/geo/Geometry.h"
#include "platform/win.h"

class MapViewUiEvent;

namespace mapview {

// The engine's services: the UI thread's global pool, the text table, and the engine's parts plugged in
// as the map program plugs them (host/EngineHost.h), its hosts by the host rule ($KIVO_STANDIN names the
// stand-in).
void installEngineServices();

// Attaches the engine to the window and initialises it. False (and nothing initialised) when no EGL context
// could be made for the window. Layers and the camera may be set between this and startEngine.
bool attachEngine(MapViewHost& host, HWND window, float width, float height);

// Swaps the buffers after every drawn frame, starts the engine and gives it its size.
void startEngine(MapViewHost& host, float width, float height);

// The stylus on one map view window (WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP) handed to the map view
// manager as touches, with the capture the drag needs; it keeps the drag's last touch and time.
class MapStylus {
public:
    // True when the message was one of the three.
    bool handle(HWND window, UINT message, LPARAM lParam);

private:
    MapViewUiEvent* touchEvent(LPARAM lParam);

    bool m_touching = false;
    Coordinate m_lastTouch;
    double m_lastEventTime = 0;
};

} // namespace mapview
