// The map view's busy flag and its redraw requests.
#pragma once

#include <cstdint>

#include "foundation/core/BaseObject.h"
#include "foundation/loop/DrawLoopSeams.h"

// Also the draw loop's view of the busy flag.
class MapViewRedrawFlags : public BaseObject, public seam::BusySignal {
public:
    static MapViewRedrawFlags* instance();

    // While busy, touches are ignored and the map neither prepares nor draws frames.
    void setBusy(bool busy) { _busy = busy ? 1 : 0; }
    bool isBusy() override { return _busy != 0; }
    void requestRedraw() { _redraw = 1; }
    void requestRedrawAndRefresh() {
        _redraw = 1;
        _refresh = 1;
    }
    // Clears the redraw and the refresh request.
    void clear() {
        _redraw = 0;
        _refresh = 0;
    }
    bool isRedrawRequested() const { return _redraw != 0; }
    bool isRefreshRequested() const { return _refresh != 0; }

private:
    MapViewRedrawFlags() = default;

    uint8_t _busy = 0;
    uint8_t _redraw = 0;
    uint8_t _refresh = 0;
};

// requestRedraw on the singleton.
void requestMapRedraw();
