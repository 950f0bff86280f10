// The one place where a host plugs the engine's parts in (library kivo_engine_host). The map program's map
// view window will call it; until then the development host, the end-to-end tests and the benchmarks do.
//
// A host provides, in HostParts:
//  - coreViews: the factory of the core views (location marker, info window, info panels, copyright and
//    debug controls). They are the application's; a bare map passes a factory that makes none.
//  - netConnection: the asynchronous HTTP road (NetConnectionWin, or a test's fake).
//  - drawableBuilder: the platform's drawable builder (WinDrawableBuilder::createForPlatform).
//  - textRasterizer and syncNetConnection: null where the host has none.
//  - deviceContexts: the window system's device-context calls (GetDC, GetWindowDC, ReleaseDC).
// plugEngineParts puts them behind the core platform abstraction and fills every seam slot of the engine
// with the engine's own parts: the EGL context factory, the map view manager and its redraw flags, the entry
// manager and the search overlay holder, the layer registry with its tile client, the memory cache and the
// map drawer, and the image table; and the map services' search and route factories, the route overlay
// holder and the route manager as the point markers' editor. Call it once, on the UI thread, before
// MapEngine::set and MapViewHost::attach. The tile hosts and the UI thread's global autorelease pool stay the
// host's.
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

void plugEngineParts(const HostParts& parts);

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
