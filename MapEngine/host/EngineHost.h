// The one composition root: where every host (the map program's map view window, the development hosts,
// the tests and the benchmarks) plugs the engine's parts in, the same for all. Library kivo_engine_host.
//
// HostParts are what a host provides behind the core platform abstraction; programParts() are the map
// program's own, and a host changes only what it must (a bare map's core views, a test's fake HTTP):
//  - coreViews: the factory of the core views (location marker, info window, info panels, copyright and
//    debug controls).
//  - netConnection, syncNetConnection: the asynchronous and the synchronous HTTP road.
//  - drawableBuilder: the platform's drawable builder; textRasterizer: the GDI text rasterizer.
//  - deviceContexts: the window system's device-context calls (GetDC, GetWindowDC, ReleaseDC).
// plugEngineParts puts them behind the core platform abstraction and fills every seam slot of the engine
// with the engine's own parts: the EGL context factory, the map view manager and its redraw flags, the entry
// manager and the search overlay holder, the layer registry with its tile client, the memory and disk
// caches and the map drawer, the core view holder and the traffic service, the image table; the map
// services' search and route view factories, the route overlay holder and the route manager as the point
// markers' editor; the panorama layer's view factory, walker, markers and launcher. It also points every
// host of the engine (map service, tiles, panorama images) where the host rule says (HostSettings.h).
// Call it once, on the UI thread, before MapEngine::set and MapViewHost::attach; in debug builds it checks
// that no slot was left empty (SeamCheck.h). The UI thread's global autorelease pool stays the host's.
//
// viewTiles and watchFirstCompleteFrame tell when the map's view is complete and count its frames, for the
// benchmarks.
#pragma once

#include "foundation/engine/EngineSeams.h"

class BaseDrawableBuilder;
class MapViewpoint;
class NetConnection;
class TextRasterizerSettings;

namespace enginehost {

struct HostParts {
    seam::MapCoreViewFactory* (*coreViews)() = nullptr;
    NetConnection* (*netConnection)() = nullptr;
    BaseDrawableBuilder* (*drawableBuilder)() = nullptr;
    TextRasterizerSettings* (*textRasterizer)() = nullptr;
    NetConnection* (*syncNetConnection)() = nullptr;
    seam::DeviceContextFunctions deviceContexts = {nullptr, nullptr, nullptr};
};

// The map program's parts.
HostParts programParts();
void plugEngineParts(const HostParts& parts = programParts());

// Points the engine's hosts (map service, tiles, panorama images) where the host rule says; part of
// plugEngineParts, and again for a host whose stand-in changed.
void applyHostSettings();

// The base map's tiles of a view: those visible at its level, and of them those the map drawer's tile layer
// holds and those of them textured. The view is complete when textured == visible.
struct ViewTiles {
    int level = 0;
    int visible = 0;
    int held = 0;
    int textured = 0;
};
ViewTiles viewTiles(const MapViewpoint* view);

// With $KIVO_FIRST_FRAME_FILE set, the first drawn frame in which the displayed view is complete writes
// "MS WxH level L tiles N" to that file (MS: milliseconds since the process started) and quits the
// program (WM_QUIT on the UI thread). Call it on the UI thread once the host's own frame listeners are in,
// so that the frame counted is one the host has shown. Without the variable it does nothing.
// With $KIVO_FRAME_COUNT_FILE set, every drawn frame is counted in that file, mapped into the process (so
// that counting costs no system call): a FrameCounts record, which a benchmark reads while the program
// runs.
void watchFirstCompleteFrame();

// The record of $KIVO_FRAME_COUNT_FILE. Times are CLOCK_MONOTONIC milliseconds.
struct FrameCounts {
    double frames = 0;
    double lastFrameMs = 0;
    double draggingFrames = 0; // drawn while the map is being dragged
    double firstDraggingMs = 0;
    double lastDraggingMs = 0;
};

} // namespace enginehost
