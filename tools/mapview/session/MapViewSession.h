// What the map program's map view window does to bring the engine up, for the hosts that stand in for that
// window until it exists: the development host, the end-to-end tests and the benchmarks. The map shown has
// its tiles and layers and the engine's core views (the info panels).
#pragma once

#include <string>

#include "foundation/engine/MapViewHost.h"
#include "platform/win.h"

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

// The stylus on the map view (WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP) handed to the map view manager,
// with the capture the drag needs. True when the message was one of these.
bool handleStylus(HWND window, UINT message, LPARAM lParam);

} // namespace mapview
